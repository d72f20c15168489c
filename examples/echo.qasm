; echo: copies standard input to standard output until the end of input.
next:
        sys key                 ; ( char ), -1 at the end of input
        dup lit -1 xor          ; ( char flag ), the flag zero at the end
        0branch done
        sys emit
        jump next
done:
        drop sys exit
