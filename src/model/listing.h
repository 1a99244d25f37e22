// The listing of one directory scan: its entries, directories first, each naming its place
// in the directory listing it was read from, and how the two groups lie.
#pragma once

#include "dosfs/alias.h"
#include "dosfs/dosfs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// An entry as the directory search gives it: its place in the listing (or dot_entry,
// dot_dot_entry), where its real name, its 8.3 list name and its kind are kept.
struct FileEntry {
    uint32_t listed = 0;
};

struct Listing {
    std::shared_ptr<const DirListing> dir;
    std::vector<FileEntry> entries; // directory group, then file group
    std::size_t total_count = 0;
    std::size_t group_count = 0; // entries of the running pass; after a scan, the files
    std::size_t file_group_start = 0;
    bool scan_failed = false;

    // The list name as the directory search gives it: the name with its dot, then a zero
    // byte when shorter than 12 characters, then blanks up to byte 11.
    const ShortNameSlot& field(const FileEntry& e) const;
    std::string alias(const FileEntry& e) const;
    std::string_view real_name(const FileEntry& e) const;
    uint8_t attributes(const FileEntry& e) const;
};

// Appends the record's entry when it belongs to the pass; false when rejected.
bool append_found_entry(Listing& listing, bool files_pass, const DosFindRecord& record);

struct PassOutcome {
    bool ok = false; // the pass ended normally (no more files, or nothing matched)
    std::shared_ptr<const DirListing> listing;
};
// One pass of the search for `pattern`: the directories, or the ordinary files.
PassOutcome read_pass(Listing& listing, std::string_view pattern, bool files_pass);
// How many of the group's first entries are "." and "..": they stay first in every sort.
std::size_t leading_dot_entries(const Listing& listing);
