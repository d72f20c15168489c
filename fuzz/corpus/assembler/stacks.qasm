; stacks moved to both ends of memory, then system calls there
        lit 8 sp! lit 0x100000 rp! dup drop >r r> 
        lit 0xFFFF8 sp! lit 20 lit 18 lit 19 sys page
        lit 0xFFFFFFFFFFF00010 sp! sys timer_start sys timer_report
        sys exit
