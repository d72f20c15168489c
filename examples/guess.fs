\ guess.fs: guess the number. The machine picks a number from 1 to
\ 100 with a small random generator; you type guesses, one a line,
\ and it says higher or lower. Ten guesses at most. The seed is the
\ first argument (42 when there is none), so a game can be replayed:
\   quarn-forth examples/guess.fs 7

variable seed
: seed-from-args ( -- )
  next-arg dup 0= if 2drop 42 else 0 0 2swap >number 2drop drop then
  seed ! ;
\ A linear congruential step; the high bits are the random ones.
: random ( n -- u )
  seed @ 6364136223846793005 * 1442695040888963407 + dup seed !
  33 rshift swap mod ;

create line 40 allot
: read-guess ( -- n true | false )
  line 40 accept dup 0= if drop false exit then
  0 0 rot line swap >number nip nip if drop 0 then true ;
: answer ( secret guess -- secret done? )
  2dup = if . ." is right!" cr true exit then
  dup . over < if ." is too low." else ." is too high." then cr false ;
: game ( -- )
  seed-from-args 100 random 1+
  ." I am thinking of a number from 1 to 100." cr
  10 0 do
    ." Guess " i 1+ 0 .r ." : " read-guess 0= if cr leave then
    answer if drop unloop exit then
  loop ." It was " . cr ;

game
