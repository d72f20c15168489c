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
: copy ( c-addr1 u1 c-addr2 u2 -- )
  2swap r/o open-file throw >r w/o create-file throw
  r@ over copy-fid swap close-file throw r> close-file throw
  . ." bytes copied" cr ;

argument argument copy
