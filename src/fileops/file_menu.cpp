#include "fileops/file_menu.h"

#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "ui/tone.h"

#include <string>

namespace {

constexpr uint8_t warning_attr = 0x4E;
constexpr std::size_t rename_length = 65;
constexpr std::size_t rename_name_room = 73; // row 10 from column 2, before the '>'.
constexpr std::size_t directory_name_length = 20;
// Room for the name in " DELETING FILE ...name Press [Esc] to abort" inside the box.
constexpr std::size_t deleted_name_room = 24;
// Room for the name after " DELETE  FILE?  (y/n) " on row 1.
constexpr std::size_t asked_name_room = 28;

// Each \r\r in items goes down two rows, so the four items stand on rows 7, 9, 11 and 13. Their
// order must match FileMenuChoice, because file_menu passes the item number on unchanged.
constexpr PullDownMenu file_layout{
    .position = MenuPosition::file,
    .left_neighbour = MenuPosition::print,
    .right_neighbour = MenuPosition::file_x_drive_boundary,
    .box = {30, 4, 60, 15},
    .connector_col = 31,
    .connector = "\xBC      \xC8",
    .first_item_row = 7,
    .text_col = 31,
    .items = "  [C]opy   tagged files\r\r  [M]ove   tagged files\r\r  [D]elete tagged files\r\r  [Esc]    Abort",
    .item_count = 4,
    .item_keys = "CMD ",
    .bar_left = 30,
};

void clear_row_1(uint8_t from_col, uint8_t attr) { clear_area(1, from_col, 1, 78, attr); }

bool is_directory(const std::string& name, bool& exists) {
    uint8_t attributes = 0;
    exists = !name.empty() && dos_get_attributes(name, attributes) == DosError::ok;
    return exists && (attributes & dos_attr_directory);
}

// Repaints the box without opening a window, so the caller's one open_window and close_window
// still pair up. The highlight colour stays current for text the caller adds, such as the count.
void deletion_report_box(uint8_t row, uint8_t col, const std::string& text) {
    set_window(1, 1, 4, 78);
    current_attr = settings.color_highlight;
    clear_window();
    current_attr = settings.color_cursor;
    draw_frame();
    current_attr = settings.color_highlight;
    put_string_at(row, col, text);
}

void failure_tones() {
    for (int i = 0; i < 2; ++i) {
        beep(tone_confirm);
        beep(tone_error);
    }
}

} // namespace

MenuResult file_menu() {
    mouse_hide();
    wait_buttons_released();
    read_cell_name_into_current();
    mouse_show();
    MenuSession session;
    menu_open(session, file_layout);
    MenuResult result;
    MenuEvent e = menu_next_answer(session);
    result.neighbour = e.neighbour;
    // Items 1 to 3 equal copy, move and delete_tagged in FileMenuChoice; item 4, the abort line,
    // leaves result.item at its default.
    if (e.kind == MenuEventKind::choose && e.item >= 1 && e.item <= 3)
        result.item = uint8_t(e.item);
    menu_close(session);
    return result;
}

NextStep delete_tagged_files() {
    NextStep next = NextStep::stay;
    ScopedDrawingState saved;
    open_framed_window(1, 1, 4, 78, settings.color_highlight, settings.color_cursor);
    current_attr = settings.color_highlight;
    put_string_at(3, 3, "DELETE ALL OF THE MARK FILES !! (y/n)");
    beep(tone_error);
    beep(tone_error);
    if (read_one_of("YN\x1B") == 'Y') {
        unsigned count = 0;
        set_cursor(list_first_row, 1);
        for (;;) {
            if (!next_tagged_cell()) break;
            std::string name = current_name;
            TextCursor cell = text_cursor;
            deletion_report_box(2, 6, " DELETING FILE ..." + current_name_in_field(deleted_name_room) +
                                          " Press [Esc] to abort");
            if (key_waiting() && key_char(read_key()) == 0x1B) break;
            text_cursor = cell;
            toggle_tag();
            paint_cell(settings.color_normal);
            if (dos_delete_file(dos_exact_path("", name)) == DosError::ok) ++count;
            next = NextStep::rebuild;
            if (!next_cell_down()) break;
        }
        deletion_report_box(3, 6, "");
        set_cursor(3, 6);
        put_number3(count);
        put_string(" File(s) Deleted.");
        delay_hundredths(90);
    }
    close_window();
    saved.restore();
    paint_cell(settings.color_cursor);
    return next;
}

void delete_entry_under_cursor() {
    read_cell_name_into_current();
    std::string path = current_path();
    ScopedDrawingState saved;
    clear_row_1(1, warning_attr);
    put_string_at(1, 8, " DELETE  FILE?  (y/n) ");
    put_string_at(1, 51, current_name_in_field(asked_name_room));
    bool deleted = false;
    if (read_one_of("YN\x1B") == 'Y') {
        clear_row_1(10, warning_attr);
        put_string_at(1, 8, " DELETING FILE ...");
        bool exists = false;
        bool directory = is_directory(path, exists);
        DosError e = directory ? dos_remove_directory(path) : dos_delete_file(path);
        deleted = exists && e == DosError::ok;
        if (!deleted) {
            put_string_at(1, 9, "File NOT Deleted. ");
            failure_tones();
        }
    }
    clear_row_1(1, info_display_on ? warning_attr : settings.color_normal);
    saved.restore();
    if (deleted) set_cell_marker(marker_deleted);
}

NextStep rename_entry_under_cursor() {
    read_cell_name_into_current();
    std::string old_path = current_path();
    bool exists = false;
    bool directory = is_directory(old_path, exists);
    if (!exists) {
        beep(tone_error);
        return NextStep::stay;
    }
    ScopedDrawingState saved;
    open_framed_window(9, 0, 12, 77, settings.color_highlight);
    put_string_at(9, 2, " RENAME ");
    std::string dir_mark = directory ? "<DIR> " : "";
    put_string_at(10, 2, dir_mark);
    put_host_text(current_name, rename_name_room - dir_mark.size());
    put_string(">");
    put_string_at(11, 2, dir_mark);
    LineField field = make_name_field(rename_length);
    show_cursor();
    edit_line(field);
    hide_cursor();
    close_window();
    saved.restore();
    if (line_field_cancelled(field)) {
        beep(tone_error);
        return NextStep::stay;
    }
    if (dos_rename(old_path, line_field_text(field)) == DosError::ok) return NextStep::rebuild;
    beep(tone_error);
    return NextStep::stay;
}

NextStep make_directory() {
    NextStep next = NextStep::stay;
    ScopedDrawingState saved;
    flush_keys();
    open_framed_window(7, 7, 14, 73, settings.color_highlight);
    put_string_at(8, 9, "Enter name of the new directory to reside in ");
    put_string_at(9, 9, shortened_path(dos_current_path_display(), 73 - 9));
    set_cursor(11, 9);
    LineField field = make_name_field(directory_name_length);
    show_cursor();
    edit_line(field);
    hide_cursor();
    if (!line_field_cancelled(field)) {
        std::string name = line_field_text(field);
        if (dos_make_directory(name) == DosError::ok) {
            next = NextStep::rebuild;
        } else {
            beep(tone_error);
            put_string_at(12, 9, " Can not make the directory: ");
            put_host_text(name, 0);
            wait_key_or_click();
            wait_buttons_released();
        }
    }
    close_window();
    saved.restore();
    hide_cursor();
    return next;
}
