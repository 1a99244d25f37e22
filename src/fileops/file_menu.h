// The File pull-down, deleting, renaming and making directories.
#pragma once

#include "core/menu_position.h"
#include "core/next_step.h"
#include "model/list_model.h"

#include <cstdint>

enum class FileMenuChoice : uint8_t { none, copy, move, delete_tagged };

// The item is a FileMenuChoice.
MenuResult file_menu();
// Each asks for a rebuild when it changed the directory.
NextStep delete_tagged_files(ListModel& list);
// Alt-D: the entry under the cursor, after a question; it then shows as deleted.
void delete_entry_under_cursor(ListModel& list);
NextStep rename_entry_under_cursor(const FileRef& file);
NextStep make_directory();
