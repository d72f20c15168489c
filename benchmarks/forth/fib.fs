\ fib: fib(35) by the doubly recursive definition.
: fib ( n -- fib[n] )  dup 2 u< if exit then  dup 1- recurse  swap 2 - recurse + ;
35 fib u. cr
bye
