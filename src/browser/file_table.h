// The file table: the 8.3 names of the current directory, directories first.
#pragma once

#include "platform/dosfs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A name as the directory search gives it: the 8.3 name with its dot, then a zero byte
// when shorter than 12 characters, then blanks up to byte 11.
struct FileEntry {
    std::array<uint8_t, 12> name{};
};

struct FileTable {
    std::vector<FileEntry> entries; // directory group, then file group
    std::size_t total_count = 0;
    std::size_t group_count = 0;    // entries of the running pass; after a scan, the files
    std::size_t file_group_start = 0;
    bool scan_failed = false;
};

extern FileTable file_table;

// The name of the list cell under the cursor, read back from the screen, and the name
// the viewer, printing, inspection and file operations act on.
extern std::string current_name;

FileEntry file_entry_from_name(const char* name);
std::string file_entry_name(const FileEntry& e);

void blank_name_buffer();
void scan_directory();
// Appends the record's name when it belongs to the pass; false when rejected.
bool append_found_entry(bool files_pass, const DosFindRecord& record);
void show_free_space();

// Back to the state at start: no table read, no scan failed.
void file_table_reset_state();
