include core.fs
\ The Forth sources of the system, in the order in which the kernel compiles them
\ (core.fs first: before it, not even comments are known).
include file.fs
include search.fs
include tools.fs
include locals.fs
include system.fs
include double.fs
include string.fs
include memory.fs
include structures.fs
\ The words that look at STATE, in their last definitions: name>interpret gives for each
\ an xt that runs it in interpretation state.
(interpretation:) s"  (interpretation:) s\"  (interpretation:) c"  (interpretation:) ."
(interpretation:) abort"  (interpretation:) [']  (interpretation:) [char]
(interpretation:) to  (interpretation:) is  (interpretation:) action-of
