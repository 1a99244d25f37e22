#include "browser/file_table.h"

#include "app/main_loop.h"
#include "app/settings.h"
#include "app/start_state.h"
#include "browser/file_list.h"
#include "browser/number_format.h"
#include "browser/sort.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstring>

FileTable file_table{};
std::string current_name;

namespace {

uint64_t shown_free_space = 0;
// Consecutive failed scans: a failing start drive must not be rescanned without end.
int failed_scans = 0;

std::string search_pattern() {
    const auto& p = settings.search_pattern;
    std::size_t n = 0;
    while (n < p.size() && p[n] != '\0') ++n;
    return std::string(p.data(), n);
}

// True when the pass ended normally (no more files, or nothing matched).
bool run_pass(bool files_pass) {
    DosFindRecord record;
    DosError e = dos_find_first(search_pattern(), files_pass ? 0 : dos_attr_directory, record);
    while (e == dos_ok) {
        append_found_entry(files_pass, record);
        e = dos_find_next(record);
    }
    return e == dos_no_more_files || e == dos_file_not_found;
}

void scan_failure() {
    beep(tone_error);
    file_table.scan_failed = true;
    ++failed_scans;
    dos_select_drive(start_state.start_drive);
    if (failed_scans == 1) {
        rebuild_requested = true;
    } else if (failed_scans == 2) {
        // The start drive failed too: its root is the last place worth a try.
        dos_change_directory("\\");
        rebuild_requested = true;
    }
}

} // namespace

FileEntry file_entry_from_name(const char* name) {
    FileEntry e;
    e.name.fill(' ');
    std::size_t n = std::strlen(name);
    if (n > 12) n = 12;
    std::memcpy(e.name.data(), name, n);
    if (n < 12) e.name[n] = 0;
    return e;
}

std::string file_entry_name(const FileEntry& e) {
    std::string s;
    for (uint8_t b : e.name) {
        if (b == 0) break;
        s += char(b);
    }
    return s;
}

void blank_name_buffer() { current_name.clear(); }

bool append_found_entry(bool files_pass, const DosFindRecord& record) {
    bool is_directory_entry = record.attributes == dos_attr_directory;
    if (is_directory_entry == files_pass) return false;
    file_table.entries.push_back(file_entry_from_name(record.name.data()));
    ++file_table.total_count;
    ++file_table.group_count;
    file_list.list_not_empty = true;
    return true;
}

void show_free_space() {
    TextCursor saved = text_cursor;
    uint8_t saved_attr = current_attr;
    current_attr = settings.color_highlight;
    put_string_at(1, 65, std::string(14, ' '));
    uint64_t bytes = 0;
    if (dos_free_space(0, bytes) == dos_ok) {
        shown_free_space = bytes;
    } else {
        beep(tone_error);
        beep(tone_error);
    }
    current_attr = settings.color_mark;
    set_cursor(1, 69);
    put_text(split_number_field(shown_free_space, 4));
    current_attr = saved_attr;
    text_cursor = saved;
}

void scan_directory() {
    file_table = FileTable{};
    uint16_t saved_length = settings.sort_key_length;
    uint16_t saved_offset = settings.sort_key_offset;
    settings.sort_key_length = 8;
    settings.sort_key_offset = 0;
    file_list.page_full = false;
    show_free_space();

    bool ok = run_pass(false);
    file_table.file_group_start = file_table.entries.size();
    sort_group(0, file_table.group_count, false);
    settings.sort_key_length = saved_length;
    settings.sort_key_offset = saved_offset;
    if (!ok) {
        scan_failure();
        file_table.group_count = 0;
        return;
    }
    file_table.group_count = 0;
    if (!run_pass(true)) {
        scan_failure();
        return;
    }
    failed_scans = 0;
}

void file_table_reset_state() {
    file_table = FileTable{};
    current_name.clear();
    shown_free_space = 0;
    failed_scans = 0;
}
