// Drives and directories: the X Drive and Dir menus, typed paths, the entry under the
// cursor, and the start directory.
#pragma once

#include "core/menu_position.h"
#include "core/next_step.h"

#include <cstdint>
#include <string>

enum class EntryKind : uint8_t { directory = 0, file = 1, not_found = 2 };

// Both menus ask for a rebuild when the directory changed.
MenuResult drive_menu();
MenuResult dir_menu();
void change_directory();
std::string build_cursor_path();
EntryKind cursor_entry_kind();
bool restore_start_directory();
std::string current_directory();
