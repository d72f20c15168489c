\ matrix: N x N products of pseudo-random cells modulo 2^64, REPEAT times; the sum of
\ c[i][j] * (i * N + j + 1).
80 constant n
15 constant repeats
n cells constant row
create ma n row * allot
create mb n row * allot
create mc n row * allot
variable x
: next-random ( -- u )  x @ 6364136223846793005 * 1442695040888963407 + dup x !  40 rshift ;
: fill-matrices ( -- )
  12345 x !
  n n * 0 do  next-random ma i cells + !  loop
  n n * 0 do  next-random mb i cells + !  loop ;
\ entry ( pa pb -- sum ): a row of a, from pa on, times a column of b, from pb on.
: entry ( pa pb -- sum )
  0  n 0 do  >r  over @ over @ * r> +  rot cell+ rot row + rot  loop  nip nip ;
: multiply ( -- )
  n 0 do  n 0 do
    ma j row * +  mb i cells +  entry  mc j row * + i cells + !
  loop loop ;
: checksum ( -- sum )  0  n n * 0 do  mc i cells + @ i 1+ * +  loop ;
: run ( -- )  fill-matrices  repeats 0 do  multiply  loop  checksum u. cr ;
run
bye
