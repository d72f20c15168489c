; sieve: the sieve of Eratosthenes over a byte array of SIZE flags, run REPEAT times;
; prints the sum of the prime counts in decimal.
.equ FLAGS 0x20000              ; free memory between the program and the data stack
.equ SIZE 500000
.equ REPEAT 6
        0 lit REPEAT                    ; ( total k )
again:
        >r call sieve + r>
        lit -1 + dup 0= 0branch again
        drop call print_unsigned call newline
        sys exit

; sieve ( -- count ): the number of primes below SIZE.
sieve:
        lit FLAGS                       ; ( a ), every flag set to 1
fill:
        1 swap c! 1 +
        dup lit FLAGS+SIZE u< 0= 0branch fill
        drop
        0 lit 2                         ; ( count i )
scan:
        dup lit FLAGS + c@ 0branch next
        swap 1 + swap                   ; i is prime
        dup dup +                       ; ( count i j ), j from 2i on in steps of i
cross:
        dup lit SIZE u< 0branch crossed
        0 over lit FLAGS + c! drop
        over + jump cross
crossed:
        drop
next:
        1 + dup lit SIZE u< 0= 0branch scan
        drop ret

.include "print.qasm"
