; Explicit words: an empty slot between two operations, and a literal cell placed by hand.
;; stdout: "C"
        [ lit nop lit + ]
        .cell 'A', 2
        sys emit sys exit
