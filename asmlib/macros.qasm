; macros: shorthands for the library's routines. A macro must be defined before its first
; use, and this file places no code, so include it at the top of a program.
;
;   print_text NAME ( -- )      writes the text placed by ".text NAME ...", with type
;                               from print.qasm

.macro print_text name
        lit name lit name.len call type
.endm
