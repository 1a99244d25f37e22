// The information line of the main screen and the size of the file under the cursor.
#pragma once

#include <cstdint>

// Alt-I: whether the information line is shown.
extern bool info_display_on;

void show_file_info();
struct FileSize {
    uint64_t size = 0;
    bool empty = true;
    bool opened = false;
};
FileSize size_of_current_file();

void file_info_reset_state();
