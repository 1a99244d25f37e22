// Sorting a group of the file table by name, by extension, or not at all.
#pragma once

#include <cstddef>

// While set, sorting does not show the sort message box (after the viewer).
extern bool suppress_sort_message;

// Sorts `count` entries from `first`: the directory group with the fixed 8-byte key, the
// file group with the key of the current sort mode. The order is that of a stable bubble
// sort with the same comparison, reached in O(n log n).
void sort_group(std::size_t first, std::size_t count, bool file_group);
// Ctrl-X: the next sort mode and its message; the caller rebuilds.
void next_sort_mode();
// At start-up: the message of the stored mode; a mode above 2 becomes 0.
void init_sort_message();
const char* sort_message();

void sort_reset_state();
