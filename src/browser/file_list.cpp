#include "browser/file_list.h"

#include "app/settings.h"
#include "app/start_state.h"
#include "browser/file_table.h"
#include "browser/number_format.h"
#include "platform/dosfs.h"
#include "platform/video.h"
#include "setup/box_chars.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>

FileListState file_list{};
std::array<uint8_t, list_cells> copies_table{};

namespace {

constexpr int cell_width = 13;
constexpr int marker_offset = 12;

bool cursor_at(const TextCursor& c) { return text_cursor.row == c.row && text_cursor.col == c.col; }

Cell& cell_at_cursor(int offset = 0) { return video_cell(text_cursor.row, text_cursor.col + offset); }

uint16_t packed_today() {
    const DosDate& d = start_state.today;
    return uint16_t(((d.year - 1980) << 9) | (d.month << 5) | d.day);
}

void paint_name(uint8_t attr) {
    for (int i = 0; i < marker_offset; ++i) cell_at_cursor(i).attr = attr;
}

void set_marker(uint8_t marker, uint8_t attr) {
    Cell& c = cell_at_cursor(marker_offset);
    c.ch = marker;
    c.attr = attr;
}

bool file_dated_today(const std::string& name) {
    DosHandle h = dos_no_handle;
    if (dos_open(name, DosAccess::read, h) != dos_ok) return false;
    DosFile file(h);
    uint16_t time = 0, date = 0;
    return dos_get_file_time(h, time, date) == dos_ok && date == packed_today();
}

void repaint_by_marker() { paint_cell(settings.color_normal); }

void bar_on_cursor() { paint_cell(settings.color_cursor); }

} // namespace

uint8_t marker_colour(uint8_t marker) {
    switch (marker) {
    case marker_file: return settings.color_normal;
    case marker_directory: return settings.color_highlight;
    case marker_today: return settings.color_today;
    case marker_tagged:
    case marker_tagged_today: return settings.color_mark;
    case marker_deleted: return deleted_entry_attr;
    default: return 0;
    }
}

bool cell_is_empty() { return text_cursor.row > list_last_row || cell_at_cursor().ch <= 0x20; }

uint8_t cell_marker() { return cell_at_cursor(marker_offset).ch; }

void set_cell_marker(uint8_t marker) { cell_at_cursor(marker_offset).ch = marker; }

int cell_index() {
    int column_number = text_cursor.col <= 1 ? 0 : (text_cursor.col + 1) / cell_width;
    return (text_cursor.row - list_first_row) * list_columns + column_number;
}

void draw_entry() {
    const FileEntry& entry = file_table.entries[file_list.next_entry];
    uint8_t saved_attr = current_attr;
    current_attr = settings.color_normal;
    sync_output_position();
    for (uint8_t b : entry.name) put_char(b <= 0x20 ? 0 : b);
    current_name = file_entry_name(entry);
    set_marker(marker_file, settings.color_normal);
    ++file_list.next_entry;
    ++file_list.next_entry_number;
    file_list.list_not_empty = true;
    file_list.last_drawn_cell = text_cursor;

    uint8_t attr = settings.color_normal;
    uint8_t attributes = 0;
    bool found = dos_get_attributes(current_name, attributes) == dos_ok;
    if (found && attributes == dos_attr_directory) {
        set_marker(marker_directory, settings.color_highlight);
        attr = settings.color_highlight;
    } else if (found && !(attributes & dos_attr_directory) && file_dated_today(current_name)) {
        set_marker(marker_today, settings.color_today);
        attr = settings.color_today;
    }
    paint_name(attr);
    current_attr = saved_attr;
}

void next_cell_down() {
    if (text_cursor.row + 1 <= list_last_row) {
        ++text_cursor.row;
        return;
    }
    if (text_cursor.col + cell_width >= 75) {
        file_list.page_full = true;
        return;
    }
    text_cursor.row = list_first_row;
    text_cursor.col = uint8_t(text_cursor.col + cell_width);
}

void continue_page() {
    set_cursor(list_first_row, 1);
    while (file_list.next_entry_number <= file_table.total_count) {
        draw_entry();
        next_cell_down();
        if (file_list.page_full) break;
        blank_name_buffer();
    }
    remove_sort_message_box();
    flush_keys();
}

void draw_page() {
    file_list.page_full = false;
    file_list.first_page_shown = true;
    file_list.next_entry = 0;
    file_list.next_entry_number = 1;
    file_list.last_drawn_cell = {list_first_row, 1};
    continue_page();
}

void remove_sort_message_box() {
    uint8_t saved_attr = current_attr;
    clear_area(1, 29, 3, 51, settings.color_normal);
    current_attr = saved_attr;
}

void paint_cell(uint8_t attr) {
    if (text_cursor.row >= 24 || text_cursor.row < list_first_row) return;
    if (text_cursor.row == 23 && text_cursor.col > 69) return;
    uint8_t marker = cell_marker();
    uint8_t colour = attr;
    if (attr != settings.color_cursor) {
        uint8_t by_marker = marker_colour(marker);
        bool known = marker == marker_file || marker == marker_directory || marker == marker_today ||
                     marker == marker_tagged || marker == marker_tagged_today || marker == marker_deleted;
        if (known) colour = by_marker;
    }
    for (int i = 0; i < cell_width; ++i) cell_at_cursor(i).attr = colour;
    file_list.cursor_on_tagged = marker == marker_tagged || marker == marker_tagged_today;
}

std::string read_cell_name() {
    std::string name;
    for (int i = 0; i < marker_offset; ++i) {
        uint8_t ch = video_cell(text_cursor.row, text_cursor.col + i).ch;
        if (ch <= 0x20) break;
        name += char(ch);
    }
    return name;
}

void read_cell_name_into_current() { current_name = read_cell_name(); }

void move_down() {
    repaint_by_marker();
    TextCursor old = text_cursor;
    file_list.end_reached = false;
    if (text_cursor.row == list_last_row) {
        if (text_cursor.col >= 60) {
            file_list.end_reached = true;
        } else {
            text_cursor.row = list_first_row;
            move_right();
            return;
        }
    } else {
        ++text_cursor.row;
        if (cell_is_empty()) {
            text_cursor = old;
            file_list.end_reached = true;
        }
    }
    bar_on_cursor();
}

void move_right() {
    repaint_by_marker();
    file_list.end_reached = false;
    if (text_cursor.col >= 66) {
        text_cursor.col = 1;
        ++text_cursor.row;
    } else {
        text_cursor.col = uint8_t(text_cursor.col + cell_width);
    }
    if (text_cursor.row > list_last_row) {
        set_cursor(list_last_row, 66);
        file_list.end_reached = true;
        bar_on_cursor();
        return;
    }
    if (cell_is_empty()) {
        text_cursor.col = 1;
        move_down();
        return;
    }
    bar_on_cursor();
}

void move_left() {
    repaint_by_marker();
    file_list.end_reached = false;
    do {
        if (text_cursor.col > 1) {
            text_cursor.col = uint8_t(text_cursor.col - cell_width);
        } else if (text_cursor.row > list_first_row) {
            text_cursor.col = 66;
            --text_cursor.row;
        } else {
            file_list.end_reached = true;
            break;
        }
    } while (text_cursor.col != 1 && cell_is_empty());
    bar_on_cursor();
}

void move_up() {
    repaint_by_marker();
    file_list.end_reached = false;
    if (text_cursor.row > list_first_row) {
        --text_cursor.row;
    } else if (text_cursor.col > 1) {
        text_cursor.row = list_last_row;
        move_left();
        return;
    } else {
        file_list.end_reached = true;
    }
    bar_on_cursor();
}

void move_home() {
    repaint_by_marker();
    set_cursor(list_first_row, 1);
    bar_on_cursor();
}

void move_end() {
    repaint_by_marker();
    text_cursor = file_list.list_not_empty ? file_list.last_drawn_cell : TextCursor{list_first_row, 1};
    bar_on_cursor();
}

void next_page() {
    if (file_list.next_entry_number < 113) return;
    set_window(1, 0, 23, 79);
    current_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    draw_title_line();
    file_list.page_full = false;
    file_list.first_page_shown = false;
    if (file_list.next_entry_number > file_table.total_count) {
        file_list.next_entry = 0;
        file_list.next_entry_number = 1;
        file_list.first_page_shown = true;
    }
    continue_page();
    show_page_down_marker();
    set_cursor(list_first_row, 1);
}

bool toggle_tag() {
    if (cell_is_empty()) return false;
    uint8_t marker = cell_marker();
    if (marker == marker_directory || marker == marker_deleted) return false;
    uint8_t next = marker_tagged;
    if (marker == marker_tagged) {
        next = marker_file;
    } else if (marker == marker_today) {
        next = marker_tagged_today;
    } else if (marker == marker_tagged_today) {
        next = marker_today;
    }
    cell_at_cursor(marker_offset).ch = next;
    copies_table[std::size_t(std::clamp(cell_index(), 0, list_cells - 1))] = 1;
    return next == marker_tagged || next == marker_tagged_today;
}

void toggle_all_tags() {
    TextCursor remembered = text_cursor;
    repaint_by_marker();
    set_cursor(list_first_row, 1);
    toggle_tag();
    for (int i = 0; i < list_cells; ++i) {
        if (cursor_at(file_list.last_drawn_cell) || !file_list.list_not_empty) break;
        TextCursor before = text_cursor;
        move_down();
        if (cursor_at(before)) break;
        toggle_tag();
    }
    repaint_by_marker();
    text_cursor = remembered;
    bar_on_cursor();
}

bool next_tagged_cell() {
    file_list.tagged_search_found_none = false;
    file_list.untagged_passed = false;
    for (;;) {
        uint8_t marker = cell_marker();
        if (!cell_is_empty() && (marker == marker_tagged || marker == marker_tagged_today)) {
            read_cell_name_into_current();
            return true;
        }
        repaint_by_marker();
        file_list.untagged_passed = true;
        if (cursor_at(file_list.last_drawn_cell) || cell_is_empty()) break;
        TextCursor before = text_cursor;
        move_down();
        if (cursor_at(before) || cell_is_empty()) break;
    }
    file_list.tagged_search_found_none = true;
    return false;
}

void reset_list_colours() {
    TextCursor saved = text_cursor;
    for (int row = list_first_row; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col) video_cell(row, col).attr = settings.color_normal;
    for (uint8_t col : list_cell_columns) {
        for (int row = list_first_row; row <= list_last_row; ++row) {
            set_cursor(uint8_t(row), col);
            if (!cell_is_empty()) repaint_by_marker();
        }
    }
    text_cursor = saved;
}

void file_list_reset_state() {
    file_list = FileListState{};
    copies_table.fill(0);
}
