// The main screen's command loop: commands tell it by their result what comes next.
#pragma once

#include "core/menu_position.h"
#include "model/list_model.h"

#include <cstdint>
#include <string_view>

// Returns when the user confirmed quitting. The first list has the cursor on the entry
// `start_file` when it holds it.
void main_loop(std::string_view start_file = {});
// The command that opens the menu a neighbour request names, asked from the menu of
// command `from`; the File / X Drive boundary opens the one that did not ask.
uint8_t menu_command_of(MenuPosition neighbour, uint8_t from);
// Opens the output, runs the print job driver and its framing on the files of `list`, and
// redraws; Ctrl-P asks for a page range for each file.
void start_print_job(ListModel& list, bool ask_page_range);
// The DISK FULL box after a copy or move that ran out of space.
void show_disk_full_box();
