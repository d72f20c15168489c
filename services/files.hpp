// Files in the current directory, opened by machine programs and known to them by file id.
#pragma once

#include <cstdio>

inline constexpr unsigned FILE_TABLE_SIZE = 20;

// An empty file slot holds nullptr.
extern std::FILE *file_table[FILE_TABLE_SIZE];

// Closes every open file and empties its slot. False when a close lost data.
bool close_all_files();
