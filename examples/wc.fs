\ wc.fs: count the lines, words and bytes of a text file.
\ The file is the first argument, or input.txt when there is none:
\   quarn-forth examples/wc.fs notes.txt
\ A word is a run of characters above the space; a line ends with
\ a line feed.

4096 constant chunk
create buffer chunk allot
variable line-count
variable word-count
variable byte-count
variable in-word

: file-name ( -- c-addr u )
  next-arg dup 0= if 2drop s" input.txt" then ;
: count-char ( char -- )
  dup 10 = if 1 line-count +! then
  bl > dup if in-word @ 0= if 1 word-count +! then then in-word ! ;
: count-chunk ( c-addr u -- )
  dup byte-count +! over + swap ?do i c@ count-char loop ;
: count-file ( fid -- )
  begin dup buffer chunk rot read-file throw ?dup while
    buffer swap count-chunk
  repeat drop ;
: wc ( c-addr u -- )
  0 line-count ! 0 word-count ! 0 byte-count ! false in-word !
  2dup r/o open-file throw dup count-file close-file throw
  line-count @ . word-count @ . byte-count @ . type cr ;

file-name wc
