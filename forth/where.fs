\ Errors that show where: after the message of an error that nobody caught, the input line
\ with the failing word marked (1 2 >>>frob<<< .) and the definitions the error was reached
\ through, innermost first, as names and the offsets of their calls (in: inner+16 middle+8
\ outer). The frames come from the return stack as throw found it ((note-error) in core.fs);
\ a call that the compiler made a jump left none, and a cell that is no return address (a
\ loop index, a value put there with >r) shows as a number. In a batch run and at a
\ terminal only: a prompt that reads a pipe reports the message alone.

: (where?) ( -- flag ) (batch?) (terminal?) or ;

\ ---- the line
: (inside?) {: a u w wu -- flag :} w a - dup 0< 0= swap wu + u > 0= and wu 0> and ;
: (.with-mark) {: a u w wu -- :}
  a w a - type ." >>>" w wu type ." <<<" w wu + a u + over - type ;
: (.marked-line) ( -- )
  (error-text) 2@ dup 0= if 2drop exit then
  (error-word) @ (error-word) cell+ @ 2over 2over (inside?)
  if (.with-mark) else 2drop type then cr ;

\ ---- the backtrace: the frames before the first one of the text interpreter, which ran
\ the word that failed; the interpreter's own errors have none
: (frame) ( i -- x ) cells (error-frames) + @ ;
\ A return address follows a call word in a definition; a loop's cells and the values put
\ there with >r seldom do, even where they fall inside one. A trap's place may be any word.
: (frame-place) ( i -- a-addr | 0 ) \ the word in a definition that frame i stands for
  dup (frame) 8 - dup 7 and over (word-at) 0= or if 2drop 0 exit then
  swap 0= (error-trapped) @ and if exit then
  dup @ (call-word?) 0= if drop 0 then ;
: (interpreter-frame?) ( i -- flag ) (frame-place) dup if (word-at) name>xt ['] interpret = then ;
: (.frame) ( i -- ) dup (frame-place) ?dup if nip (.code-address) else (frame) 0 .r then ;
: (frames-shown) ( -- n )
  (error-depth) @ 0 ?do i (interpreter-frame?) if i unloop exit then loop
  (error-depth) @ dup (frames-max) < if drop 0 then ;
\ a frame that repeats (a recursion) is shown once, with the count
: (run-length) {: i n -- count :}
  1 begin i over + dup n < if (frame) i (frame) = else drop false then while 1+ repeat ;
\ The innermost frames in the system's own words (and the cells among them) are left out:
\ the backtrace begins at the first definition of the program.
: (program-frame?) ( i -- flag ) (frame-place) dup if (word-at) (system-end) @ u< 0= then ;
: (first-shown) ( n -- i ) dup 0 ?do i (program-frame?) if drop i leave then loop ;
: (.backtrace) ( -- )
  (frames-shown) {: n :} n (first-shown) dup n = if drop exit then
  ." in:" begin dup n < while
    space dup (.frame)
    dup n (run-length) dup 1 > if ."  (" dup 0 .r ."  times)" then +
  repeat drop n (frames-max) = if ."  ..." then cr ;

: (show-where) ( -- ) (where?) 0= if exit then
  base @ >r decimal (.marked-line) (.backtrace) r> base ! ;
' (show-where) is (report-where)
