// Directory listings: the entries of a directory with their kinds and list names, read in
// one pass of readdir (a stat only where the entry type says link or unknown), packed, and
// kept while the directory stays unchanged.
#pragma once

#include "dosfs/alias.h"
#include "dosfs/dosfs.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class EntryKind : uint8_t { file, directory, system };

// A listing packed for size: the real names end to end in one arena, each ended by a zero
// byte, and per entry the offset of its real name, its 8.3 name in a fixed slot and its
// kind in two bits. Lookups by alias and by real name in another letter case use open-addressed
// indexes of entry numbers, built at the first such lookup.
struct DirListing {
    uint64_t device = 0;
    uint64_t inode = 0;
    int64_t mtime_seconds = 0;
    int64_t mtime_nanoseconds = 0;
    // The directory had last changed well before it was read, so any later change shows
    // as a new mtime; a listing read right after a change is not reused.
    bool reusable = false;
    // The hold the listing was read in (0 for none): within it the listing is reused.
    uint64_t hold = 0;
    std::string names; // readdir order, without "." and ".."
    std::vector<uint32_t> name_starts;
    std::vector<ShortNameSlot> short_names;
    std::vector<uint8_t> kinds;                // two bits an entry, four entries a byte
    mutable std::vector<uint32_t> alias_index; // entry + 1; 0 is a free place
    mutable std::vector<uint32_t> upper_name_index;

    std::size_t size() const { return name_starts.size(); }
    EntryKind kind(std::size_t entry) const {
        return EntryKind((kinds[entry / 4] >> (2 * (entry % 4))) & 3);
    }
    // Zero-ended.
    const char* name_data(std::size_t entry) const { return names.data() + name_starts[entry]; }
    std::string_view name(std::size_t entry) const {
        std::size_t end = entry + 1 < name_starts.size() ? name_starts[entry + 1] : names.size();
        return {name_data(entry), end - name_starts[entry] - 1};
    }
    std::string_view short_name(std::size_t entry) const { return slot_text(short_names[entry]); }
};

constexpr uint32_t no_listed_entry = UINT32_MAX;

// The listing of an open directory (an O_PATH descriptor will do). When the same directory
// (device and inode) was read before and its mtime is unchanged, that listing is reused.
DosError read_listing(int dir_fd, std::shared_ptr<const DirListing>& listing);
// A listing of these names and kinds, packed as a read packs it.
std::shared_ptr<const DirListing> make_listing(std::span<const std::string> names,
                                               std::span<const EntryKind> kinds);
// While a hold lives, a listing read in it is reused for its directory even when it was
// read too soon after a change to be trusted later: one scan sees one state of the
// directory and reads it once.
class ListingHold {
  public:
    ListingHold();
    ~ListingHold();
    ListingHold(const ListingHold&) = delete;
    ListingHold& operator=(const ListingHold&) = delete;
};
// The entry a typed name stands for when it is not a real name as typed: a real name in
// another letter case, else an alias. no_listed_entry when there is none.
uint32_t find_listed(const DirListing& listing, std::string_view typed);
// The entry of exactly this real name.
uint32_t find_exact(const DirListing& listing, std::string_view name);
void clear_listing_cache();
// Back to the state at start: no listing kept, no read counted (no hold may be open).
void listing_reset_state();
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
