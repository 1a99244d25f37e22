// Drives and directories: the X Drive and Dir menus, typed paths, the entry under the
// cursor, and the start directory.
#pragma once

#include "core/menu_position.h"
#include "core/next_step.h"
#include "model/file_ref.h"

#include <cstdint>
#include <string>

enum class EntryKind : uint8_t { directory = 0, file = 1, not_found = 2 };

// Both menus ask for a rebuild when the directory changed.
MenuResult drive_menu();
// The Dir menu's change of directory goes into `file` when it is a directory, else asks.
MenuResult dir_menu(const FileRef& file);
void change_directory(const FileRef& file);
// The DOS path of a directory of the list: ".." the parent, "." the root.
std::string build_cursor_path(const FileRef& file);
EntryKind entry_kind(const FileRef& file);
bool restore_start_directory();
std::string current_directory();
