// The file table: the 8.3 names of the current directory, directories first.
#pragma once

#include "core/next_step.h"
#include "dosfs/alias.h"
#include "dosfs/dosfs.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An entry as the directory search gives it: its place in the table's listing (or
// dot_entry, dot_dot_entry), where its real name, its 8.3 list name fixed for the listing
// and its kind are kept.
struct FileEntry {
    uint32_t listed = 0;
};

struct FileTable {
    std::shared_ptr<const DirListing> listing;
    std::vector<FileEntry> entries; // directory group, then file group
    std::size_t total_count = 0;
    std::size_t group_count = 0;    // entries of the running pass; after a scan, the files
    std::size_t file_group_start = 0;
    bool scan_failed = false;
};

extern FileTable file_table;

// The real name of the list cell under the cursor, or a typed name: the name the viewer,
// printing, inspection and file operations act on (through current_path()).
extern std::string current_name;

// current_name as a field of `room` cells shows it: in code page 437, and cut with a
// mark at its end when longer.
std::string current_name_in_field(std::size_t room);
std::string text_in_field(std::string_view host_text, std::size_t room);

// The list name as the directory search gives it: the name with its dot, then a zero byte
// when shorter than 12 characters, then blanks up to byte 11.
const ShortNameSlot& file_entry_field(const FileEntry& e);
std::string file_entry_name(const FileEntry& e);
std::string_view file_entry_real_name(const FileEntry& e);
uint8_t file_entry_attributes(const FileEntry& e);

void blank_name_buffer();
// A failed scan asks for another rebuild where one is worth a try.
NextStep scan_directory();
// Appends the record's name when it belongs to the pass; false when rejected.
bool append_found_entry(bool files_pass, const DosFindRecord& record);
void show_free_space();

// Back to the state at start: no table read, no scan failed.
void file_table_reset_state();
