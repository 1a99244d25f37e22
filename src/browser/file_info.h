// The information line of the main screen and the size of a file.
#pragma once

#include "model/file_ref.h"

#include <cstdint>

// The name, size, date and time of the file under the cursor, or that it is a directory.
void show_file_info(const FileRef& file);
struct FileSize {
    uint64_t size = 0;
    bool empty = true;
    bool opened = false;
};
FileSize size_of_file(const FileRef& file);
