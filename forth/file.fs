\ File-Access and its extensions, over the machine's file services. A file id is the
\ machine's file id plus one, so that 0 stays the user input device of source-id.
\ The machine has no service to rename, resize, query or flush a file: those words
\ answer with a non-zero ior (their throw codes) and do nothing.

: r/o ( -- fam ) 0 ;
: w/o ( -- fam ) 2 ;
: r/w ( -- fam ) 4 ;
: bin ( fam1 -- fam2 ) 1 or ;
: (fid) ( fileid -- fid ) 1- ;
: open-file ( c-addr u fam -- fileid ior ) 7 (syscall) swap 1+ swap ;
: close-file ( fileid -- ior ) (fid) 8 (syscall) ;
: create-file ( c-addr u fam -- fileid ior )
  dup -2 and 2 = if open-file exit then
  >r 2dup r@ 1 and 2 or open-file ?dup if nip nip nip r> drop 0 swap exit then
  close-file drop r> open-file ;
: delete-file ( c-addr u -- ior ) 13 (syscall) ;
: read-file ( c-addr u1 fileid -- u2 ior ) (fid) 12 (syscall) ;
: write-file ( c-addr u fileid -- ior ) (fid) 11 (syscall) ;
: write-line ( c-addr u fileid -- ior ) (fid) 9 (syscall) ;
: file-position ( fileid -- ud ior ) (fid) 15 (syscall) ;
: reposition-file ( ud fileid -- ior ) (fid) 14 (syscall) ;
: file-size ( fileid -- ud ior ) (fid) 17 (syscall) ;
\ The machine may read u1 + 1 characters: the last one is then given back to the file.
: (unread-char) ( fileid -- ) >r r@ file-position drop swap 1- swap r> reposition-file drop ;
: read-line ( c-addr u1 fileid -- u2 flag ior )
  2dup 2>r (fid) 10 (syscall) ?dup if 2r> 2drop exit then
  over 0<> or over r> r> rot < if (unread-char) swap 1- swap else drop then 0 ;
: resize-file ( ud fileid -- ior ) drop 2drop -74 ;
: rename-file ( c-addr1 u1 c-addr2 u2 -- ior ) 2drop 2drop -72 ;
: file-status ( c-addr u -- x ior ) 2drop 0 -67 ;
: flush-file ( fileid -- ior ) drop -68 ;

\ ---- including files: each level keeps its file name for messages
: (name-buffer) ( -- c-addr ) \ 256 bytes for each level of the source stack
  (source-stack) @ (source-stack-base) - (source-cells) cells / 256 * (name-buffers) + ;
: (include-file) ( c-addr u fileid -- )
  (push-source) (source) ! 255 min dup (source) 6 cells + !
  (name-buffer) dup (source) 5 cells + ! swap move
  0 (source) 4 cells + ! 0 (source) 2 cells + ! 0 >in !
  ['] (run-source) catch
  (source) @ close-file drop (pop-source) ?dup if (rethrow) then ;
: include-file ( i*x fileid -- j*x ) 0 0 rot (include-file) ;
\ the names of the files included so far, for require
variable (included-names)
: (note-included) ( c-addr u -- )
  align here (included-names) @ , (included-names) ! dup c, here swap dup allot move align ;
: (included?) ( c-addr u -- flag )
  (included-names) @ begin dup while
    >r 2dup r@ cell+ count (str=) if 2drop r> drop true exit then r> @
  repeat nip nip ;
: included ( i*x c-addr u -- j*x )
  2dup r/o open-file if drop (error-word!) -38 throw then
  >r 2dup (included?) 0= if 2dup (note-included) then r> (include-file) ;
: include ( i*x "name" -- j*x ) parse-name included ;
: required ( i*x c-addr u -- j*x ) 2dup (included?) if 2drop else included then ;
: require ( i*x "name" -- j*x ) parse-name required ;
