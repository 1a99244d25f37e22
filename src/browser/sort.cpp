#include "browser/sort.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>
#include <array>
#include <vector>

bool suppress_sort_message = false;

namespace {

constexpr const char* mode_messages[3] = {"Alpha sort on", "Extension sort on", "Sorting off "};

struct SortKey {
    uint16_t length;
    uint16_t offset;
    bool by_extension;
};

// The position after the first dot, or 9 when the name has none.
std::size_t extension_offset(const FileEntry& e) {
    for (std::size_t k = 0; k < e.name.size(); ++k)
        if (e.name[k] == '.') return k + 1;
    return 9;
}

void show_message_box(const char* message) {
    ScopedDrawingState saved;
    set_window(1, 29, 3, 51);
    current_attr = settings.color_normal;
    clear_window();
    draw_frame();
    put_string_at(2, 31, message);
}

// The compared bytes of an entry packed big-endian, so that comparing the numbers compares
// the bytes as unsigned values; bytes past the key or the name count as equal.
struct PackedKey {
    uint64_t high = 0;
    uint32_t low = 0;
    uint32_t position = 0;
};

PackedKey pack_key(const FileEntry& e, const SortKey& key, uint32_t position) {
    std::size_t offset = key.by_extension ? extension_offset(e) : key.offset;
    std::array<uint8_t, 12> bytes{};
    for (std::size_t i = 0; i < key.length && i < bytes.size() && offset + i < e.name.size(); ++i)
        bytes[i] = e.name[offset + i];
    PackedKey k;
    for (int i = 0; i < 8; ++i) k.high = (k.high << 8) | bytes[i];
    for (int i = 8; i < 12; ++i) k.low = (k.low << 8) | bytes[i];
    k.position = position;
    return k;
}

} // namespace

const char* sort_message() { return mode_messages[settings.sort_message_ref % 3]; }

void sort_group(std::size_t first, std::size_t count, bool file_group) {
    if (!suppress_sort_message) show_message_box(sort_message());
    if (settings.sort_mode == 2 || count < 2) return;
    SortKey key{settings.sort_key_length, settings.sort_key_offset, file_group && settings.sort_mode == 1};
    std::vector<PackedKey> keys(count);
    for (std::size_t i = 0; i < count; ++i) keys[i] = pack_key(file_table.entries[first + i], key, uint32_t(i));
    // Equal keys keep their order, as the bubble sort over the same comparison leaves them.
    std::stable_sort(keys.begin(), keys.end(), [](const PackedKey& a, const PackedKey& b) {
        return a.high != b.high ? a.high < b.high : a.low < b.low;
    });
    std::vector<FileEntry> sorted(count);
    for (std::size_t i = 0; i < count; ++i) sorted[i] = file_table.entries[first + keys[i].position];
    std::copy(sorted.begin(), sorted.end(), file_table.entries.begin() + std::ptrdiff_t(first));
}

void next_sort_mode() {
    uint8_t mode = uint8_t(settings.sort_mode + 1);
    if (mode > 2) mode = 0;
    settings.sort_mode = mode;
    if (mode == 0) {
        settings.sort_key_length = 12;
        settings.sort_key_offset = 0;
    } else if (mode == 1) {
        settings.sort_key_length = 3;
        settings.sort_key_offset = 10;
    }
    settings.sort_message_ref = mode;
    show_message_box(sort_message());
    // A short notice: the sort and the redraw that follow take no visible time.
    delay_hundredths(notice_hundredths);
}

void init_sort_message() {
    if (settings.sort_mode > 2) settings.sort_mode = 0;
    settings.sort_message_ref = settings.sort_mode;
}

void sort_reset_state() {
    suppress_sort_message = false;
}
