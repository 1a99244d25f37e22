/*
 * Draws the drive list and the change-directory menu, and turns the user's choice into a change of
 * the DOS current drive or directory. Those two DOS values are the real state here: each function
 * asks DOS for them again and keeps no copy. The drive menu loops over one action at a time, from
 * key or mouse, until a drive is chosen or the menu is left. The directory menu leads either
 * straight into the entry under the cursor or to a typed path, and both ways end in
 * apply_change_directory. Paths are built from the root without a drive letter, so the right drive
 * must be current before they are used.
 */
#include "browser/drives.h"

#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>

namespace {

constexpr uint8_t drive_list_first_row = 7;
constexpr int drive_rows_shown = 17;
constexpr uint8_t drive_letter_col = 43;

struct DriveMenuState {
    int count = 3;
    int selected = 0;     // drive number under the bar
    int first_shown = 0;  // drive number on the first list row
};

// first_shown must be no greater than selected, and selected must lie within the 17 rows shown;
// move_drive_bar keeps it so. Drive 12 with first_shown 9 is on row 7 + 12 - 9 = 10.
uint8_t bar_row(const DriveMenuState& s) { return uint8_t(drive_list_first_row + s.selected - s.first_shown); }

void paint_drive_bar(const DriveMenuState& s, uint8_t attr) {
    ScopedDrawingState saved{DrawingPart::window};
    set_window(4, 33, 24, 55);
    paint_row_attr(bar_row(s), attr);
    if (attr == settings.color_highlight) mark_selection(bar_row(s), drive_letter_col);
}

void draw_drive_letters(const DriveMenuState& s) {
    int shown = std::min(s.count, drive_rows_shown);
    current_attr = menu_colour;
    for (int i = 0; i < shown; ++i) {
        uint8_t row = uint8_t(drive_list_first_row + i);
        clear_area(row, 33, row, 54, current_attr);
        char text[3] = {char('A' + s.first_shown + i), ':', 0};
        put_string_at(row, drive_letter_col, text);
    }
    paint_drive_bar(s, settings.color_highlight);
}

// Moves the bar, scrolling the letters when the drives do not all fit.
void move_drive_bar(DriveMenuState& s, int step) {
    paint_drive_bar(s, menu_colour);
    // Adding count before the remainder keeps an upward step from going negative. With 26 drives,
    // up from A gives (0 - 1 + 26) % 26 = 25, and first_shown then becomes 25 - 17 + 1 = 9, so the
    // list shows J to Z. Down from Z wraps to 0 and pulls first_shown back to 0.
    s.selected = (s.selected + step + s.count) % s.count;
    int shown = std::min(s.count, drive_rows_shown);
    if (s.selected < s.first_shown) s.first_shown = s.selected;
    if (s.selected >= s.first_shown + shown) s.first_shown = s.selected - shown + 1;
    draw_drive_letters(s);
}

void draw_drive_menu(const DriveMenuState& s) {
    // The letters start on row 7, so the frame closes on the row after the last one: 3 drives end
    // it on row 10. From 17 drives on it stays at row 24, and the list scrolls instead.
    uint8_t bottom = uint8_t(std::min(s.count + 7, 24));
    open_framed_window(4, 32, bottom, 55, menu_colour, settings.color_normal);
    put_string_at(4, 38, "\xBC         \xC8");
    current_attr = menu_colour;
    put_string_at(5, 33, "Enter letter of Drive");
    if (mouse_state.present) {
        current_attr = uint8_t(settings.color_cursor & 0x7F);
        transparent_spaces = true;
        put_string_at(6, 33, "[~\x19~] [~\x18~]  [~Enter~]");
        transparent_spaces = false;
    }
    draw_drive_letters(s);
}

// The drive is selected when DOS reports it current afterwards.
NextStep choose_drive(const DriveMenuState& s, int drive) {
    uint8_t before = dos_current_drive();
    dos_select_drive(uint8_t(drive));
    // A typed letter may lie beyond the drives listed, so the number is checked only here, after
    // the attempt. On failure the message shows for a moment beside the bar and the earlier drive
    // is selected again. The caller gets a rebuild in both cases.
    if (dos_current_drive() != drive || !dos_drive_valid(uint8_t(drive))) {
        current_attr = menu_colour;
        put_string_at(bar_row(s), 15, "  Drive Error ");
        delay_hundredths(90);
        dos_select_drive(before);
    }
    return NextStep::rebuild;
}

enum class DriveAction { none, down, up, choose, leave, left, right };

DriveAction drive_click() {
    // Mouse positions are in pixels, eight to a text column. The row is not looked at, because
    // drive_menu holds the pointer on row 6, where the labels are. Columns 38 and 44 are gaps and
    // do nothing.
    int col = mouse_state.x / 8;
    if (col <= 32) return DriveAction::left;
    if (col >= 55) return DriveAction::right;
    if (col >= 33 && col <= 37) return DriveAction::down;
    if (col >= 39 && col <= 43) return DriveAction::up;
    if (col >= 45 && col <= 54) return DriveAction::choose;
    return DriveAction::none;
}

DriveAction drive_key(Key k, int& letter_drive) {
    uint8_t ch = to_upper(key_char(k));
    if (k == key_down) return DriveAction::down;
    if (k == key_up) return DriveAction::up;
    if (ch == 0x0D) return DriveAction::choose;
    if (ch == 0x1B) return DriveAction::leave;
    if (k == key_left) return DriveAction::left;
    if (k == key_right) return DriveAction::right;
    // Any letter chooses at once, without moving the bar: "c" becomes C and gives drive 2. Enter
    // leaves letter_drive untouched, which tells drive_menu to take the drive under the bar.
    if (ch >= 'A' && ch <= 'Z') {
        letter_drive = ch - 'A';
        return DriveAction::choose;
    }
    return DriveAction::none;
}

DriveAction next_drive_action(int& letter_drive) {
    for (;;) {
        mouse_read();
        if (mouse_state.present && mouse_state.right) {
            wait_buttons_released();
            return DriveAction::leave;
        }
        if (mouse_state.present && mouse_state.left) {
            if (!mouse_hold_step()) continue;
            mouse_pace();
            return drive_click();
        }
        if (key_waiting()) return drive_key(read_key(), letter_drive);
        wait_for_input();
    }
}

constexpr PullDownMenu dir_layout{
    .position = MenuPosition::dir,
    .left_neighbour = MenuPosition::x_drive,
    .right_neighbour = MenuPosition::set,
    .box = {45, 4, 70, 10},
    .connector_col = 48,
    .connector = "\xBC     \xC8",
    .first_item_row = 6,
    .text_col = 48,
    .items = "[D] change Dir\r\r[Esc] Abort",
    .item_count = 2,
    .item_keys = "D ",
    .bar_left = 47,
};

void apply_change_directory(const std::string& path) {
    if (dos_change_directory(path) != DosError::ok) beep(tone_error);
}

// A typed path is taken from the root of the current drive, without a trailing separator.
std::string rooted(std::string typed) {
    auto is_separator = [](char c) { return c == '\\' || c == '/'; };
    // "TOOLS\" becomes "\TOOLS". A lone "\" is kept, because the size test stops the root from
    // being cut down to nothing.
    if (typed.empty() || !is_separator(typed.front())) typed.insert(typed.begin(), '\\');
    if (typed.size() > 1 && is_separator(typed.back())) typed.pop_back();
    return typed;
}

void ask_and_change_directory() {
    open_framed_window(20, 0, 23, 79, settings.color_highlight);
    put_string_at(21, 1, "  Enter new path: ");
    // The window shrinks to the input row so that clear_window blanks just that field, then grows
    // back to the whole frame before the cursor is placed.
    set_window(22, 1, 22, 70);
    current_attr = 0x07;
    clear_window();
    set_window(20, 0, 23, 79);
    set_cursor(22, 1);
    LineField field = make_name_field(65);
    show_cursor();
    edit_line(field);
    hide_cursor();
    std::string typed = line_field_text(field);
    if (!line_field_cancelled(field) && !typed.empty()) apply_change_directory(rooted(typed));
    close_window();
}

} // namespace

// The result has no leading separator. It is empty for the root and also when DOS reports an
// error, so callers can't tell these apart.
std::string current_directory() {
    std::string dir;
    if (dos_get_current_directory(0, dir) != DosError::ok) return {};
    return dir;
}

std::string build_cursor_path(const FileRef& file) {
    std::string dir = current_directory();
    // Only the two entries themselves: "v.2" or "1.0" is a directory like any other.
    if (file.name == "..") {
        // In "A\B" the cut leaves "\A". In "A" there is no separator, so the parent is the root,
        // as it also is when already at the root.
        std::size_t cut = dir.rfind('\\');
        return cut == std::string::npos ? "\\" : "\\" + dir.substr(0, cut);
    }
    if (file.name == ".") return "\\.";
    // In the root dir is empty, and the separator after it is left out so that the path does not
    // begin with two.
    return dos_exact_path("\\" + dir + (dir.empty() ? "" : "\\"), file.name);
}

EntryKind entry_kind(const FileRef& file) {
    uint8_t attributes = 0;
    if (file.empty() || dos_get_attributes(file.path, attributes) != DosError::ok)
        return EntryKind::not_found;
    // The value must be exactly the directory bit. A directory with a further attribute set counts
    // as a file, as it does in the file list, and change_directory then asks for a path.
    return attributes == dos_attr_directory ? EntryKind::directory : EntryKind::file;
}

void change_directory(const FileRef& file) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    if (entry_kind(file) == EntryKind::directory) {
        apply_change_directory(build_cursor_path(file));
    } else {
        ask_and_change_directory();
    }
}

bool restore_start_directory() {
    // The drive comes first, because the start directory is stored without a drive letter and
    // would otherwise be looked up on whichever drive is current.
    dos_select_drive(start_state.start_drive);
    if (dos_change_directory(start_state.start_directory) == DosError::ok) return true;
    beep(tone_error);
    return false;
}

MenuResult dir_menu(const FileRef& file) {
    MenuResult result;
    ScopedDrawingState list_cursor{DrawingPart::cursor};
    MenuSession session;
    menu_open(session, dir_layout);
    MenuEvent e = menu_next_answer(session);
    result.neighbour = e.neighbour;
    if (e.kind == MenuEventKind::choose && e.item == 1) {
        // The text cursor goes back to its place in the list before the change. The rebuild is
        // asked for even if the change fails or the prompt is cancelled, since change_directory
        // reports nothing back.
        text_cursor = list_cursor.cursor;
        change_directory(file);
        result = {MenuPosition::none, 1, NextStep::rebuild};
    }
    menu_close(session);
    return result;
}

MenuResult drive_menu() {
    MenuResult result;
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    DriveMenuState s;
    // Selecting the drive that is already current changes nothing but returns the number of
    // drives. The clamp keeps the divisor in move_drive_bar above zero and the letters within A to
    // Z.
    s.count = std::clamp<int>(dos_select_drive(dos_current_drive()), 1, 26);
    draw_drive_menu(s);
    mouse_set_area(32 * 8, 55 * 8, 6 * 8, 6 * 8);
    mouse_set_position(35 * 8, 6 * 8);
    for (bool done = false; !done;) {
        wait_buttons_released();
        // Reset on each turn, so that -1 means no letter was typed and the drive under the bar
        // counts.
        int letter_drive = -1;
        switch (next_drive_action(letter_drive)) {
        case DriveAction::down: move_drive_bar(s, 1); break;
        case DriveAction::up: move_drive_bar(s, -1); break;
        case DriveAction::choose:
            result.next = choose_drive(s, letter_drive >= 0 ? letter_drive : s.selected);
            done = true;
            break;
        case DriveAction::leave: done = true; break;
        case DriveAction::left:
            result.neighbour = MenuPosition::file_x_drive_boundary;
            done = true;
            break;
        case DriveAction::right:
            result.neighbour = MenuPosition::dir;
            done = true;
            break;
        case DriveAction::none: break;
        }
    }
    dos_select_drive(dos_current_drive());
    close_window();
    mouse_main_area();
    return result;
}
