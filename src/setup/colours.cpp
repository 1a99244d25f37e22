/*
 * Runs a full-screen picker in which the cursor keys move over a 16 by 16 block of attributes and
 * Enter stores the chosen one in the selected colour setting. colour_setup opens the window and
 * hands its Picker to handle_input until Esc or the right button leaves. A key that changes the
 * picker, the selected item or a setting is followed by draw_screen, which builds the whole
 * picture again from that state. The selected item outlasts the screen, while the picker starts at
 * the top left cell each time.
 */
#include "setup/colours.h"

#include "core/settings.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <array>
#include <string_view>

namespace {

constexpr uint8_t picker_mark = 0x08;
constexpr uint8_t column_mark = 0x1F; // above the picker's column, on row 0
constexpr uint8_t row_mark = 0x10;    // beside the picker's row, at column 59

// clang-format off
constexpr std::string_view screen_text =
    "Pick one of these to change colors\r"
    " \x1F              \x1F          \x1F       \x1F        \x1F\r"
    "\r"
    "[\x01" "N]ormal text  [\x01" "H]ilight  [\x01" "M]ark  [\x01" "T]oday  [\x01" "C]ursor\r"
    "\r"
    "Here is what your text will look like.\r"
    "in          text.\r"
    "\r"
    "Cursor to the desired color attribute --->\r"
    "then press [Enter].     [Esc] to leave.";
// clang-format on

struct ColourItem {
    char key;
    std::string_view name;
};

// Items 1 to 5, in the order of their numbers and of the list at rows 18 to 22.
constexpr std::array<ColourItem, 5> colour_items = {{
    {'N', "NORMAL  "},
    {'H', "HIGHLITE"},
    {'M', "MARK    "},
    {'T', "TODAY   "},
    {'C', "CURSOR  "},
}};

struct TextAt {
    uint8_t row, col;
};
constexpr TextAt sample_name_at = {7, 4};
constexpr TextAt header_name_at = {2, 50};
constexpr TextAt colour_label_at = {1, 50};
constexpr uint8_t item_list_row = 18;
constexpr uint8_t item_list_col = 60;

// The item edited last; it stays from one use of the screen to the next.
int edited_item = 1;

struct Picker {
    uint8_t row = palette_top;
    uint8_t col = palette_left;
    // The cell's place in the block is the attribute itself: three rows down and five columns
    // across give 3 * 16 + 5 = 53, or 35h.
    uint8_t attr() const {
        return uint8_t((row - palette_top) * palette_size + (col - palette_left));
    }
};

// Returns a reference so that Enter can assign through it. A number outside 2 to 5 yields the
// normal colour.
uint8_t& colour_field(int item) {
    switch (item) {
    case 2:
        return settings.color_highlight;
    case 3:
        return settings.color_mark;
    case 4:
        return settings.color_today;
    case 5:
        return settings.color_cursor;
    default:
        return settings.color_normal;
    }
}

// Keeps the index into colour_items in range: a number outside 1 to 5 counts as item 1.
int current_item() {
    return edited_item >= 1 && edited_item <= 5 ? edited_item : 1;
}

void draw_screen(const Picker& picker) {
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    draw_attribute_palette();
    int item = current_item();
    uint8_t item_attr = colour_field(item);
    std::string_view name = colour_items[std::size_t(item - 1)].name;
    current_attr = item_attr;
    // Each \r in screen_text returns to the window's left edge, so the edge sits at column 1 while
    // the text is written and goes back to 0 afterwards.
    window_rect.left = 1;
    put_string_at(1, 1, screen_text);
    window_rect.left = 0;
    put_string_at(sample_name_at.row, sample_name_at.col, name);
    put_string_at(header_name_at.row, header_name_at.col, name);
    // This mark replaces the palette's '*' in the same cell, so it has to come after
    // draw_attribute_palette.
    put_char_at(picker.row, picker.col, picker_mark, picker.attr());
    current_attr = picker.attr();
    put_string_at(colour_label_at.row, colour_label_at.col, " Color: ");
    for (std::size_t i = 0; i < colour_items.size(); ++i) {
        current_attr = colour_field(int(i) + 1);
        put_string_at(uint8_t(item_list_row + i), item_list_col, colour_items[i].name);
    }
    put_char_at(0, picker.col, column_mark, settings.color_normal);
    put_char_at(picker.row, palette_left - 1, row_mark, settings.color_normal);
}

// At an edge the picker stays put and false comes back, which lets handle_input skip the redraw.
bool move_picker(Picker& p, Key k) {
    if (k == key_up && p.row > palette_top)
        --p.row;
    else if (k == key_down && p.row < palette_top + palette_size - 1)
        ++p.row;
    else if (k == key_left && p.col > palette_left)
        --p.col;
    else if (k == key_right && p.col < palette_left + palette_size - 1)
        ++p.col;
    else
        return false;
    return true;
}

int item_of_key(uint8_t ch) {
    for (std::size_t i = 0; i < colour_items.size(); ++i)
        if (to_upper(ch) == uint8_t(colour_items[i].key)) return int(i) + 1;
    return 0;
}

// One key or click; false when the screen is to be left.
bool handle_input(Picker& picker) {
    KeyOrClick input = wait_key_or_click();
    if (!input.is_key) {
        if (mouse_state.right) return false;
        wait_buttons_released();
        return true;
    }
    Key k = input.key;
    uint8_t ch = key_char(k);
    if (ch == 0x1B) return false;
    if (ch == 0x0D) {
        colour_field(current_item()) = picker.attr();
    } else if (int item = ch ? item_of_key(ch) : 0) {
        // Selecting an item leaves the picker where it is; it does not jump to that item's present
        // colour.
        edited_item = item;
    } else if (ch != 0 || !move_picker(picker, k)) {
        return true;
    }
    draw_screen(picker);
    return true;
}

} // namespace

NextStep colour_setup() {
    ScopedDrawingState saved;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    open_window();
    Picker picker;
    draw_screen(picker);
    // A button still held from opening the screen would otherwise be taken as its first input.
    wait_buttons_released();
    while (handle_input(picker)) {
    }
    close_window();
    hide_cursor();
    wait_buttons_released();
    // The rebuild is asked for on every exit, whether or not a colour was changed.
    return NextStep::rebuild;
}

void draw_attribute_palette() {
    for (uint8_t r = 0; r < palette_size; ++r)
        for (uint8_t c = 0; c < palette_size; ++c)
            put_char_at(uint8_t(palette_top + r), uint8_t(palette_left + c), '*',
                        uint8_t(r * palette_size + c));
}

void colours_reset_state() {
    edited_item = 1;
}
