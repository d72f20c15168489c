; The primitives: words that are a few machine operations. Each has a header whose
; inline word holds the operations that a colon definition compiles in place of a
; call; the callable body (for interpreting and execute) is the same operations
; with the return flag. Compile-only words (return stack) have a plain return body.

        .align
n_p0:  .cell 0
        .byte 3, "dup"
        .align
        [ dup ]
        .cell 3
        dup ret

        .align
n_p1:  .cell n_p0
        .byte 4, "drop"
        .align
        [ drop ]
        .cell 4
        drop ret

        .align
n_p2:  .cell n_p1
        .byte 4, "swap"
        .align
        [ swap ]
        .cell 4
        swap ret

        .align
n_p3:  .cell n_p2
        .byte 4, "over"
        .align
        [ over ]
        .cell 4
        over ret

        .align
n_p4:  .cell n_p3
        .byte 3, "rot"
        .align
        [ rot ]
        .cell 3
        rot ret

        .align
n_p5:  .cell n_p4
        .byte 4, "-rot"
        .align
        [ rot rot ]
        .cell 4
        rot rot ret

        .align
n_p6:  .cell n_p5
        .byte 3, "nip"
        .align
        [ swap drop ]
        .cell 3
        swap drop ret

        .align
n_p7:  .cell n_p6
        .byte 4, "tuck"
        .align
        [ swap over ]
        .cell 4
        swap over ret

        .align
n_p8:  .cell n_p7
        .byte 4, "2dup"
        .align
        [ over over ]
        .cell 4
        over over ret

        .align
n_p9:  .cell n_p8
        .byte 5, "2drop"
        .align
        [ drop drop ]
        .cell 5
        drop drop ret

        .align
n_p10:  .cell n_p9
        .byte 5, "2swap"
        .align
        [ rot >r rot r> ]
        .cell 5
        rot >r rot r> ret

        .align
n_p11:  .cell n_p10
        .byte 1, "+"
        .align
        [ + ]
        .cell 1
        + ret

        .align
n_p12:  .cell n_p11
        .byte 1, "-"
        .align
        [ negate + ]
        .cell 1
        negate + ret

        .align
n_p13:  .cell n_p12
        .byte 1, "*"
        .align
        [ um* drop ]
        .cell 1
        um* drop ret

        .align
n_p14:  .cell n_p13
        .byte 3, "and"
        .align
        [ and ]
        .cell 3
        and ret

        .align
n_p15:  .cell n_p14
        .byte 2, "or"
        .align
        [ or ]
        .cell 2
        or ret

        .align
n_p16:  .cell n_p15
        .byte 3, "xor"
        .align
        [ xor ]
        .cell 3
        xor ret

        .align
n_p17:  .cell n_p16
        .byte 6, "invert"
        .align
        [ 0 0= xor ]
        .cell 6
        0 0= xor ret

        .align
n_p18:  .cell n_p17
        .byte 6, "negate"
        .align
        [ negate ]
        .cell 6
        negate ret

        .align
n_p19:  .cell n_p18
        .byte 1, "="
        .align
        [ xor 0= ]
        .cell 1
        xor 0= ret

        .align
n_p20:  .cell n_p19
        .byte 2, "<>"
        .align
        [ xor 0= 0= ]
        .cell 2
        xor 0= 0= ret

        .align
n_p21:  .cell n_p20
        .byte 1, "<"
        .align
        [ < ]
        .cell 1
        < ret

        .align
n_p22:  .cell n_p21
        .byte 1, ">"
        .align
        [ swap < ]
        .cell 1
        swap < ret

        .align
n_p23:  .cell n_p22
        .byte 2, "u<"
        .align
        [ u< ]
        .cell 2
        u< ret

        .align
n_p24:  .cell n_p23
        .byte 2, "u>"
        .align
        [ swap u< ]
        .cell 2
        swap u< ret

        .align
n_p25:  .cell n_p24
        .byte 2, "0="
        .align
        [ 0= ]
        .cell 2
        0= ret

        .align
n_p26:  .cell n_p25
        .byte 3, "0<>"
        .align
        [ 0= 0= ]
        .cell 3
        0= 0= ret

        .align
n_p27:  .cell n_p26
        .byte 2, "0<"
        .align
        [ 0 < ]
        .cell 2
        0 < ret

        .align
n_p28:  .cell n_p27
        .byte 2, "0>"
        .align
        [ 0 swap < ]
        .cell 2
        0 swap < ret

        .align
n_p29:  .cell n_p28
        .byte 2, "1+"
        .align
        [ 1 + ]
        .cell 2
        1 + ret

        .align
n_p30:  .cell n_p29
        .byte 2, "1-"
        .align
        [ 1 negate + ]
        .cell 2
        1 negate + ret

        .align
n_p31:  .cell n_p30
        .byte 2, "2*"
        .align
        [ dup + ]
        .cell 2
        dup + ret

        .align
n_p32:  .cell n_p31
        .byte 5, "cells"
        .align
        [ cell um* drop ]
        .cell 5
        cell um* drop ret

        .align
n_p33:  .cell n_p32
        .byte 5, "cell+"
        .align
        [ cell + ]
        .cell 5
        cell + ret

        .align
n_p34:  .cell n_p33
        .byte 5, "chars"
        .align
        [  ]
        .cell 5
        [ ret ]

        .align
n_p35:  .cell n_p34
        .byte 5, "char+"
        .align
        [ 1 + ]
        .cell 5
        1 + ret

        .align
n_p36:  .cell n_p35
        .byte 1, "@"
        .align
        [ @ ]
        .cell 1
        @ ret

        .align
n_p37:  .cell n_p36
        .byte 1, "!"
        .align
        [ ! drop ]
        .cell 1
        ! drop ret

        .align
n_p38:  .cell n_p37
        .byte 2, "c@"
        .align
        [ c@ ]
        .cell 2
        c@ ret

        .align
n_p39:  .cell n_p38
        .byte 2, "c!"
        .align
        [ c! drop ]
        .cell 2
        c! drop ret

        .align
n_p40:  .cell n_p39
        .byte 2, "+!"
        .align
        [ swap over @ + swap ! drop ]
        .cell 2
        swap over @ + swap ! drop ret

        .align
n_p41:  .cell n_p40
        .byte 2, "2@"
        .align
        [ dup cell + @ swap @ ]
        .cell 2
        dup cell + @ swap @ ret

        .align
n_p42:  .cell n_p41
        .byte 2, "2!"
        .align
        [ swap over ! drop cell + ! drop ]
        .cell 2
        swap over ! drop cell + ! drop ret

        .align
n_p43:  .cell n_p42
        .byte 5, "count"
        .align
        [ dup 1 + swap c@ ]
        .cell 5
        dup 1 + swap c@ ret

        .align
n_p44:  .cell n_p43
        .byte 3, "um*"
        .align
        [ um* ]
        .cell 3
        um* ret

        .align
n_p45:  .cell n_p44
        .byte 6, "um/mod"
        .align
        [ um/mod ]
        .cell 6
        um/mod ret

        .align
n_p46:  .cell n_p45
        .byte 6, "lshift"
        .align
        [ lshift ]
        .cell 6
        lshift ret

        .align
n_p47:  .cell n_p46
        .byte 6, "rshift"
        .align
        [ rshift ]
        .cell 6
        rshift ret

        .align
n_p48:  .cell n_p47
        .byte 2, "+c"
        .align
        [ +c ]
        .cell 2
        +c ret

        .align
n_p49:  .cell n_p48
        .byte 4, "true"
        .align
        [ 0 0= ]
        .cell 4
        0 0= ret

        .align
n_p50:  .cell n_p49
        .byte 5, "false"
        .align
        [ 0 ]
        .cell 5
        0 ret

        .align
n_p51:  .cell n_p50
        .byte 3, "sp@"
        .align
        [ 0 gate ]
        .cell 3
        0 gate ret

        .align
n_p52:  .cell n_p51
        .byte 3, "sp!"
        .align
        [ 1 gate ]
        .cell 3
        1 gate ret

        .align
n_p53:  .cell n_p52
        .byte 2, ">r"
        .align
        [ >r ]
        .cell 2 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p54:  .cell n_p53
        .byte 2, "r>"
        .align
        [ r> ]
        .cell 2 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p55:  .cell n_p54
        .byte 2, "r@"
        .align
        [ r@ ]
        .cell 2 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p56:  .cell n_p55
        .byte 3, "2>r"
        .align
        [ swap >r >r ]
        .cell 3 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p57:  .cell n_p56
        .byte 3, "2r>"
        .align
        [ r> r> swap ]
        .cell 3 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p58:  .cell n_p57
        .byte 3, "2r@"
        .align
        [ r> r> over over >r >r swap ]
        .cell 3 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p59:  .cell n_p58
        .byte 1, "i"
        .align
        [ r@ ]
        .cell 1 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p60:  .cell n_p59
        .byte 1, "j"
        .align
        [ r> r> r@ rot rot >r >r ]
        .cell 1 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p61:  .cell n_p60
        .byte 6, "unloop"
        .align
        [ r> r> drop drop ]
        .cell 6 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p62:  .cell n_p61
        .byte 3, "rp@"
        .align
        [ 1 1 + gate ]
        .cell 3 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p63:  .cell n_p62
        .byte 3, "rp!"
        .align
        [ 1 1 + 1 + gate ]
        .cell 3 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p64:  .cell n_p63
        .byte 6, "(loop)"
        .align
        [ r> 1 + r@ over xor swap >r 0= ]
        .cell 6 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p65:  .cell n_p64
        .byte 9, "(syscall)"
        .align
        [ cell dup + dup + gate ]
        .cell 9
        cell dup + dup + gate ret

        .align
n_p66:  .cell n_p65
        .byte 9, "(+loop-a)"
        .align
        [ r> over + dup r@ negate + rot swap over u< swap ]
        .cell 9 | F_COMPILE_ONLY
        [ ret ]

        .align
n_p67:  .cell n_p66
        .byte 9, "(+loop-b)"
        .align
        [ 0 < xor swap >r ]
        .cell 9 | F_COMPILE_ONLY
        [ ret ]

.equ LAST_PRIMITIVE n_p67
