/*
 * Paints the title in layers, each over the last: backdrop, logo, version box and prompt. The
 * layers share the window, current_attr and transparent_spaces, so their order matters. At the end
 * the full window and a fixed attribute are left for the code that draws next.
 */
#include "app/title.h"

#include "core/settings.h"
#include "core/start_state.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <array>
#include <string>
#include <string_view>

namespace {

constexpr uint8_t backdrop_char = 0xB1;
constexpr int screen_cells = 80 * 25;
constexpr uint8_t attr_after_title = 0x30;

// The logo as a picture: '#' a full block, '-' and '|' single lines, 'r' '7' 'L' 'J' the
// single-line corners (top left, top right, bottom left, bottom right). Written from
// column 2 with blanks left as they are.
constexpr std::array<std::string_view, 14> logo = {
    "  ######7 #####7 ##7  ##7######7 ######7##7",
    "  L-##r-J##r--##7##|  ##|##r--##7##r---J##|",
    "    ##|  #######|##|  ##|######rJ####7  ##|",
    "    ##|  ##r--##|L##7##rJ##r--##7##r-J  ##|",
    "    ##|  ##|  ##| L###rJ ##|  ##|######7######7",
    "    L-J  L-J  L-J  L--J  L-J  L-JL-----JL-----J",
    "",
    "",
    "        ##7  ##7 #####7    ##7 ##7",
    "        ##|  ##|##r---J    ##| ##|",
    "        ##|  ##|######7    ######|##7 ##7",
    "        L##7##rJ##r-##|    L---##|L####rJ",
    "         L###rJ L####rJ##7     ##| L##rJ",
    "          L--J   L---J L-J     L-J  L-J",
};
// The 14 logo rows take screen rows 3 to 16, inside the box on rows 2 to 19.
constexpr uint8_t logo_row = 3;
constexpr uint8_t logo_col = 2;

// Characters outside the picture alphabet, blanks among them, pass through unchanged.
uint8_t logo_byte(char c) {
    switch (c) {
    case '#':
        return 0xDB;
    case '-':
        return 0xC4;
    case '|':
        return 0xB3;
    case 'r':
        return 0xDA;
    case '7':
        return 0xBF;
    case 'L':
        return 0xC0;
    case 'J':
        return 0xD9;
    default:
        return uint8_t(c);
    }
}

void draw_backdrop() {
    set_cursor(0, 0);
    sync_output_position();
    // 80 * 25 = 2000 characters go out in one run without placing each row, so this relies on the
    // output moving on to the next row by itself.
    for (int i = 0; i < screen_cells; ++i) put_char(backdrop_char);
}

void draw_logo() {
    set_window(2, 3, 19, 50);
    current_attr = settings.color_highlight;
    clear_window();
    draw_frame();
    for (std::size_t r = 0; r < logo.size(); ++r) {
        std::string row;
        for (char c : logo[r]) row += char(logo_byte(c));
        // Text starts at column 2 and the frame stands at column 3. Both fall on the two leading
        // blanks of a row, which must stay transparent or they would cut the frame.
        put_string_at(uint8_t(logo_row + r), logo_col, row);
    }
}

void draw_version_box() {
    set_window(0, 57, 5, 79);
    current_attr = settings.color_normal;
    clear_window();
    draw_frame();
    // Stays off afterwards, so the blanks around the key prompt are painted in its colour too.
    transparent_spaces = false;
    put_string_at(1, 59, "V6.4v ");
}

void wait_for_user() {
    if (mouse_state.present) {
        mouse_presses();
        // A button press already made counts as the answer; only its release is waited for.
        if (mouse_state.any) {
            wait_buttons_released();
            return;
        }
    }
    // Keys typed before the title appeared must not dismiss it.
    flush_keys();
    wait_key_or_click();
    // The click that ends the wait is not for the main screen.
    wait_buttons_released();
}

} // namespace

void show_title_screen() {
    transparent_spaces = true;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    if (colour_display()) draw_backdrop();
    draw_logo();
    draw_version_box();
    current_attr = settings.color_cursor;
    put_string_at(22, 55, " Press a key ");
    set_window(0, 0, 24, 79);
    // Only mode 1 waits. Other modes that show the title draw it and go straight on.
    if (settings.title_screen_mode == 1) wait_for_user();
    current_attr = attr_after_title;
}
