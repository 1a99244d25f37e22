// The directory scan: the 8.3 names of the current directory into the listing,
// directories first, and the free space of the drive.
#pragma once

#include "browser/sort.h"
#include "core/next_step.h"
#include "model/list_model.h"

#include <cstddef>
#include <string>
#include <string_view>

// A text as a field of `room` cells shows it: in code page 437, and cut with a mark at
// its end when longer.
std::string text_in_field(std::string_view host_text, std::size_t room);

// Reads the current directory into `list`'s listing, the directory group sorted; the
// caller sorts the file group. A failed scan asks for another rebuild where one is worth
// a try.
NextStep scan_directory(ListModel& list, SortMessage message);
void show_free_space();

// Back to the state at start: no scan made, no free space shown.
void file_table_reset_state();
