; names at the end of memory, lengths at the limits, a file written and read back
        lit 0x7461696C lit 0xFFFF8 ! drop              ; "tail" in the last four bytes
        lit 0xFFFFC lit 4 lit 3 sys open_file drop lit fid ! drop
        lit 0xFFFF0 lit 0x100000 lit fid @ sys write_file drop
        lit 0xFFFFF lit 0xFFFFF lit fid @ sys write_line drop
        lit 0 0 lit fid @ sys reposition_file drop
        lit 0xFFFFE lit -1 lit fid @ sys read_line drop drop drop
        lit fid @ sys file_size drop drop drop
        lit fid @ sys file_position drop drop drop
        lit 0xFFFFC lit 257 sys shell drop
        lit fid @ sys close_file drop
        lit 0xFFFFC lit 4 sys delete_file drop
        lit 21 sys close_file drop lit -1 sys file_size drop drop drop
        sys exit
fid:    .cell 0
