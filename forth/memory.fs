\ Memory-Allocation word set, on the region [heap-start, heap-end).
\
\ The region opens with two cells: a signature and the head of the
\ free list. Blocks follow, each starting with its size in bytes
\ (header included, a multiple of a cell) and a second cell: the
\ next free block (0 at the end) while it is free, the block's
\ address xor (heap-magic) while it is in use. The free list is kept
\ in address order, so a freed block merges with free neighbours.
\ The state lives in the region only, so a saved system that never
\ touched the heap comes up with it unmade, and the first use makes
\ it: memory that does not hold the signature is taken as unmade.

$5155415248454150 constant (heap-magic)
1 cells 1- constant (cell-mask)

: (heap-origin) ( -- a-addr )  heap-start aligned ;
: (heap-limit) ( -- a-addr )  heap-end (cell-mask) invert and ;
: (heap-head) ( -- a-addr )  (heap-origin) cell+ ;
: (heap-base) ( -- a-addr )  (heap-origin) 2 cells + ;
: (heap-signature) ( -- x )  (heap-limit) (heap-magic) xor ;

: (>next) ( block -- a-addr )  cell+ ;
: (block>user) ( block -- a-addr )  2 cells + ;
: (user>block) ( a-addr -- block )  2 cells - ;

: (heap-make) ( -- )
  (heap-limit) (heap-base) - dup 2 cells < if drop 0 else
    (heap-base) tuck ! 0 over (>next) ! then
  (heap-head) !  (heap-signature) (heap-origin) ! ;
: (heap-ready) ( -- )  (heap-origin) @ (heap-signature) <> if (heap-make) then ;

\ ---- Finding room --------------------------------------------

: (block-need) ( u -- size true | u false )
  dup (heap-limit) (heap-base) - u> if false exit then
  aligned 2 cells + true ;
: (first-fit) ( size -- size link | size 0 )
  (heap-head) begin dup @ dup while
    @ 2 pick u< 0= if exit then @ (>next)
  repeat nip ;
\ A block that is large enough gives its end; one with no room
\ left over for a block is taken whole.
: (take-block) ( size link -- block )
  over over @ @ swap - dup 2 cells < if
    drop nip dup @ tuck (>next) @ swap ! exit
  then swap @ 2dup ! + tuck ! ;
: (mark-used) ( block -- block )  dup dup (heap-magic) xor swap (>next) ! ;

: allocate ( u -- a-addr ior )
  (heap-ready) (block-need) 0= if drop 0 -59 exit then
  (first-fit) ?dup 0= if drop 0 -59 exit then
  (take-block) (mark-used) (block>user) 0 ;

\ ---- Giving back ---------------------------------------------

: (in-heap?) ( block -- flag )  (heap-base) (heap-limit) within ;
: (sane-size?) ( block -- flag )
  dup @ swap (heap-limit) swap - over u< 0=
  swap dup 2 cells u< 0= swap (cell-mask) and 0= and and ;
: (used-block?) ( a-addr -- block flag )
  dup (cell-mask) and >r (user>block) r> if false exit then
  dup (in-heap?) 0= if false exit then
  dup (>next) @ over (heap-magic) xor <> if false exit then
  dup (sane-size?) ;
: (insert-point) ( block -- block link )
  (heap-head) begin dup @ dup 0<> swap 3 pick u< and while @ (>next) repeat ;
: (merge-next) ( block -- )
  dup (>next) @ ?dup 0= if drop exit then
  2dup swap dup @ + = if
    dup @ 2 pick +! (>next) @ swap (>next) !
  else 2drop then ;
: (insert-free) ( block -- )
  (insert-point) 2dup @ swap (>next) ! 2dup ! over (merge-next)
  dup (heap-head) = if 2drop exit then
  nip 1 cells - (merge-next) ;

: free ( a-addr -- ior )
  (heap-ready) (used-block?) 0= if drop -60 exit then (insert-free) 0 ;

\ ---- Resizing ------------------------------------------------

: (free-link-of) ( block -- link | 0 )
  (heap-head) begin dup @ dup while
    2 pick = if nip exit then @ (>next)
  repeat nip nip ;
\ Cut a block down to size bytes, the rest going back as free.
: (shrink) ( size block -- )
  2dup @ swap - dup 2 cells < if drop 2drop exit then
  >r 2dup ! + r> over ! (insert-free) ;
\ Take in the free block right after this one, if that is enough.
: (grow) ( size block -- flag )
  dup dup @ + (free-link-of) ?dup 0= if 2drop false exit then
  over @ over @ @ + 3 pick u< if drop 2drop false exit then
  dup @ dup (>next) @ rot ! @ over +! (shrink) true ;
: (relocate) ( a-addr block size -- a-addr2 ior )
  2 cells - allocate if 2drop -61 exit then
  >r @ 2 cells - over r@ rot move free drop r> 0 ;

: resize ( a-addr1 u -- a-addr2 ior )
  (heap-ready) over (used-block?) 0= if 2drop -61 exit then
  swap (block-need) 0= if 2drop -61 exit then
  2dup swap @ u> 0= if swap (shrink) 0 exit then
  2dup swap (grow) if 2drop 0 exit then
  (relocate) ;
