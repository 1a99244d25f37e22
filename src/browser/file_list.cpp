#include "browser/file_list.h"

#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/video.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>

FileListState file_list{};
FileListPage list_page{};
std::array<uint8_t, list_cells> copies_table{};

namespace {

constexpr int cell_width = 13;
constexpr int marker_offset = 12;

bool cursor_at(const TextCursor& c) { return text_cursor.row == c.row && text_cursor.col == c.col; }

// The name current_name held when it was last taken from the list.
std::string list_taken_name;

int slot_of(TextCursor position) {
    if (position.row < list_first_row || position.row > list_last_row) return -1;
    for (int column = 0; column < list_columns; ++column) {
        if (list_cell_columns[std::size_t(column)] == position.col)
            return column * list_rows + (position.row - list_first_row);
    }
    return -1;
}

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

bool file_dated_today(const DosDirectoryDates& dates, const std::string& real_name) {
    uint16_t date = 0;
    return dates.date_of(real_name, date) && date == packed_today();
}

void repaint_by_marker() { paint_cell(settings.color_normal); }

void draw_marker_of(const ListCell& cell) {
    Cell& c = cell_at_cursor(marker_offset);
    c.ch = cell_marker_of(cell);
}

ListCell* cursor_cell() { return list_cell_at(text_cursor); }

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

uint8_t cell_marker_of(const ListCell& cell) {
    if (cell.deleted) return marker_deleted;
    if (cell.directory) return marker_directory;
    if (cell.tagged) return cell.today ? marker_tagged_today : marker_tagged;
    return cell.today ? marker_today : marker_file;
}

ListCell* list_cell_at(TextCursor position) {
    int slot = slot_of(position);
    if (slot < 0 || std::size_t(slot) >= list_page.count) return nullptr;
    return &list_page.cells[std::size_t(slot)];
}

std::string current_path() {
    if (!current_name.empty() && current_name == list_taken_name)
        return dos_exact_path("", current_name);
    return current_name;
}

bool cell_is_empty() { return cursor_cell() == nullptr; }

uint8_t cell_marker() {
    const ListCell* cell = cursor_cell();
    return cell ? cell_marker_of(*cell) : 0;
}

void set_cell_marker(uint8_t marker) {
    ListCell* cell = cursor_cell();
    if (!cell) return;
    cell->deleted = marker == marker_deleted;
    cell->tagged = marker == marker_tagged || marker == marker_tagged_today;
    draw_marker_of(*cell);
}

int cell_index() {
    int column_number = text_cursor.col <= 1 ? 0 : (text_cursor.col + 1) / cell_width;
    return (text_cursor.row - list_first_row) * list_columns + column_number;
}

void draw_entry(const DosDirectoryDates& dates) {
    const std::size_t index = file_list.next_entry;
    const FileEntry& entry = file_table.entries[index];
    int slot = slot_of(text_cursor);
    if (slot < 0) return;
    ListCell& cell = list_page.cells[std::size_t(slot)];
    cell = ListCell{index};
    list_page.count = std::max(list_page.count, std::size_t(slot) + 1);
    ScopedDrawingState saved{DrawingPart::attr};
    current_attr = settings.color_normal;
    sync_output_position();
    for (char b : file_entry_field(entry)) put_char(uint8_t(b) <= 0x20 ? 0 : uint8_t(b));
    current_name = file_entry_real_name(entry);
    ++file_list.next_entry;
    ++file_list.next_entry_number;
    file_list.list_not_empty = true;
    file_list.last_drawn_cell = text_cursor;

    // Exactly the directory bit: other bits make an entry a file of the list.
    uint8_t attributes = file_entry_attributes(entry);
    cell.directory = attributes == dos_attr_directory;
    cell.today = !(attributes & dos_attr_directory) && file_dated_today(dates, current_name);
    uint8_t marker = cell_marker_of(cell);
    set_marker(marker, marker_colour(marker));
    paint_name(marker_colour(marker));
}

bool next_cell_down() {
    if (text_cursor.row + 1 <= list_last_row) {
        ++text_cursor.row;
        return true;
    }
    if (text_cursor.col + cell_width >= 75) return false;
    text_cursor.row = list_first_row;
    text_cursor.col = uint8_t(text_cursor.col + cell_width);
    return true;
}

void continue_page() {
    list_page = FileListPage{};
    set_cursor(list_first_row, 1);
    // The current directory, opened once for the dates of the page's files.
    DosDirectoryDates dates("");
    while (file_list.next_entry_number <= file_table.total_count) {
        draw_entry(dates);
        if (!next_cell_down()) {
            file_list.page_full = true;
            break;
        }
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
    ScopedDrawingState saved{DrawingPart::attr};
    clear_area(1, 29, 3, 51, settings.color_normal);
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
    if (attr == settings.color_cursor) mark_selection(text_cursor.row, text_cursor.col);
    file_list.cursor_on_tagged = marker == marker_tagged || marker == marker_tagged_today;
}

std::string read_cell_name() {
    const ListCell* cell = cursor_cell();
    return cell ? std::string(file_entry_real_name(file_table.entries[cell->entry]))
                : std::string();
}

std::string read_cell_alias() {
    const ListCell* cell = cursor_cell();
    return cell ? file_entry_name(file_table.entries[cell->entry]) : std::string();
}

void read_cell_name_into_current() {
    current_name = read_cell_name();
    list_taken_name = current_name;
}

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
    ListCell& cell = *cursor_cell();
    cell.tagged = !cell.tagged;
    draw_marker_of(cell);
    copies_table[std::size_t(std::clamp(cell_index(), 0, list_cells - 1))] = 1;
    return cell.tagged;
}

void toggle_all_tags() {
    ScopedDrawingState remembered{DrawingPart::cursor};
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
    remembered.restore();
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
    ScopedDrawingState saved{DrawingPart::cursor};
    for (int row = list_first_row; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col) video_cell(row, col).attr = settings.color_normal;
    for (uint8_t col : list_cell_columns) {
        for (int row = list_first_row; row <= list_last_row; ++row) {
            set_cursor(uint8_t(row), col);
            if (!cell_is_empty()) repaint_by_marker();
        }
    }
}

void file_list_reset_state() {
    file_list = FileListState{};
    list_page = FileListPage{};
    copies_table.fill(0);
    list_taken_name.clear();
}
