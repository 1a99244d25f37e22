// Directory listings: the entries of a directory with their kinds and list names, read in
// one pass of readdir (a stat only where the entry type says link or unknown) and kept
// while the directory stays unchanged.
#pragma once

#include "platform/dosfs.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

enum class EntryKind : uint8_t { file, directory, system };

struct ListedEntry {
    std::string name;       // the real name
    std::string short_name; // the 8.3 name a list shows: the name itself or its alias
    EntryKind kind = EntryKind::file;
};

struct DirListing {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtime_seconds = 0;
    int64_t mtime_nanoseconds = 0;
    // The directory had last changed well before it was read, so any later change shows
    // as a new mtime; a listing read right after a change is not reused.
    bool reusable = false;
    std::vector<ListedEntry> entries; // readdir order, without "." and ".."
    // The aliases (into the entries' short names) to the index of their entry.
    std::unordered_map<std::string_view, uint32_t> by_alias;
    // Upper-case real names (the first in byte order where several differ only in case) to
    // the index of their entry; built when a name is first typed in another letter case.
    mutable std::unordered_map<std::string, uint32_t> by_upper_name;
    mutable bool upper_names_indexed = false;
};

// The listing of an open directory (an O_PATH descriptor will do). When the same directory
// (device and inode) was read before and its mtime is unchanged, that listing is reused.
DosError read_listing(int dir_fd, std::shared_ptr<const DirListing>& listing);
// The entry a typed name stands for when it is not a real name as typed: a real name in
// another letter case, else an alias. Null when there is none.
const ListedEntry* find_listed(const DirListing& listing, std::string_view typed);
// The entry of exactly this real name.
const ListedEntry* find_exact(const DirListing& listing, std::string_view name);
void clear_listing_cache();
// The number of directory reads so far, for tests that a listing is reused.
uint64_t listing_read_count();

// The kind a file mode (st_mode) gives: devices, sockets and FIFOs are system entries.
EntryKind kind_of_mode(unsigned mode);
// Directory, system and hidden (a name with a leading dot) bits of an entry.
uint8_t attributes_of_kind(EntryKind kind, std::string_view name);

// What a stat of one entry tells, links followed; a dangling link or a link loop is an
// ordinary file.
struct EntryFacts {
    uint8_t attributes = 0; // with read-only for a file the user cannot write
    uint64_t size = 0;      // of a regular file, else 0
    int64_t mtime = 0;      // seconds since 1970
};
// The facts of the entry "name" of a directory; shown_name decides the hidden bit.
DosError read_entry_facts(int dir_fd, const std::string& name, std::string_view shown_name,
                          EntryFacts& facts);
