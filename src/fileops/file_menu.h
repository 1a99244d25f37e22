// The File pull-down, deleting, renaming and making directories.
#pragma once

#include <cstdint>

enum class FileMenuChoice : uint8_t { none, copy, move, delete_tagged };

// A neighbour request leaves its position in menu_bar_position.
FileMenuChoice file_menu();
void delete_tagged_files();
void delete_entry_under_cursor();
void rename_entry_under_cursor();
void make_directory();
