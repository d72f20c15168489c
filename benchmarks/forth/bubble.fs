\ bubble: COUNT pseudo-random cells sorted by bubble sort; the sum of a[i] * (i + 1).
4000 constant cell-count
create numbers cell-count cells allot
variable x
: next-random ( -- u )  x @ 6364136223846793005 * 1442695040888963407 + dup x !  33 rshift ;
: a ( i -- addr )  cells numbers + ;
: fill-numbers ( -- )  12345 x !  cell-count 0 do  next-random i a !  loop ;
: bubble ( -- )
  1 cell-count 1- do
    i 0 do
      i a 2@ ( a[i+1] a[i] ) over over u< if  swap i a 2!  else  2drop  then
    loop
  -1 +loop ;
: checksum ( -- sum )  0  cell-count 0 do  i a @ i 1+ * +  loop ;
fill-numbers bubble checksum u. cr
bye
