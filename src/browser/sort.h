// Sorting a group of the listing by name, by extension, or not at all.
#pragma once

#include "core/settings.h"
#include "model/listing.h"

#include <cstddef>
#include <cstdint>

struct SortKey {
    uint16_t length = 8;
    uint16_t offset = 0;
    bool by_extension = false; // each name compared from the byte after its first dot
    bool off = false;          // the group keeps the order of the directory
};
// The directory group's key: the first 8 bytes; sorting off leaves it as it is.
SortKey directory_sort_key(const SettingsRecord& s);
// The file group's key: that of the current sort mode.
SortKey file_sort_key(const SettingsRecord& s);

// Whether a sort shows the sort message box (hidden after the viewer).
enum class SortMessage : uint8_t { shown, hidden };

// Sorts `count` entries of `listing` from `first` by `key`. The order is that of a stable
// bubble sort with the same comparison, reached in O(n log n).
void sort_group(Listing& listing, std::size_t first, std::size_t count, const SortKey& key,
                SortMessage message);
// Ctrl-X: the next sort mode and its message; the caller rebuilds.
void next_sort_mode();
// At start-up: the message of the stored mode; a mode above 2 becomes 0.
void init_sort_message();
const char* sort_message();
