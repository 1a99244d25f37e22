#include "browser/sort.h"

#include "app/settings.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "ui/screen.h"

#include <algorithm>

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

// Compares the key bytes as unsigned values; bytes past the 12 of a name do not count.
bool key_less(const FileEntry& a, const FileEntry& b, const SortKey& key) {
    std::size_t oa = key.by_extension ? extension_offset(a) : key.offset;
    std::size_t ob = key.by_extension ? extension_offset(b) : key.offset;
    for (std::size_t i = 0; i < key.length; ++i) {
        if (oa + i >= a.name.size() || ob + i >= b.name.size()) return false;
        uint8_t x = a.name[oa + i];
        uint8_t y = b.name[ob + i];
        if (x != y) return x < y;
    }
    return false;
}

void show_message_box(const char* message) {
    TextCursor saved = text_cursor;
    WindowRect saved_window = window_rect;
    uint8_t saved_attr = current_attr;
    set_window(1, 29, 3, 51);
    current_attr = settings.color_normal;
    clear_window();
    draw_frame();
    put_string_at(2, 31, message);
    window_rect = saved_window;
    current_attr = saved_attr;
    text_cursor = saved;
}

} // namespace

const char* sort_message() { return mode_messages[settings.sort_message_ref % 3]; }

void sort_group(std::size_t first, std::size_t count, bool file_group) {
    if (!suppress_sort_message) show_message_box(sort_message());
    if (settings.sort_mode == 2 || count < 2) return;
    SortKey key{settings.sort_key_length, settings.sort_key_offset, file_group && settings.sort_mode == 1};
    auto begin = file_table.entries.begin() + std::ptrdiff_t(first);
    std::stable_sort(begin, begin + std::ptrdiff_t(count),
                     [&key](const FileEntry& a, const FileEntry& b) { return key_less(a, b, key); });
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
}

void init_sort_message() {
    if (settings.sort_mode > 2) settings.sort_mode = 0;
    settings.sort_message_ref = settings.sort_mode;
}
