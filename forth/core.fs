: \ (source) SOURCE_LENGTH cells + @ >in ! ; immediate
: ( 41 parse 2drop ; immediate \ one line for now; below, ( goes on over lines of a file
\ Core: the rest of the core word set, and core extensions, in Forth. The kernel
\ provides the primitives, the dictionary, the interpreter and the compiler's words:
\ (slot,) (call,) (branch,) (jump,) (target) (exit,) literal compile,

\ ---- control structures: branch words, resolved in place
: compile-only ( -- ) (latest-xt) @ HEADER_INFO_BACK - dup @ F_COMPILE_ONLY or swap ! ;
: (if) ( -- orig ) 0 (branch,) here 8 - ;
: (ahead) ( -- orig ) 0 (jump,) here 8 - ;
: (then) ( orig -- ) (target) BRANCH_BIT or swap ! ;
: if ( C: -- orig ) (if) ; immediate compile-only
: ahead ( C: -- orig ) (ahead) ; immediate compile-only
: then ( C: orig -- ) (then) ; immediate compile-only
: else ( C: orig1 -- orig2 ) (ahead) swap (then) ; immediate compile-only
: begin ( C: -- dest ) (target) ; immediate compile-only
: until ( C: dest -- ) (branch,) ; immediate compile-only
: again ( C: dest -- ) (jump,) ; immediate compile-only
: while ( C: dest -- orig dest ) (if) swap ; immediate compile-only
: repeat ( C: orig dest -- ) (jump,) (then) ; immediate compile-only

\ ---- the buffers in scratch memory (forth/layout.hpp has the memory map)
: (transient-buffers) ( -- a-addr ) TRANSIENT_BUFFERS_START ;  \ two, for s"
: (hold-start) ( -- a-addr ) HOLD_BUFFER_START ;               \ pictured output,
: (hold-end) ( -- a-addr ) HOLD_BUFFER_END ;                   \   filled downwards
: (word-buffer) ( -- a-addr ) WORD_BUFFER_START ;              \ for word
: (pad) ( -- a-addr ) PAD_BUFFER_START ;
: (name-buffers) ( -- a-addr ) NAME_BUFFERS_START ;            \ file names
: (local-name-space) ( -- a-addr ) LOCAL_NAMES_START ;         \ names of locals

\ ---- comments
\ (source) n cells + is the cell n of the source record; SOURCE_ADDRESS's offset is compiled
\ as one literal
: (source-end?) ( c-addr u -- flag )
  + (source) [ SOURCE_ADDRESS cells ] literal + @ - (source) SOURCE_LENGTH cells + @ u< 0= ;
: (more-source?) ( -- flag ) (source) @ 0> if refill else 0 then ;
: ( ( "ccc<paren>" -- )
  begin 41 parse (source-end?) while (more-source?) 0= until then ; immediate
: .( ( "ccc<paren>" -- ) 41 parse type ; immediate

\ ---- stack and arithmetic
: ?dup ( x -- 0 | x x ) dup if dup then ;
: abs ( n -- u ) dup 0< if negate then ;
: max ( n1 n2 -- n3 ) 2dup < if swap then drop ;
: min ( n1 n2 -- n3 ) 2dup > if swap then drop ;
: umax ( u1 u2 -- u3 ) 2dup u< if swap then drop ;
: umin ( u1 u2 -- u3 ) 2dup u> if swap then drop ;
: within ( n lo hi -- flag ) over - >r - r> u< ;
: 2/ ( n1 -- n2 ) dup 1 rshift swap 0< [ 1 63 lshift ] literal and or ;
: 2over ( x1 x2 x3 x4 -- x1 x2 x3 x4 x1 x2 ) 2>r 2dup 2r> 2swap ;
: depth ( -- n ) sp@ (sp0) swap - 3 rshift ;
\ pick reads below sp through memory: an item that is not there is an underflow (-4)
: pick ( xu ... x0 u -- xu ... x0 xu )
  depth 2 < if -4 throw then depth 1- over u> 0= if -4 throw then 1+ cells sp@ + @ ;
: s>d ( n -- d ) dup 0< ;
: dnegate ( d1 -- d2 ) invert swap invert 1 0 +c rot + ;
: dabs ( d -- ud ) dup 0< if dnegate then ;
: m* ( n1 n2 -- d ) 2dup xor >r abs swap abs um* r> 0< if dnegate then ;
: (check-divisor) ( n -- n ) dup 0= if -10 throw then ;
: sm/rem ( d n1 -- n2 n3 )
  (check-divisor) 2dup xor >r over >r abs >r dabs r> um/mod
  r> 0< if swap negate swap then
  \ a negative quotient may be as large as 2^63 (the most negative number)
  r> 0< if dup [ 1 63 lshift ] literal u> if -11 throw then negate
  else dup 0< if -11 throw then then ;
: fm/mod ( d n1 -- n2 n3 )
  dup >r sm/rem over dup 0<> swap 0< r@ 0< xor and
  if 1- swap r> + swap else r> drop then ;
: /mod ( n1 n2 -- n3 n4 ) >r s>d r> fm/mod ;
: / ( n1 n2 -- n3 ) /mod nip ;
: mod ( n1 n2 -- n3 ) /mod drop ;
: */mod ( n1 n2 n3 -- n4 n5 ) >r m* r> fm/mod ;
: */ ( n1 n2 n3 -- n4 ) */mod nip ;

\ ---- memory
: aligned ( addr -- a-addr ) 7 + -8 and ;
: unused ( -- u ) (dict-limit) @ here - 0 max ;
\ here moves between the end of the system's own words (the end of the protected range)
\ and the dictionary's limit (which the heap may lower)
: allot ( n -- )
  dup 0< if dup negate here PROTECTED_END_AT @ - u> if -9 throw then
  else dup unused u> if -8 throw then then dp +! ;
\ the memory words check their ranges first ((check-range): -9 beyond memory)
: (check-move) ( addr1 addr2 u -- addr1 addr2 u ) (check-range) rot over (check-range) drop -rot ;
: cmove ( c-addr1 c-addr2 u -- )
  (check-move) begin dup while >r over c@ over c! 1+ swap 1+ swap r> 1- repeat drop 2drop ;
: cmove> ( c-addr1 c-addr2 u -- )
  (check-move) begin dup while 1- >r over r@ + c@ over r@ + c! r> repeat drop 2drop ;
: move ( addr1 addr2 u -- ) >r 2dup u< if r> cmove> else r> cmove then ;
: fill ( c-addr u char -- )
  >r (check-range) r> rot rot begin dup while >r 2dup c! 1+ r> 1- repeat 2drop drop ;
: erase ( addr u -- ) 0 fill ;
: /string ( c-addr1 u1 n -- c-addr2 u2 ) tuck - >r + r> ;
: roll ( xu xu-1 ... x0 u -- xu-1 ... x0 xu ) dup >r pick sp@ cell+ dup cell+ r> cells move nip ;

\ ---- the console
: cr ( -- ) 10 emit ;
: bl ( -- char ) 32 ;
: space ( -- ) 32 emit ;
: spaces ( n -- ) begin dup 0> while space 1- repeat drop ;
: accept ( c-addr +n1 -- +n2 )
  (check-range) over + over
  begin 2dup u> while
    key dup 10 = over 0< or if drop nip swap - exit then
    dup 13 = if drop else over c! 1+ then
  repeat nip swap - ;

\ ---- the input source
: source ( -- c-addr u )
  (source) [ SOURCE_ADDRESS cells ] literal + @ (source) SOURCE_LENGTH cells + @ ;
: source-id ( -- 0 | -1 | fileid ) (source) @ ;
: (error-word!) ( c-addr u -- ) (error-word) cell+ ! (error-word) ! ;
: (delimiter?) ( char delim -- flag ) dup 32 = if drop 33 u< else = then ;
: word ( char "<chars>ccc<char>" -- c-addr )
  >r source >in @ /string
  begin dup while over c@ r@ (delimiter?) while 1 /string repeat then
  drop source drop - >in ! r> parse [ WORD_BUFFER_SIZE 1- ] literal min
  (word-buffer) 2dup c! dup >r 1+ swap move r> ;
: (str=) ( c-addr1 u1 c-addr2 u2 -- flag ) \ equal but for case
  rot over = if swap (same-chars) else 2drop drop 0 then ;
: (immediate?) ( nt -- flag ) name>xt HEADER_INFO_BACK - @ F_IMMEDIATE and 0<> ;
: find ( c-addr -- c-addr 0 | xt 1 | xt -1 )
  dup count find-name dup if nip dup name>xt swap (immediate?) if 1 else -1 then then ;
: (find-or-throw) ( c-addr u -- nt )
  dup 0= if -16 throw then 2dup (error-word!) find-name dup 0= if -13 throw then ;
: ' ( "name" -- xt ) parse-name (find-or-throw) name>xt ;
: ['] ( "name" -- ) ' state @ if [ ' literal compile, ] then ; immediate
: [compile] ( "name" -- ) ' compile, ; immediate compile-only
: postpone ( "name" -- )
  parse-name (find-or-throw) dup name>xt swap (immediate?)
  if compile, else [ ' literal compile, ] ['] compile, compile, then ; immediate compile-only
: char ( "name" -- char ) parse-name 0= if -16 throw then c@ ;
: [char] ( "name" -- ) char state @ if postpone literal then ; immediate
: recurse ( -- ) (latest-xt) @ (call,) ; immediate compile-only
: decimal ( -- ) 10 base ! ;
: hex ( -- ) 16 base ! ;

\ ---- defining words. A created word is [ lit ret ] and the address of its body,
\ a spare cell for DOES>, then the body. A new word's header is linked once the word is
\ whole, so that an error on the way (-8) takes it back.
: (new-word) ( "name" -- ) parse-name (header) ;
: create ( "name" -- )
  (new-word) (lit-ret-word) , here 2 cells + , (return-word) , (reveal) ;
: >body ( xt -- a-addr ) cell+ @ ;
\ While the system is built ((building) set), the cells that it writes as it runs, those of
\ its variables, values, deferred words and buffers, are placed in the system's data area,
\ outside the protected range of its code; a program's are in the dictionary. A table made
\ by create and , is read only once the system is built.
: (data-room) ( u -- a-addr ) \ u bytes of the data area, from a cell boundary
  (data-here) @ tuck + aligned dup SYSTEM_DATA_END u> if -8 throw then (data-here) ! ;
: (data-create) ( u "name" -- ) \ a created word of u bytes, zero
  (building) @ 0= if create here over allot swap erase exit then
  (new-word) (lit-ret-word) , (data-room) , (return-word) , (reveal) ;
: (data-cell,) ( x -- ) \ the address of a cell that holds x: in the data area, or the next
  (building) @ if 1 cells (data-room) tuck ! , exit then here cell+ , , ;
: (does>) ( a -- ) (latest-xt) @ (lit-jump-word) over ! 2 cells + swap BRANCH_BIT or swap ! ;
: does> ( -- )
  (op-lit) (slot,) here 0 , ['] (does>) (call,) (exit,) (target) swap ! ; immediate
: variable ( "name" -- ) 1 cells (data-create) ;
: buffer: ( u "name" -- ) (data-create) ;
: constant ( x "name" -- ) (new-word) (lit-ret-word) , , (reveal) ;
\ a value is [ lit @ ret ] with the address of its cell; to on another word is -32
: value ( x "name" -- ) (new-word) (value-word) , (data-cell,) (reveal) ;
: (value-cell) ( xt -- a-addr ) dup @ (value-word) <> if -32 throw then cell+ @ ;
: to ( x "name" -- ) ' (value-cell) state @ if postpone literal postpone ! else ! then ; immediate
\ a deferred word is [ lit @ >r ret ] with the address of its cell: a jump to its action
: (no-action) ( -- ) -21 throw ;
: defer ( "name" -- ) (new-word) (defer-word) , ['] (no-action) (data-cell,) (reveal) ;
: (defer-cell) ( xt -- a-addr ) dup @ (defer-word) <> if -32 throw then cell+ @ ;
: defer@ ( xt1 -- xt2 ) (defer-cell) @ ;
: defer! ( xt2 xt1 -- ) (defer-cell) ! ;
: is ( xt "name" -- ) ' state @ if postpone literal postpone defer! else defer! then ; immediate
: action-of ( "name" -- xt ) ' state @ if postpone literal postpone defer@ else defer@ then ; immediate
: :noname ( -- xt )
  align here (def-start) ! 0 , 0 , here dup (latest-xt) ! 0 (pending) !
  0 (lastkind) ! 0 (open) ! sp@ (csp) ! ] ;

\ ---- strings compiled in a definition: a jump over the characters, then literals
: (place-string) ( c-addr u -- a ) here >r dup allot r@ swap move align r> ;
: sliteral ( c-addr u -- )
  (ahead) >r dup >r (place-string) r> r> (then) swap postpone literal postpone literal ;
  immediate compile-only
: (cliteral) ( c-addr u -- )
  (ahead) >r here >r dup c, here over allot swap move align r> r> (then)
  postpone literal ;
\ interpreted strings go to two transient buffers in turn
variable (transient)
: (transient-string) ( c-addr u -- c-addr2 u )
  [ TRANSIENT_BUFFER_SIZE 1- ] literal min
  (transient) @ TRANSIENT_BUFFER_SIZE xor dup (transient) ! (transient-buffers) +
  swap 2dup 2>r move 2r> ;
: s" ( "ccc<quote>" -- c-addr u )
  34 parse state @ if postpone sliteral else (transient-string) then ; immediate
: c" ( "ccc<quote>" -- c-addr )
  34 parse 255 min state @ if (cliteral) exit then
  dup >r (transient-string) drop dup dup 1+ r@ move r> over c! ; immediate
: ." ( "ccc<quote>" -- ) 34 parse state @ if postpone sliteral postpone type else type then ; immediate

\ ---- loops: the limit and the index on the return stack (the index on top)
variable (leaves)
: (leave,) ( -- ) here 8 - (leaves) @ over ! (leaves) ! ;
: (resolve-leaves) ( -- )
  (target) BRANCH_BIT or (leaves) @ begin ?dup while dup @ >r over swap ! r> repeat drop ;
: do ( C: -- leaves dest ) postpone 2>r (leaves) @ 0 (leaves) ! (target) ; immediate compile-only
: ?do ( C: -- leaves dest )
  postpone 2>r (leaves) @ 0 (leaves) !
  postpone r> postpone r@ postpone over postpone >r postpone xor 0 (branch,) (leave,)
  (target) ; immediate compile-only
: leave ( -- ) 0 (jump,) (leave,) ; immediate compile-only
: (loop-end) ( C: leaves dest -- ) (branch,) (resolve-leaves) postpone unloop (leaves) ! ;
: loop ( C: leaves dest -- ) postpone (loop) (loop-end) ; immediate compile-only
: +loop ( C: leaves dest -- ) \ done when the index crosses from limit - 1 to limit
  postpone (+loop-a) postpone (+loop-b) (loop-end) ; immediate compile-only

\ ---- case
: case ( C: -- 0 ) 0 ; immediate compile-only
: of ( C: -- orig ) postpone over postpone = (if) postpone drop ; immediate compile-only
: endof ( C: orig1 -- orig2 ) (ahead) swap (then) ; immediate compile-only
: endcase ( C: 0 orig* -- ) postpone drop begin ?dup while (then) repeat ; immediate compile-only

\ ---- number conversion: >number, the prefixes $ # %, 'c', a trailing . for doubles
: (accumulate) ( ud1 n -- ud2 )
  >r base @ um* drop swap base @ um* rot + swap r> 0 +c rot + ;
: >number ( ud1 c-addr1 u1 -- ud2 c-addr2 u2 )
  begin dup while
    over c@ digit? 0= if drop exit then
    >r 2swap r> (accumulate) 2swap 1 /string
  repeat ;
: (base-prefix) ( c-addr u -- c-addr' u' )
  dup 0= if exit then
  over c@ 35 = if 10 base ! 1 /string exit then
  over c@ 36 = if 16 base ! 1 /string exit then
  over c@ 37 = if 2 base ! 1 /string then ;
: (char-literal?) ( c-addr u -- flag )
  3 = if dup c@ 39 = swap 2 + c@ 39 = and else drop 0 then ;
: (convert) ( c-addr u -- n 1 | d 2 | 0 )
  2dup (char-literal?) if drop 1+ c@ 1 exit then
  (base-prefix) dup 0= if 2drop 0 exit then
  over c@ 45 = dup >r if 1 /string then
  dup 0= if r> drop 2drop 0 exit then
  over >r 0 0 2swap >number over r> = if 2drop 2drop r> drop 0 exit then
  dup 0= if 2drop drop r> if negate then 1 exit then
  1 = swap c@ 46 = and if r> if dnegate then 2 exit then
  2drop r> drop 0 ;
: (number) ( c-addr u -- i*x true | false )
  base @ >r (convert) r> base !
  dup 0= if exit then
  state @ if 2 = if swap postpone literal then postpone literal else drop then true ;
' (number) (number-hook) !

\ ---- pictured numeric output, in a buffer filled downwards from (hold-end)
variable (hld)
: <# ( -- ) (hold-end) (hld) ! ;
: hold ( char -- ) (hld) @ 1- dup (hold-start) u< if -17 throw then dup (hld) ! c! ;
: holds ( c-addr u -- ) begin dup while 1- 2dup + c@ hold repeat 2drop ;
: (ud/mod) ( ud u -- rem ud2 ) >r 0 r@ um/mod r> swap >r um/mod r> ;
: # ( ud1 -- ud2 ) base @ (ud/mod) rot dup 9 > if 7 + then 48 + hold ;
: #s ( ud1 -- 0 0 ) begin # 2dup or 0= until ;
: #> ( xd -- c-addr u ) 2drop (hld) @ (hold-end) over - ;
: sign ( n -- ) 0< if 45 hold then ;
: u. ( u -- ) 0 <# #s #> type space ;
: . ( n -- ) dup abs 0 <# #s rot sign #> type space ;
: u.r ( u n -- ) >r 0 <# #s #> r> over - spaces type ;
: .r ( n1 n2 -- ) >r dup abs 0 <# #s rot sign #> r> over - spaces type ;
: pad ( -- c-addr ) (pad) ;

\ ---- evaluate, save-input (restore-input, which needs the file words, is in file.fs)
variable (if-depth)                     \ the [if]s open (tools.fs)
\ blk is 0 or the block being interpreted (blocks.fs); evaluate and the file words store 0
\ in it and give the input source back with the block it had
variable blk
defer (block-source) ( -- ) \ SOURCE on the buffer of block blk again (blocks.fs)
: (restore-blk) ( u -- ) dup blk ! if (block-source) then ;
: evaluate ( i*x c-addr u -- j*x )
  (check-range) blk @ >r 0 blk !
  (push-source) -1 (source) ! (source) SOURCE_LENGTH cells + !
  (source) [ SOURCE_ADDRESS cells ] literal + ! 0 >in !
  ['] interpret catch (pop-source) r> (restore-blk) ?dup if (rethrow) then ;
: save-input ( -- x1 x2 x3 x4 4 ) \ the source, >in, the line and the [if]s open
  (source) @ >in @ (source) SOURCE_LINE cells + @ (if-depth) @ 4 ;

\ ---- exceptions: messages; the place of the error, noted at each throw
: abort ( i*x -- ) ( R: j*x -- ) -1 throw ;
2 cells buffer: (abort-message)
: (abort") ( i*x flag c-addr u -- ) rot if (abort-message) 2! -2 throw then 2drop ;
: abort" ( "ccc<quote>" -- )
  34 parse state @ if postpone sliteral postpone (abort") else (transient-string) (abort") then ; immediate
256 buffer: (error-file)
variable (error-file-length)
variable (error-line)
2 cells buffer: (error-text)            \ the input line at the throw ( c-addr u )
32 constant (frames-max)
(frames-max) cells buffer: (error-frames) \ the return stack at the throw, innermost first
variable (error-depth)                  \   how many of its cells were kept
(trap-place) constant (error-pc)        \ where a trap stopped the machine, or 0
variable (error-trapped)                \   true when the first frame is that place
\ The cells from a-addr up to the catch frame that takes the throw: the return addresses
\ (and any other cells) of the definitions that the throw unwinds. A trap's pc comes first,
\ as the return address that a call at it would have left.
: (note-frames) ( a-addr -- )
  (error-pc) @ ?dup if cell+ (error-frames) ! 0 (error-pc) ! 1 else 0 then
  dup 0<> (error-trapped) !
  (handler) @ rot tuck - 0 max 3 rshift (frames-max) 3 pick - min ( k a n )
  rot 2dup + (error-depth) ! cells (error-frames) + swap
  0 ?do over i cells + @ over i cells + ! loop 2drop ;
\ (throw-hook) runs inside throw, before the stacks are unwound; the cell above its own
\ return address is the return address of throw's caller.
: (note-error) ( n -- n ) \ and forgets the message of an earlier abort"
  dup -2 <> if 0 0 (abort-message) 2! then
  rp@ cell+ (note-frames)
  source (error-text) 2!
  (source) SOURCE_NAME_LENGTH cells + @ if
    (source) SOURCE_NAME cells + @ (source) SOURCE_NAME_LENGTH cells + @ 255 min
    dup (error-file-length) ! (error-file) swap move (source) SOURCE_LINE cells + @ (error-line) !
  else 0 (error-line) ! then ;
' (note-error) (throw-hook) !
: (message:) ( n "text" -- ) , 0 parse dup c, here swap dup allot move align ;
create (messages)
-3 (message:) stack overflow
-4 (message:) stack underflow
-5 (message:) return stack overflow
-6 (message:) return stack underflow
-7 (message:) do-loops nested too deeply
-8 (message:) dictionary overflow
-9 (message:) invalid memory address
-10 (message:) division by zero
-11 (message:) result out of range
-12 (message:) argument type mismatch
-13 (message:) undefined word
-14 (message:) interpreting a compile-only word
-15 (message:) invalid FORGET
-16 (message:) attempt to use zero-length string as a name
-17 (message:) pictured numeric output string overflow
-18 (message:) parsed string overflow
-19 (message:) definition name too long
-20 (message:) write to a read-only location
-21 (message:) unsupported operation
-22 (message:) control structure mismatch
-23 (message:) address alignment exception
-24 (message:) invalid numeric argument
-25 (message:) return stack imbalance
-26 (message:) loop parameters unavailable
-27 (message:) invalid recursion
-28 (message:) user interrupt
-29 (message:) compiler nesting
-30 (message:) obsolescent feature
-31 (message:) >BODY used on non-CREATEd definition
-32 (message:) invalid name argument
-33 (message:) block read exception
-34 (message:) block write exception
-35 (message:) invalid block number
-36 (message:) invalid file position
-37 (message:) file I/O exception
-38 (message:) non-existent file
-39 (message:) unexpected end of file
-40 (message:) invalid BASE for floating point conversion
-41 (message:) loss of precision
-42 (message:) floating-point divide by zero
-43 (message:) floating-point result out of range
-44 (message:) floating-point stack overflow
-45 (message:) floating-point stack underflow
-46 (message:) floating-point invalid argument
-47 (message:) compilation word list deleted
-48 (message:) invalid POSTPONE
-49 (message:) search-order overflow
-50 (message:) search-order underflow
-51 (message:) compilation word list changed
-52 (message:) control-flow stack overflow
-53 (message:) exception stack overflow
-56 (message:) QUIT
-57 (message:) exception in sending or receiving a character
-58 (message:) [IF], [ELSE], or [THEN] exception
-59 (message:) ALLOCATE: not enough memory
-60 (message:) FREE: invalid memory address (not allocated, or freed already)
-61 (message:) RESIZE: invalid memory address, or not enough memory
-62 (message:) CLOSE-FILE
-63 (message:) CREATE-FILE
-64 (message:) DELETE-FILE
-65 (message:) FILE-POSITION
-66 (message:) FILE-SIZE
-67 (message:) FILE-STATUS
-68 (message:) FLUSH-FILE
-69 (message:) OPEN-FILE
-70 (message:) READ-FILE
-71 (message:) READ-LINE
-72 (message:) RENAME-FILE
-73 (message:) REPOSITION-FILE
-74 (message:) RESIZE-FILE
-75 (message:) WRITE-FILE
-76 (message:) WRITE-LINE
\ the system's own
-256 (message:) input line too long (more than 1000 characters)
-257 (message:) the file ends inside a definition
-258 (message:) the -e text ends inside a definition
-259 (message:) input sources nested too deeply (include, evaluate)
-260 (message:) too many locals in one definition
-261 (message:) the file ends inside [if]
\ the machine's own file results, as open-file and the others give them
IOR_IO_ERROR (message:) input/output error
IOR_BAD_FILE_ID (message:) bad file id
IOR_BAD_NAME (message:) bad file name (a name in the current directory, without / \ or :)
IOR_BAD_MODE (message:) bad file access method
IOR_OPEN_FAILED (message:) cannot open the file
0 ,
\ Under quarn-forth a name may be any path, and a host failure is HOST_IOR_ERRNO - errno,
\ whose message the host gives.
128 buffer: (host-text)
: (host-message) ( n -- c-addr u true | n false )
  dup IOR_BAD_NAME = if drop s" bad file name (empty, too long or with a zero byte)" true exit then
  dup HOST_IOR_ERRNO HOST_ERRNO_MAX - HOST_IOR_ERRNO within 0= if false exit then
  (host-text) 128 HOST_ERROR_TEXT GATE_HOST_SERVICE (gate) (host-text) swap true ;
: (message) ( n -- c-addr u true | false )
  (services) @ if (host-message) if true exit then then
  >r (messages) begin dup @ dup while r@ = if r> drop cell+ count true exit then
    cell+ count + aligned repeat r> 2drop drop false ;
: (names-word?) ( n -- flag )
  dup -13 = over -14 = or over -32 = or over -38 = or over -257 = or swap -258 = or ;
: (.message) ( n -- )
  dup -2 = if drop (abort-message) 2@ dup 0= if 2drop s" aborted" then type exit then
  dup (message) if type else ." exception " dup 0 .r then
  (names-word?) if ." : " (error-word) @ (error-word) cell+ @ type then ;
: (noop) ( -- ) ;
defer (report-where) ' (noop) is (report-where) \ the line and the way to the error
: (report) ( n -- ) \ the message of an error that nobody caught, on a line of its own
  dup -1 = if drop exit then
  (last-emit) @ 10 <> if cr then
  (error-line) @ if (error-file) (error-file-length) @ type [char] : emit
    base @ decimal (error-line) @ 0 <# #s #> type base ! ." : " then
  (.message) cr (report-where) ;

\ ---- the outer interpreter's loop
' (report) (boot-report) !
\ quarn-forth's host services (docs/forth-host.md), probed at each start: the probe's
\ flags, or 0 under plain quarn, whose gate leaves the probe's own 0 on the stack, in the
\ kernel's (services), which compile, reads
: (probe-services) ( -- ) HOST_PROBE GATE_HOST_SERVICE (gate) (services) ! ;
: (host-call) ( i*x n -- j*x ) GATE_HOST_SERVICE (gate) ;
: (services?) ( -- flag ) (services) @ 0<> ;
: (need-services) ( -- ) (services?) 0= if -21 throw then ;
: (host-flags) ( -- x ) (host-block) HOST_FLAGS + @ ;
\ a batch run as the host records it; under plain quarn, as the host block says (both
\ flags set)
: (batch?) ( -- flag ) \ asked afresh, whatever a program may have overwritten
  HOST_PROBE (host-call) ?dup if HOST_BATCH and 0<> exit then
  (host-flags) [ HOST_FLAG_BATCH HOST_FLAG_FILLED or dup ] literal and literal = ;
defer (on-reset) ' (noop) is (on-reset)
: (discard-definition) ( -- ) \ an unfinished definition is taken back
  (on-reset) (def-start) @ ?dup if dp ! 0 (def-start) ! 0 (pending) ! then postpone [ ;
: (reset) ( -- ) \ after an error: no definition left unfinished, input from the console
  (discard-definition) 0 (if-depth) ! 0 (error-line) ! 0 (output) ! 0 blk ! (sp0) sp!
  (source-stack-base) (source-stack) !
  (source) (source-cells) cells erase (line-buffers) (source) SOURCE_BUFFER cells + ! ;
\ Under quarn-forth an error is reported on standard error: the line of output that it
\ interrupts is ended on standard output, which goes out first.
: (on-error-output) ( n xt -- )
  (services?) 0= if execute exit then
  over -1 <> (last-emit) @ 10 <> and if cr then
  HOST_STDOUT_SLOT HOST_FLUSH_FILE GATE_HOST_SERVICE (gate) drop
  [ HOST_STDERR_SLOT 1+ ] literal (output) ! catch 0 (output) ! ?dup if (rethrow) then ;
: (error) ( n -- ) \ reports the error, to the host too; ends a batch run
  dup ['] (report) (on-error-output) (services?) if HOST_UNCAUGHT (host-call) else drop then
  (batch?) if 1 (bye-status) then (reset) ;
\ An error while an error is reported (a Ctrl-C) is reported in its place.
: (error-caught) ( n -- ) ['] (error) catch ?dup if nip (error) then ;
: (ok) ( -- ) ."  ok" cr ;
defer (answer) ' (ok) is (answer)       \ after each line of the prompt
: (prompt-line) ( -- )
  refill 0= if bye then interpret (batch?) 0= if (answer) then ;
: quit ( -- ) ( R: i*x -- )
  (rp0) rp! 0 (handler) ! (reset)
  begin ['] (prompt-line) catch ?dup if (error-caught) then again ;

\ um/mod for what follows: a zero divisor or a quotient too large for a cell is an error
\ (the machine's operation answers all ones); the words above use the operation itself
: um/mod ( ud u1 -- u2 u3 )
  dup 0= if -10 throw then 2dup u< 0= if -11 throw then um/mod ;
