// The mouse pointer picker and the mouse scroll speed prompt (declared in setup/defaults.h).
#include "core/settings.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

#include <algorithm>
#include <string_view>

namespace {

// Mouse pointer picker.
constexpr uint8_t table_top = 8;
// Sixteen codes to a row give sixteen rows, 8 to 23, and the last code of a row stands at column 2
// * 15 = 30.
constexpr uint8_t table_last_row = table_top + 15;
constexpr uint8_t table_last_col = 30;
constexpr uint8_t sample_row = 6;
constexpr uint8_t sample_col = 20;
constexpr uint8_t exit_row = 2;
constexpr uint8_t exit_first_col = 50;
constexpr uint8_t exit_last_col = 53;

// Drawn from column 2, the first line puts EXIT at columns 50 to 53, the cells pick_at() tests,
// and the bar before it at column 49, the left side of the EXIT frame. Changing that line's length
// means moving both.
constexpr std::string_view picker_text = "Set mouse pointer.  Right button exits.        \xBA"
                                         "EXIT\r"
                                         "Click on Attribute at right >>>\r"
                                         "or on character desired below \x19\r"
                                         "\r"
                                         "MOUSE POINTER >";

constexpr WindowRect picker_frames[] = {{19, 5, 21, 7}, {49, 1, 54, 3}};

// Mouse scroll speed prompt.
constexpr uint8_t speed_limit = 100;
constexpr std::string_view speed_text = "Enter mouse scroll speed (0-100)\r\r\rSet at:";

void draw_picker_screen() {
    draw_attribute_palette();
    // Code 65, for example, goes to row 8 + 4 = 12, column 2 * 1 = 2.
    for (unsigned code = 0; code < 256; ++code)
        put_char_at(uint8_t(table_top + code / 16), uint8_t(2 * (code % 16)), uint8_t(code),
                    settings.color_normal);
    current_attr = settings.color_normal;
    for (const WindowRect& frame : picker_frames) {
        window_rect = frame;
        draw_frame();
    }
    set_window(0, 2, 24, 79);
    put_string_at(2, 2, picker_text);
    set_window(0, 0, 24, 79);
}

// A left click; false when it asks to leave.
bool pick_at(uint8_t row, uint8_t col) {
    if (row == exit_row && col >= exit_first_col && col <= exit_last_col) return false;
    // read_cell() reads at the cursor, so the clicked cell is made current first; the pick is
    // whatever the screen shows there.
    set_cursor(row, col);
    if (row >= table_top && row <= table_last_row && col <= table_last_col) {
        settings.mouse_pointer_char = read_cell().ch;
    } else if (row >= palette_top && row < palette_top + palette_size && col >= palette_left &&
               col < palette_left + palette_size) {
        settings.mouse_pointer_attr = read_cell().attr;
    }
    return true;
}

} // namespace

void mouse_pointer_picker() {
    ScopedDrawingState saved{DrawingPart::cursor};
    // mouse_state refers to the live record, so this has to be a copy: mouse_set_area() below
    // overwrites the caller's area.
    MouseState saved_mouse = mouse_state;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    open_window();
    draw_picker_screen();
    // The whole screen, 79 * 8 by 24 * 8. Positions are clamped to the area, so under the main
    // area, which starts at y = 24, a click on EXIT in row 2 would read as row 3.
    mouse_set_area(0, 632, 0, 192);
    mouse_set_position(320, 96);
    for (;;) {
        mouse_set_pointer_look();
        put_char_at(sample_row, sample_col, settings.mouse_pointer_char,
                    settings.mouse_pointer_attr);
        wait_buttons_released();
        KeyOrClick input = wait_key_or_click();
        if (input.is_key) {
            if (key_char(input.key) == 0x1B) break;
            continue;
        }
        // Picks go straight into the settings, so Esc, the right button and EXIT all keep what was
        // picked.
        if (mouse_state.right) break;
        if (mouse_state.left && !pick_at(uint8_t(mouse_state.y / 8), uint8_t(mouse_state.x / 8)))
            break;
    }
    close_window();
    mouse_set_area(saved_mouse.x_min, saved_mouse.x_max, saved_mouse.y_min, saved_mouse.y_max);
    mouse_set_position(saved_mouse.x, saved_mouse.y);
    wait_buttons_released();
}

void ask_mouse_scroll_speed() {
    ScopedDrawingState saved{DrawingPart::cursor};
    open_framed_window(10, 20, 15, 60, settings.color_normal);
    set_cursor(14, 33);
    put_number3(settings.mouse_scroll_speed);
    window_rect.left = 25;
    put_string_at(11, 25, speed_text);
    set_cursor(12, 33);
    move_hw_cursor();
    show_cursor();
    edit_line(number_field);
    hide_cursor();
    // Esc, a blank line or a failed parse keeps the old speed.
    if (!line_field_cancelled(number_field) && last_entry_length != 0) {
        ParsedNumber n = parse_decimal();
        // Limited before the narrowing: 300 becomes 100, where a bare cast would give 44.
        if (n.ok) settings.mouse_scroll_speed = uint8_t(std::min<uint16_t>(n.value, speed_limit));
    }
    close_window();
}
