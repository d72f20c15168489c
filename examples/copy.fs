\ copy.fs: copy a file. The source and destination names are the
\ first two arguments:
\   quarn-forth examples/copy.fs from.txt to.txt
\ The destination is created, or emptied when it exists. Prints the
\ number of bytes copied.

4096 constant chunk
create buffer chunk allot

: argument ( -- c-addr u )
  next-arg dup 0= abort" usage: copy.fs SOURCE DESTINATION" ;
: copy-fid ( from to -- u )
  0 begin 2 pick buffer chunk rot read-file throw ?dup while
    dup >r buffer swap 3 pick write-file throw r> +
  repeat nip nip ;
\ A file that cannot be opened ends the run with its name.
: cannot ( c-addr u -- )  ." copy.fs: cannot open " type cr abort ;
: open-source ( c-addr u -- fid )
  2dup r/o open-file if drop cannot then nip nip ;
: create-destination ( c-addr u -- fid )
  2dup w/o create-file if drop cannot then nip nip ;
: copy ( c-addr1 u1 c-addr2 u2 -- )
  2swap open-source >r create-destination
  r@ over copy-fid swap close-file throw r> close-file throw
  . ." bytes copied" cr ;

argument argument copy
