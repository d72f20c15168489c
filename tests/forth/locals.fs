\ Locals: {: ... :} with arguments, uninitialized locals, the
\ output comment, TO, and locals beside loops and recursion.

\ case: arguments take the stack in order
: t {: a b c :} a . b . c . ; 1 2 3 t cr
: diff {: a b :} a b - ; 10 3 diff . cr
\ > 1 2 3
\ > 7

\ case: locals after | start uninitialized and take to
\ differs-from-gforth: gforth 0.7.3's { } locals have no |
: t {: a | b c :} a 2* to b b 1+ to c b . c . ; 5 t cr
\ > 10 11

\ case: the part after -- is a comment
: t {: a b -- sum :} a b + ; 4 5 t . cr
\ > 9

\ case: to on a local in a loop
\ differs-from-gforth: gforth 0.7.3's { } locals have no |
: sum-to {: n | acc :} n 1+ 1 ?do acc i + to acc loop acc ; 10 sum-to . cr
\ > 55

\ case: i and j stay usable beside locals
: t {: k :} 3 0 do 2 0 do j i + k * . loop loop ; 10 t cr
\ > 0 10 10 20 20 30

\ case: each call has its own locals
: fib {: n :} n 2 < if n exit then n 1- recurse n 2 - recurse + ; 20 fib . cr
\ > 6765

\ case: a local hides a word of the same name
: x 99 ; : t {: x :} x 1+ ; 5 t . x . cr
\ > 6 99

\ case: locals and the return stack
: t {: a :} 7 >r a r> + ; 3 t . cr
\ > 10

\ case: locals survive a throw caught outside
: inner {: a :} a 0> if a throw then ;
: outer {: b :} b ['] inner catch b ; 4 outer . . cr
\ > 4 4
