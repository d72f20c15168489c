; Twelve operations and a 0= in slot 13 make one word; a drop after them starts a new one.
;; stdout: "ok"
        0 0 0 0 0 0 0 0 0 0 0 0 0=          ; one word: twelve zeros, then 0= turns the top into true
        0branch wrong                       ; true is not zero: no branch
        drop drop drop drop drop drop drop drop drop drop drop
        lit 'o' sys emit lit 'k' sys emit sys exit
wrong:  lit '?' sys emit sys exit
