\ Facility extension words: structures. A structure's name gives
\ its size; a field's name adds the field's offset to an address.

: begin-structure ( "name" -- struct-sys 0 )  create here 0 0 , does> @ ;
: end-structure ( struct-sys +n -- )  swap ! ;
: +field ( n1 n2 "name" -- n3 )  create over , + does> @ + ;
: cfield: ( n1 "name" -- n2 )  1 chars +field ;
: field: ( n1 "name" -- n2 )  aligned 1 cells +field ;
: 2field: ( n1 "name" -- n2 )  aligned 2 cells +field ;
