\ Search-Order words: word lists, the search order, the compilation
\ word list, and finding names across word lists.

\ case: a new word list holds its own definitions
wordlist constant extra
get-current extra set-current : only-there 11 ; set-current
s" only-there" extra search-wordlist . execute .
s" only-there" forth-wordlist search-wordlist . cr
\ > -1 11 0

\ case: the search order decides which definition is found
wordlist constant extra
: name 1 ;
get-current extra set-current : name 2 ; set-current
name . get-order extra swap 1+ set-order name . previous name . cr
\ > 1 2 1

\ case: search-wordlist tells immediate words
wordlist constant extra
get-current extra set-current : plain ; : urgent ; immediate set-current
s" plain" extra search-wordlist nip . s" urgent" extra search-wordlist nip .
s" none" extra search-wordlist . cr
\ > -1 1 0

\ case: names are found without regard to case in any word list
wordlist constant extra
get-current extra set-current : MixedCase 5 ; set-current
s" mixedcase" extra search-wordlist nip . s" MIXEDCASE" extra search-wordlist nip . cr
\ > -1 -1

\ case: get-order and set-order
\ differs-from-gforth: gforth's minimum search order keeps its root word list
wordlist constant a  wordlist constant b
forth-wordlist a b 3 set-order get-order . b = . a = . forth-wordlist = .
only forth get-order . forth-wordlist = .
only forth also get-order . = . cr
\ > 3 -1 -1 -1 1 -1 2 -1

\ case: definitions and get-current
wordlist constant extra
get-order extra swap 1+ set-order definitions
: in-extra 42 ; get-current extra = .
previous definitions get-current forth-wordlist = .
s" in-extra" extra search-wordlist nip . s" in-extra" forth-wordlist search-wordlist . cr
\ > -1 -1 -1 0

\ case: set-order refuses more word lists than the order holds
\ differs-from-gforth: the size of the search order is this system's
s" WORDLISTS" environment? drop constant most
: too-many ( -- ) most 1+ 0 ?do forth-wordlist loop most 1+ set-order ;
: just-enough ( -- ) most 0 ?do forth-wordlist loop most set-order ;
: drop-order ( widn..wid1 n -- ) 0 ?do drop loop ;
get-order dup constant before drop-order
' too-many catch . get-order dup before = . drop-order
' just-enough catch . get-order dup . drop-order only forth cr
\ > -49 -1 0 16
