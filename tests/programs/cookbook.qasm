; The idioms of the cookbook in docs/programming.md, as they are written there.
;; given present.txt: "x"
;; stdout: "7 42 2 9\n1 0 1 0 1\n3\n5 y n\n5 4 3 2 1 \n1 2 3 4 5 \nhello, world!\nno missing.txt\n"
main:
        lit 10 lit 3 negate + call print_unsigned call space        ; subtract
        lit 6 lit 7 um* drop call print_unsigned call space         ; multiply
        lit 47 lit 5 0 swap um/mod swap call print_unsigned call space call print_unsigned call newline
        lit 4 lit 4 xor 0= 1 and call print_unsigned call space     ; equal
        lit -1 lit 1 u< 1 and call print_unsigned call space        ; compare
        lit -1 lit 1 < 1 and call print_unsigned call space
        lit 1 lit 2 swap < 1 and call print_unsigned call space     ; greater
        0 0= 1 and call print_unsigned call newline
        lit .count @ 1 + lit .count ! drop                          ; a variable
        lit .count @ lit 2 + lit .count ! drop
        lit .count @ call print_unsigned call newline
        lit -5
        dup 0 < 0branch .positive
        negate
.positive:
        call print_unsigned call space
        lit 3 lit 3
        xor 0branch .same
        lit 'n' sys emit jump .then
.same:  lit 'y' sys emit
.then:
        call space lit 3 lit 4
        xor 0branch .same2
        lit 'n' sys emit jump .then2
.same2: lit 'y' sys emit
.then2:
        call newline
        lit 5
.loop:  dup call print_unsigned call space
        lit -1 + dup 0branch .done
        jump .loop
.done:  drop call newline
        1 >r
.up:    r@ call print_unsigned call space
        r> 1 + dup >r lit 6 xor 0branch .up_done
        jump .up
.up_done:
        r> drop call newline
        lit hello lit hello.len call type
        lit name call count call type
        lit '!' sys emit call newline
        lit present lit present.len 0 sys open_file call check_ior drop
        lit missing lit missing.len 0 sys open_file
        0branch .opened
        drop lit no lit no.len call type lit missing lit missing.len call type call newline sys exit
.opened:
        sys exit
.count: .cell 0
        .text hello "hello, "
name:   .counted "world"
        .text present "present.txt"
        .text missing "missing.txt"
        .text no "no "
.include "ior.qasm"
