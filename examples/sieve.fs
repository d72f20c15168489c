\ sieve.fs: the primes below a limit, by the sieve of Eratosthenes.
\ The limit is the first argument (2 to 200000), 100000 when there
\ is none:
\   quarn-forth examples/sieve.fs 1000
\ Prints how many primes there are and the last five of them.

200000 constant most
create composite most allot

: limit ( -- u )
  next-arg dup 0= if 2drop 100000 exit then
  0 0 2swap >number 2drop drop 2 max most min ;
: strike ( u limit -- )
  over dup * ?do 1 composite i + c! dup +loop drop ;
: sieve ( limit -- )
  composite over erase
  dup 2 ?do i composite + c@ 0= if
    i i * over < if i over strike then
  then loop drop ;
: prime? ( u -- flag )  dup 2 < if drop false exit then composite + c@ 0= ;
: primes ( limit -- u )  0 swap 0 ?do i prime? - loop ;
: last-primes ( limit n -- )
  swap begin over 0<> over 2 > and while
    1- dup prime? if dup . swap 1- swap then
  repeat 2drop ;

limit dup sieve
dup primes . ." primes below " dup . cr
." the last: " 5 last-primes cr
