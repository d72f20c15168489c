\ loops: two nested counting loops adding i xor j to a running sum.
4000 constant outer
4000 constant inner
: loops ( -- sum )  0  outer 0 do  inner 0 do  i j xor +  loop  loop ;
loops u. cr
bye
