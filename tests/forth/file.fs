\ File-Access words and their extensions: reading lines and blocks,
\ writing, positions, including files, and the words the machine
\ cannot do.

\ case: read-line walks the lines and then reports the end
create line 80 allot
: put ( fid c-addr u -- fid ) 2 pick write-line throw ;
s" three.txt" w/o create-file throw s" first" put s" " put s" third line" put close-file throw
: show ( fid -- fid ) dup line 80 rot read-line throw . dup . line swap type ." |" ;
s" three.txt" r/o open-file throw show cr show cr show cr show cr show cr close-file .
cr
\ > -1 5 first|
\ > -1 0 |
\ > -1 10 third line|
\ > 0 0 |
\ > 0 0 |
\ > 0

\ case: read-line on a last line without a line feed
create line 80 allot
s" part.txt" w/o create-file throw dup s" abc" rot write-file throw close-file throw
s" part.txt" r/o open-file throw
dup line 80 rot read-line throw . . line 3 type
dup line 80 rot read-line throw . .
close-file . cr
\ > -1 3 abc0 0 0

\ case: read-line gives a long line in pieces of the buffer's size
\ file: long.txt abcdefghij
\ file: long.txt xy
create line 80 allot
: piece ( fid -- fid ) dup line 4 rot read-line throw . dup . line swap type space ;
s" long.txt" r/o open-file throw piece piece piece piece piece close-file drop cr
\ > -1 4 abcd -1 4 efgh -1 2 ij -1 2 xy 0 0

\ case: write-line, file-size and read-file
create buf 80 allot
s" out.txt" w/o create-file throw
dup s" hello" rot write-line throw dup s" world" rot write-line throw close-file throw
s" out.txt" r/o open-file throw
dup file-size throw d. dup buf 80 rot read-file throw buf swap type
dup buf 80 rot read-file throw . close-file .
\ > 12 hello
\ > world
\ > 0 0

\ case: file-position and reposition-file
create buf 80 allot
\ file: pos.txt 0123456789
s" pos.txt" r/o open-file throw
dup buf 3 rot read-file throw . dup file-position throw d.
7 0 2 pick reposition-file . dup buf 80 rot read-file throw buf swap type
dup file-position throw d. close-file . cr
\ > 3 3 0 789
\ > 11 0

\ case: r/w reads back what it wrote
create buf 80 allot
s" rw.txt" r/w create-file throw
dup s" abcdef" rot write-file throw
0 0 2 pick reposition-file throw dup buf 80 rot read-file throw buf swap type
close-file . cr
\ > abcdef0

\ case: create-file empties an existing file
\ file: old.txt a much longer old content
s" old.txt" w/o create-file throw dup s" new" rot write-file throw close-file throw
s" old.txt" r/o open-file throw dup file-size throw d. close-file . cr
\ > 3 0

\ case: open-file fails on a missing file, delete-file removes one
\ file: gone.txt x
s" missing.txt" r/o open-file nip 0<> .
s" gone.txt" delete-file . s" gone.txt" r/o open-file nip 0<> .
s" gone.txt" delete-file 0<> . cr
\ > -1 0 -1 -1

\ case: bin opens the same file
\ file: b.txt xyz
create buf 8 allot
s" b.txt" r/o bin open-file throw dup buf 8 rot read-file throw buf swap type close-file . cr
\ > xyz
\ > 0

\ case: s" while interpreting holds two strings at once
s" first" s" second" 2swap type space type cr
\ > first second

\ case: include and included, nested
\ file: outer.fs .( outer-start ) include inner.fs .( outer-end )
\ file: inner.fs .( inner ) s" leaf.fs" included
\ file: leaf.fs .( leaf )
include outer.fs cr
\ > outer-start inner leaf outer-end

\ case: require and required load a file once
\ file: once.fs .( loaded )
require once.fs require once.fs s" once.fs" required
include once.fs cr
\ > loaded loaded

\ case: definitions made by an included file stay
\ file: lib.fs : double-it ( n -- 2n ) 2* ;
\ file: lib.fs variable kept 7 kept !
include lib.fs 21 double-it . kept @ . cr
\ > 42 7

\ case: source-id inside a file
\ file: sid.fs source-id 0<> . s" source-id ." evaluate
include sid.fs cr
\ > -1 -1

\ case: include-file runs an open file
\ file: inc.fs 1 2 + .
s" inc.fs" r/o open-file throw include-file cr
\ > 3

\ case: words the machine cannot do fail honestly
\ differs-from-gforth: the machine has no services for them
\ file: f.txt x
s" f.txt" s" g.txt" rename-file 0<> .
s" f.txt" r/o open-file throw dup 0 0 rot resize-file 0<> . dup flush-file 0<> . close-file drop
s" f.txt" file-status nip 0<> . s" f.txt" r/o open-file nip . cr
\ > -1 -1 -1 -1 0

\ case: file names are only those of the current directory
\ differs-from-gforth: the machine opens names without '/' only
\ file: here.txt x
s" ./here.txt" r/o open-file nip 0<> . s" here.txt" r/o open-file nip . cr
\ > -1 0
