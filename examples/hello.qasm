; hello: prints "A" and exits. The whole image is five cells: one packed word
; [ lit lit lit gate zero lit gate ] and its four literals 65, 2, 32, 32.
        lit 'A' sys emit
        sys exit
