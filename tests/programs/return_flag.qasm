; A routine whose last word carries the return flag with a literal after it, one that
; ends in a plain return word after a call, and one that returns after an add.
;; stdout: "AAB"
        call letter_a sys emit
        call again_a sys emit
        call letter_b sys emit
        sys exit
letter_a: lit 'A' ret                   ; [ lit ret ] and the literal
again_a:  call letter_a ret             ; a call word and a plain return word
letter_b: call letter_a 1 + ret         ; [ one + ret ]
