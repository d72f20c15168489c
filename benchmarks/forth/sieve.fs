\ sieve: the sieve of Eratosthenes over SIZE byte flags, REPEAT times; the sum of the counts.
500000 constant flag-count
6 constant repeats
create flags flag-count allot
: sieve ( -- count )
  flags flag-count 1 fill
  0  flag-count 2 do
    flags i + c@ if
      1+  i 2*  begin  dup flag-count <  while  0 over flags + c!  i +  repeat  drop
    then
  loop ;
: sieves ( -- total )  0  repeats 0 do  sieve +  loop ;
sieves u. cr
bye
