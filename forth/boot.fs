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
