/*
 * Runs the screen for margins, page length and the print switches, working directly on the
 * settings record. margins_screen takes one Command at a time from next_command, which maps keys
 * and clicks to the same actions, and draws its screen again after each one that does something.
 * The margin and page dialogs ask for two values in turn through show_step and read_entry, then
 * adjust the pair so that the two agree before it is stored. On leaving, the windows, the mouse
 * area and the drawing state are put back in that order.
 */
#include "setup/margins.h"

#include "browser/file_list.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

#include <algorithm>
#include <string>

namespace {

constexpr uint16_t right_margin_limit = 32768;
constexpr uint16_t minimum_line_width = 20;
constexpr uint16_t page_value_limit = 255;

constexpr PlacedText screen_texts[] = {
    {10, 17, "[C]ompress Marg.L:    R:    "},
    {12, 17, "[M]argins       L:    R:    "},
    {14, 17, "[P]age     length:    Skip:    "},
    {16, 17, "[S]mart mode"},
    {18, 17, "[L]inefeed strip"},
    {20, 17, "[T]rim leading spaces"},
    {22, 17, "[D]elete left margin"},
};

constexpr std::string_view reset_label = " [R]eset  (\xFE) ";

// Pointers to members let one table serve the drawing, the keys and the clicks. A null exclusive
// marks a switch that affects no other.
struct Switch {
    uint8_t row;
    char key;
    uint8_t SettingsRecord::*setting;
    uint8_t SettingsRecord::*exclusive; // switched off when this one goes on
};

constexpr Switch switches[] = {
    {16, 'S', &SettingsRecord::smart_mode, nullptr},
    {18, 'L', &SettingsRecord::linefeed_strip, nullptr},
    {20, 'T', &SettingsRecord::trim_leading, &SettingsRecord::delete_left_margin},
    {22, 'D', &SettingsRecord::delete_left_margin, &SettingsRecord::trim_leading},
};

// The texts of one step of a dialog: a question and the value it starts from.
struct DialogStep {
    uint8_t question_row;
    std::string_view question;
    uint8_t entry_length;
};

constexpr DialogStep left_step{11, "Enter Left  Margin ( 0 for none )", 3};
constexpr DialogStep right_step{12, "Enter Right Margin ( 0 for none )", 5};
constexpr DialogStep length_step{11, "Enter Printer's Lines per Page", 3};
constexpr DialogStep skip_step{12, "Enter lines to skip. (usually 8)", 3};

void put_value(uint8_t row, uint8_t col, uint16_t value, int width) {
    set_cursor(row, col);
    put_decimal(value, width);
}

void draw_values() {
    current_attr = settings.color_highlight;
    put_value(10, 35, settings.compress_left_margin, 3);
    put_value(10, 41, settings.compress_right_margin, 5);
    put_value(12, 35, settings.left_margin, 3);
    put_value(12, 41, settings.right_margin, 5);
    put_value(14, 35, settings.page_length, 3);
    put_value(14, 44, settings.skip_lines, 3);
    current_attr = settings.color_normal;
    for (const Switch& s : switches)
        put_string_at(s.row, 41, settings.*s.setting ? " ON  " : " OFF ");
}

void draw_screen() {
    set_window(8, 15, 23, 51);
    current_attr = settings.color_highlight;
    clear_window();
    draw_frame();
    put_strings_at(screen_texts);
    current_attr = settings.color_mark;
    put_string_at(8, 25, reset_label);
    draw_values();
}

// Opens two windows, the first one row and one column further down and right than the framed one,
// so close_dialog_windows has to close twice.
void open_dialog_windows() {
    set_window(11, 21, 16, 61);
    current_attr = settings.color_mark;
    open_window();
    open_framed_window(10, 20, 15, 60, settings.color_normal);
}

void close_dialog_windows() {
    close_window();
    close_window();
}

void show_step(const DialogStep& step, uint16_t current) {
    set_window(10, 20, 15, 60);
    current_attr = settings.color_normal;
    clear_window();
    draw_frame();
    put_string_at(step.question_row, 25, step.question);
    put_string_at(14, 25, "Set at:");
    set_cursor(14, 33);
    // Values from 1000 up get a field of five, smaller ones a field of three: 80 takes three
    // cells, 32768 takes five.
    put_text(decimal_field(current, current >= 1000 ? 5 : 3));
    put_string_at(15, 25, "[Esc] to leave");
}

enum class Entry : uint8_t { cancelled, empty, number, not_a_number };

// Writes value only when it returns Entry::number; with the other results the caller's variable is
// untouched.
Entry read_entry(const DialogStep& step, uint16_t& value) {
    LineField field = make_line_field(step.entry_length);
    set_cursor(13, 34);
    show_cursor();
    edit_line(field);
    hide_cursor();
    // Esc is tested before the empty entry, because ask_again_on_empty repeats its question for an
    // empty one and Esc has to get out of it.
    if (line_field_cancelled(field)) return Entry::cancelled;
    if (last_entry_length == 0) return Entry::empty;
    ParsedNumber n = parse_decimal(field);
    if (!n.ok) return Entry::not_a_number;
    value = n.value;
    return Entry::number;
}

// A value that an empty entry keeps.
void ask_keeping(const DialogStep& step, uint16_t& value, uint16_t limit) {
    show_step(step, value);
    uint16_t entered = 0;
    // Esc and an entry that is no number keep the old value too. A number above the limit is cut
    // to it: 300 against 255 stores 255.
    if (read_entry(step, entered) == Entry::number) value = std::min(entered, limit);
}

// A value for which an empty entry asks again.
void ask_again_on_empty(const DialogStep& step, uint16_t& value, uint16_t limit) {
    for (;;) {
        show_step(step, value);
        uint16_t entered = 0;
        Entry e = read_entry(step, entered);
        // Only an empty entry repeats the question. Esc or an entry that is no number returns with
        // the old value.
        if (e == Entry::empty) continue;
        if (e == Entry::number) value = std::min(entered, limit);
        return;
    }
}

void toggle_switch(const Switch& s) {
    settings.*s.setting = !(settings.*s.setting);
    // The partner is cleared only when this switch goes on, so both may be off at once. With
    // trim_leading on, switching delete_left_margin on sets trim_leading to 0; switching it off
    // again does not bring trim_leading back.
    if (settings.*s.setting && s.exclusive) settings.*s.exclusive = 0;
}

enum class Action : uint8_t { none, close, reset, compress, normal, page, toggle };

// The pointer is set only together with Action::toggle, the one case in which margins_screen
// follows it.
struct Command {
    Action action = Action::none;
    const Switch* toggle = nullptr;
};

Command command_of_key(Key k) {
    uint8_t ch = to_upper(key_char(k));
    if (ch == 27) return {Action::close};
    if (ch == 'R') return {Action::reset};
    if (ch == 'C') return {Action::compress};
    if (ch == 'M') return {Action::normal};
    if (ch == 'P') return {Action::page};
    for (const Switch& s : switches)
        if (ch == uint8_t(s.key)) return {Action::toggle, &s};
    return {};
}

// Apart from the reset square, a click counts anywhere on its row, whatever the column. The square
// is the twelfth character of reset_label, which starts at column 25, hence column 36.
Command command_of_click() {
    if (mouse_state.right) return {Action::close};
    int row = mouse_state.y / 8;
    int col = mouse_state.x / 8;
    if (row == 8 && col == 36) return {Action::reset};
    if (row == 10) return {Action::compress};
    if (row == 12) return {Action::normal};
    if (row == 14) return {Action::page};
    for (const Switch& s : switches)
        if (row == s.row) return {Action::toggle, &s};
    return {};
}

// Blocks until there is a click or a key, looking at the mouse first. Input that means nothing
// comes back as Action::none, for which margins_screen does not redraw.
Command next_command() {
    for (;;) {
        mouse_read();
        if (mouse_state.present && mouse_state.any) {
            Command c = command_of_click();
            // The click is decoded before this wait, while mouse_state still describes it. Without
            // the wait a held button would be read again and could flip a switch back.
            wait_buttons_released();
            return c;
        }
        if (key_waiting()) return command_of_key(read_key());
        wait_for_input();
    }
}

} // namespace

// Esc at one question leaves only that value as it was; the other question is still asked and its
// answer stored.
void margin_dialog(uint16_t& left, uint16_t& right) {
    open_dialog_windows();
    uint16_t l = left, r = right;
    ask_keeping(left_step, l, UINT16_MAX);
    ask_again_on_empty(right_step, r, right_margin_limit);
    // Zero means no right margin and is left alone. Another value is raised to at least 20 past
    // the left one: left 10 with right 25 gives 30.
    if (r != 0 && r <= l + minimum_line_width) r = uint16_t(l + minimum_line_width);
    left = l;
    right = r;
    close_dialog_windows();
}

void page_dialog() {
    open_dialog_windows();
    uint16_t length = settings.page_length, skip = settings.skip_lines;
    ask_keeping(length_step, length, page_value_limit);
    ask_again_on_empty(skip_step, skip, page_value_limit);
    // The length grows to match the skip so that the subtraction below cannot wrap under zero:
    // length 60 with skip 66 becomes length 66 and leaves 0 body lines.
    if (skip > length) length = skip;
    settings.page_length = length;
    settings.skip_lines = skip;
    settings.body_lines = uint16_t(length - skip);
    close_dialog_windows();
}

void margins_screen(bool main_screen_below) {
    ScopedDrawingState saved;
    // One window holds the outer frame and a second the inside, which is why two are closed at the
    // end.
    open_framed_window(7, 14, 24, 52, settings.color_mark);
    set_window(8, 15, 23, 51);
    open_window();
    draw_screen();
    // At eight units to a cell the pointer may move over columns 16 to 50 and rows 8 to 22, and it
    // starts on row 10, the compress line.
    mouse_set_area(16 * 8, 50 * 8, 8 * 8, 22 * 8);
    mouse_set_position(16 * 8, 10 * 8);
    for (bool open = true; open;) {
        Command c = next_command();
        // The packed fields are copied out and back, never bound to references.
        uint16_t left = 0, right = 0;
        switch (c.action) {
        case Action::none:
            // Inside the switch, continue goes on to the loop's own test and so passes over the
            // redraw below; Action::close relies on this as well.
            continue;
        case Action::close:
            open = false;
            continue;
        case Action::reset:
            set_default_margins(settings);
            break;
        case Action::compress:
            left = settings.compress_left_margin;
            right = settings.compress_right_margin;
            margin_dialog(left, right);
            settings.compress_left_margin = left;
            settings.compress_right_margin = right;
            break;
        case Action::normal:
            left = settings.left_margin;
            right = settings.right_margin;
            margin_dialog(left, right);
            settings.left_margin = left;
            settings.right_margin = right;
            break;
        case Action::page:
            page_dialog();
            break;
        case Action::toggle:
            toggle_switch(*c.toggle);
            break;
        }
        draw_screen();
    }
    close_window();
    close_window();
    mouse_main_area();
    // Restored here and not at the end of the scope, so that draw_margin_figures starts from the
    // caller's drawing state.
    saved.restore();
    if (main_screen_below) draw_margin_figures();
}
