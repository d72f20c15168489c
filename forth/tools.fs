\ Programming-Tools: .s ? dump words see, [if] [else] [then] [defined] [undefined],
\ n>r nr>, and the decompiler of the machine words that the compiler makes.

: .s ( -- ) ." <" depth 0 .r ." > " depth 0 ?do depth i - 1- pick . loop ;
: ? ( a-addr -- ) @ . ;
: (.hex) ( u n -- ) base @ >r hex >r 0 <# r> 0 ?do # loop #> type r> base ! ;
: dump ( addr u -- )
  (check-range) over + swap begin 2dup u> while
    cr dup 8 (.hex) ." : " 16 0 do dup i + c@ 2 (.hex) space loop
    16 0 do dup i + c@ dup 32 127 within 0= if drop [char] . then emit loop 16 +
  repeat 2drop cr ;
\ words leaves out the system's own helpers: words of the image named in parentheses,
\ but for the standard (local). They can still be found; a user's word is always shown.
variable (system-end)                   \ here at the start: the image's words lie below
: (helper?) ( nt -- flag )
  dup (system-end) @ u< 0= if drop false exit then
  cell+ count dup 3 < if 2drop false exit then
  2dup s" (local)" (str=) if 2drop false exit then
  over c@ [char] ( = >r + 1- c@ [char] ) = r> and ;
\ A name defined again hides the older one: words shows the one that is found.
: (visible?) ( nt -- flag ) dup cell+ count context @ find-name-in = ;
: words ( -- )
  context @ @ begin ?dup while
    dup (helper?) 0= over (visible?) and if dup cell+ count type space then @
  repeat cr ;

: [defined] ( "name" -- flag ) parse-name find-name 0<> ; immediate
: [undefined] ( "name" -- flag ) parse-name find-name 0= ; immediate
\ (if-depth) counts the [if]s that are open, so that a file that ends inside one is an error
: (skip-conditional) ( -- open? ) \ to the matching [else] (open) or [then]; or to the end
  1 begin                             \ of the input, still open
    begin parse-name dup while
      2dup s" [if]" (str=) if 2drop 1+ else
      2dup s" [else]" (str=) if 2drop dup 1 = if drop true exit then else
      s" [then]" (str=) if 1- dup 0= if drop false exit then then then then
    repeat 2drop refill 0=
  until drop true ;
: (if-open) ( -- ) 1 (if-depth) +! ;
: (if-close) ( -- ) (if-depth) @ if -1 (if-depth) +! then ;
: [else] ( -- ) (skip-conditional) 0= if (if-close) then ; immediate
: [if] ( flag -- ) if (if-open) else (skip-conditional) if (if-open) then then ; immediate
: [then] ( -- ) (if-close) ; immediate

variable (nr-return)
: n>r ( i*n +n -- ) ( R: -- j*x +n )
  r> (nr-return) ! dup begin dup while rot >r 1- repeat drop >r (nr-return) @ >r ; compile-only
: (nr>) ( -- i*x +n ) ( R: j*x +n -- )
  r> (nr-return) ! r> dup begin dup while r> rot rot 1- repeat drop (nr-return) @ >r ; compile-only
\ (nr>) takes its items from under its return address: the call to it must never become
\ a jump (a tail call leaves no return address above them), so a new word follows it.
: nr> ( -- i*x +n ) ( R: j*x +n -- ) postpone (nr>) (target) drop ; immediate compile-only

\ ---- see: calls by name, packed words with their slots and literal cells, branches
: (.addr) ( a -- ) base @ >r hex [char] $ emit 0 <# #s #> type r> base ! ;
: (nt-of) ( xt -- nt | 0 )
  (wordlists) @ begin ?dup while
    dup @ begin ?dup while dup name>xt 3 pick = if nip nip exit then @ repeat
    cell+ @
  repeat drop 0 ;
: (.target) ( a -- ) dup (nt-of) ?dup if nip cell+ count type else (.addr) then ;
\ (word-at) ( a -- nt | 0 ): the definition whose code or data holds a: the header with
\ the highest code address at or below a, for a below here
: (later-nt) ( nt1|0 nt2 -- nt ) \ the one whose code lies higher
  over 0= if nip exit then over name>xt over name>xt u< if nip else drop then ;
: (word-at) ( a -- nt | 0 )
  dup here u< 0= if drop 0 exit then
  0 (wordlists) @ begin ?dup while
    dup @ begin ?dup while
      dup name>xt 4 pick u> 0= if rot over (later-nt) -rot then @
    repeat cell+ @
  repeat nip ;
\ (.code-address) ( a -- ): an address in a definition as its name and offset (name+16),
\ another as a number
: (.code-address) ( a -- )
  dup (word-at) ?dup 0= if 0 .r exit then
  dup cell+ count type name>xt - ?dup if [char] + emit 0 .r then ;
variable (see-xt)
variable (see-end)
: (code-end) ( xt -- a ) \ the next header above xt, or here
  (see-xt) ! here (see-end) !
  (wordlists) @ begin ?dup while
    dup @ begin ?dup while
      dup (see-xt) @ u> over (see-end) @ u< and if dup (see-end) ! then @
    repeat cell+ @
  repeat (see-end) @ ;
: (.slot) ( op -- ) cells (opcode-names) + count type space ;
: (slot-field) ( w -- field ) SLOT_SHIFT rshift SLOT_FIELD_MASK and ;
: (slot-count) ( w -- n ) \ up to the last slot in use
  (slot-field) 0 swap begin dup while swap 1+ swap SLOT_WIDTH rshift repeat drop ;
: (last-slot) ( w -- op )
  (slot-field) 0 swap begin dup while nip dup SLOT_MASK and swap SLOT_WIDTH rshift repeat drop ;
: (lit-count) ( w -- n )
  (slot-field) 0 swap begin dup while dup SLOT_MASK and (op-lit) = if swap 1+ swap then
    SLOT_WIDTH rshift repeat drop ;
: (branch-word?) ( w -- flag ) dup PACKED_BIT and 0= swap BRANCH_BIT and 0<> and ;
: (call-word?) ( w -- flag ) dup PACKED_BIT BRANCH_BIT or and 0= swap 0<> and ;
\ A packed word that ends in a 0 slot, without the return flag, and is followed (after its
\ literal cells) by a branch word is a jump: the branch is always taken.
: (jump?) ( a w -- flag )
  dup 0< if 2drop false exit then
  dup (last-slot) OP_ZERO <> if 2drop false exit then
  (lit-count) 1+ cells + @ (branch-word?) ;
: (.slots) ( w n -- ) \ the first n slots of w
  swap (slot-field) swap 0 ?do dup SLOT_MASK and (.slot) SLOT_WIDTH rshift loop drop ;
: (.cells) ( a n -- a' ) 0 ?do cr dup (.addr) ."   .cell " dup @ . cell+ loop ;
\ A string compiled in a definition is a jump over its characters to a word whose first
\ literal is their address: see shows the characters and goes on at the target.
: (string-jump?) ( a target -- flag )
  2dup u< 0= if 2drop false exit then
  dup @ dup PACKED_BIT and swap SLOT_SHIFT rshift SLOT_MASK and (op-lit) = and 0=
  if 2drop false exit then
  cell+ @ swap cell+ = ;
: (see-string) ( a target -- target )
  swap cell+ over begin 2dup u< while dup 1- c@ 0= while 1- repeat then
  cr over (.addr) ."   .string " [char] " emit
  swap ?do i c@ dup 32 127 within 0= if drop [char] . then emit loop [char] " emit ;
: (see-jump) ( a w -- a' ) \ the word's other slots and literals, then the jump
  dup (slot-count) 1- ?dup if ." [ " over swap (.slots) ." ]" then
  dup (lit-count) rot cell+ swap (.cells)
  swap dup (slot-count) 1 > swap (lit-count) 0<> or if cr dup (.addr) 2 spaces then
  ." jump " dup @ TARGET_MASK and 2dup (string-jump?) if dup (.addr) (see-string) exit then
  (.target) cell+ ;
: (see-packed) ( a w -- a' )
  2dup (jump?) if (see-jump) exit then
  ." [ " dup dup (slot-count) (.slots) dup 0< if ." ret " then ." ]"
  swap cell+ swap (lit-count) (.cells) ;
: (see-cell) ( a -- a' )
  cr dup (.addr) 2 spaces dup @
  dup PACKED_BIT and if (see-packed) exit then
  dup BRANCH_BIT and if
    ." 0branch " TARGET_MASK and dup (.addr) 2dup (string-jump?) if (see-string) exit then drop
  else ." call " TARGET_MASK and (.target) then cell+ ;
\ a created word: [ lit ret ] or a DOES> word's [ lit 0 ], its body's address, a spare
\ cell or the jump to the DOES> code, then the body, which is data
: (created?) ( xt -- flag )
  dup cell+ @ over 3 cells + = swap @ dup (lit-ret-word) = swap (lit-jump-word) = or and ;
: (see-data) ( end a -- ) ?do cr i (.addr) ."   .cell " i @ . 8 +loop ;
\ a value is [ lit @ ret ] and the address of its cell, a deferred word [ lit @ >r ret ] and
\ the address of the cell that holds its action
: (data-word?) ( xt w -- flag ) over @ = swap dup cell+ @ swap 2 cells + = and ;
: (see-created) ( nt xt -- )
  ." create " swap cell+ count type
  dup @ (lit-jump-word) = if dup 2 cells + @ TARGET_MASK and ."  does> " (.code-address) then
  dup (code-end) swap 3 cells + (see-data) ;
: (see-colon) ( nt xt -- )
  ." : " swap cell+ count type
  dup (code-end) swap begin 2dup u> while (see-cell) repeat 2drop cr ." ;" ;
: see ( "name" -- )
  parse-name (find-or-throw) dup >r dup name>xt
  dup (created?) if (see-created) else
  dup (value-word) (data-word?) if
    ." value " swap cell+ count type dup (code-end) swap 2 cells + (see-data) else
  dup (defer-word) (data-word?) if
    ." defer " swap cell+ count type ."  is " 2 cells + @ (.target) else
  (see-colon) then then then
  r> (immediate?) if ."  immediate" then cr ;

\ ---- names and wordlists
: name>string ( nt -- c-addr u ) cell+ count ;
\ Words that look at STATE (s" ." to ...) have interpretation semantics of their own: a
\ list of pairs gives, for such a word's xt, an xt that runs it in interpretation state.
variable (interpretations)              \ a list of cells: link, xt, its interpretation xt
: name>interpret ( nt -- xt )
  name>xt (interpretations) @ begin ?dup while
    2dup cell+ @ = if nip 2 cells + @ exit then @
  repeat ;
: (execute-interpreting) ( i*x xt -- j*x )
  state @ >r 0 state ! state @ >r execute state @ r> = if r> state ! else r> drop then ;
: (interpreting) ( xt -- xt2 ) >r :noname r> postpone literal postpone (execute-interpreting) postpone ; ;
: (interpretation:) ( "name" -- )
  ' dup (interpreting) align here (interpretations) @ , (interpretations) ! swap , , ;
\ An immediate word's compilation semantics are its execution in compilation state (words
\ such as s" look at STATE): the state is compiling while it runs, and is given back
\ after unless the word changed it itself (as [ does).
: (execute-compiling) ( i*x xt -- j*x )
  state @ >r ] state @ >r execute state @ r> = if r> state ! else r> drop then ;
: name>compile ( nt -- x xt )
  dup name>xt swap (immediate?) if ['] (execute-compiling) else ['] compile, then ;
: traverse-wordlist ( i*x xt wid -- j*x )
  @ begin dup while 2>r r@ 2r@ drop execute 0= if 2r> 2drop exit then 2r> @ repeat 2drop ;
\ synonym: a header of its own, the old word's inline operations and flags, and a jump to it
: synonym ( "newname" "oldname" -- )
  parse-name parse-name (find-or-throw) name>xt >r (header)
  r@ HEADER_INLINE_BACK - @ (latest-xt) @ HEADER_INLINE_BACK - !
  r@ HEADER_INFO_BACK - @ [ F_IMMEDIATE F_COMPILE_ONLY or ] literal and
  (latest-xt) @ HEADER_INFO_BACK - dup @ rot or swap !
  (jump-word) , r> BRANCH_BIT or , (reveal) ;
: cs-pick ( C: destu ... orig0|dest0 u -- destu ... orig0|dest0 destu ) pick ;
: cs-roll ( C: origu|destu ... orig0|dest0 u -- ... origu|destu ) roll ;
