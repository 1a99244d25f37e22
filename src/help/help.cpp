#include "help/help.h"

#include "core/settings.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace {

constexpr PullDownMenu help_layout{
    .position = MenuPosition::help,
    .left_neighbour = MenuPosition::set,
    .right_neighbour = MenuPosition::quit,
    .box = {54, 4, 79, 16},
    .connector_col = 61,
    .connector = "\xBC      \xC8",
    .first_item_row = 6,
    .text_col = 60,
    .items = "[H]elp screen\r\r[A]lt-keys\r\r[C]trl-keys\r\r[M]ouse help\r\r[Esc]  Abort",
    .item_count = 5,
    .item_keys = "HACM ",
    .bar_left = 55,
};

// Numbered from 1 in the order of the lines in help_layout.items; reordering one without the other
// would open the wrong screen.
enum HelpItem : int {
    item_main_help = 1,
    item_alt_keys,
    item_ctrl_keys,
    item_mouse_keys,
    item_abort
};
constexpr uint8_t pointer_col_after_page = 55;

// Each page: its title (every letter highlighted) over the frame line, an empty line,
// then its lines.
constexpr std::array<std::string_view, 10> alt_lines = {
    "[Alt-A]    This Alt-Key Screen",
    "[Alt-B]    Toggle Ibm/User defined Box Graphics",
    "[Alt-C]    Change Colors ",
    "[Alt-D]    Delete File under cursor",
    "[Alt-F]    Toggle Cursor Flash \x0F",
    "[Alt-I]    Toggle on/off Information Display.",
    "[Alt-M]    Toggle auto Tag advance  \x11",
    "[Alt-P]    Preview # of pages printed in each P_mode",
    "[Alt-R]    Rename file under cursor",
    "[Alt-S]    Toggle Sound   \x0E",
};

constexpr std::array<std::string_view, 11> ctrl_lines = {
    "[Ctrl-A]   This Ctrl-Key Screen",
    "[Ctrl-B]   Toggle Mouse Left/Right buttons",
    "",
    "[Ctrl-F]   Toggle Filter on/off for removing",
    "           characters < 32  Except Tabs Lf CR.   \x15",
    "",
    "[Ctrl-P]   Print file from page n to page n",
    "[Ctrl-R]   Refresh screen",
    "[Ctrl-S]   Set Mouse Scroll Speed (view)",
    "[Ctrl-N]   Toggle Print line numbers",
    "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None",
};

// The longest line has 65 characters, so from column 14 it ends at column 78, just inside this
// page's frame at column 79. A longer one would run into the frame.
constexpr std::array<std::string_view, 11> mouse_lines = {
    "[Ctrl-B]   Reverse Left/Right mouse buttons",
    "[Ctrl-S]   Set Mouse Scroll Speed (view)",
    "",
    "In File display move the mouse pointer to the selected file.",
    "Pressing the LEFT button will select the file. Pressing the ",
    "LEFT button again will View it. If it's a Dir you can go to",
    "that path. The RIGHT button will Tag the files.",
    "Choose options on the bottom or top menu bar by pointing the",
    "mouse and clicking the left button. Inside a menu the LEFT button",
    "selects and the RIGHT Escapes.",
    "If you reverse the buttons then reverse Left/Right above.",
};

// The span doesn't own its lines; it points at the constant arrays above, which last for the whole
// program.
struct KeyPage {
    std::string_view title;
    std::string_view title_tail; // after the title, not highlighted
    std::span<const std::string_view> lines;
    uint8_t right_col;
};

constexpr KeyPage alt_page = {"ALT-KEYS", "", alt_lines, 68};
constexpr KeyPage ctrl_page = {"CTRL-KEYS", "", ctrl_lines, 68};
// FFh shows as a blank that also covers the frame line.
constexpr KeyPage mouse_page = {"MOUSE-KEYS",
                                "\xFF"
                                "F10=This\xFFscreen\xFF",
                                mouse_lines, 79};

constexpr uint8_t page_top = 10;
constexpr uint8_t page_left = 12;
constexpr uint8_t page_bottom = 23;
constexpr uint8_t page_text_col = 14;
// Text starts on row 12 and the frame's bottom is row 23, so a page holds at most 11 lines, 12 to
// 22. The Ctrl and mouse pages use all of them.
constexpr uint8_t page_first_line_row = page_top + 2;

const KeyPage& page_of(uint8_t selector) {
    switch (selector) {
    case key_page_ctrl:
        return ctrl_page;
    case key_page_mouse:
        return mouse_page;
    default:
        return alt_page;
    }
}

void draw_page(const KeyPage& page) {
    open_framed_window(page_top, page_left, page_bottom, page.right_col, menu_colour,
                       settings.color_highlight);
    current_attr = menu_colour;
    window_rect.left = page_text_col;
    std::string title;
    for (char c : page.title) title += {text_highlight_next, c};
    title += page.title_tail;
    put_string_at(page_top, page_text_col, title);
    for (std::size_t i = 0; i < page.lines.size(); ++i)
        put_string_at(uint8_t(page_first_line_row + i), page_text_col, page.lines[i]);
}

// Mouse positions count 8 units per text cell: column 55 and row 8 give 440 and 64.
void pointer_beside_row(uint8_t row) {
    mouse_set_position(pointer_col_after_page * 8, uint16_t(row * 8));
}

// The screen of an item of the menu: a key page, or the page of the main screen the
// caller hands in.
NextStep show_item(int item, const MainHelpPage& main_help) {
    switch (item) {
    case item_main_help:
        return main_help();
    case item_alt_keys:
        show_key_page(key_page_alt);
        break;
    case item_ctrl_keys:
        show_key_page(key_page_ctrl);
        break;
    case item_mouse_keys:
        show_key_page(key_page_mouse);
        break;
    default:
        break;
    }
    return NextStep::stay;
}

} // namespace

MenuResult help_menu(const MainHelpPage& main_help) {
    MenuResult result;
    MenuSession session;
    menu_open(session, help_layout);
    for (;;) {
        MenuEvent e = menu_next_event(session);
        int item = 0;
        if (e.kind == MenuEventKind::choose) {
            item = e.item;
        } else if (e.kind == MenuEventKind::key) {
            if (e.key == key_f(1))
                item = item_main_help;
            else if (to_upper(key_char(e.key)) == 'Q')
                item = item_abort;
            else
                continue;
        } else if (e.kind == MenuEventKind::click_between) {
            continue;
        } else {
            result.neighbour = e.neighbour;
            break;
        }
        if (item == item_abort) break;
        menu_select(session, item);
        result.next = result.next | show_item(item, main_help);
        // The pointer comes back beside the selected item.
        pointer_beside_row(menu_item_row(*session.menu, session.selected));
    }
    menu_close(session);
    return result;
}

void show_key_page(uint8_t selector) {
    ScopedDrawingState saved;
    mouse_hide();
    draw_page(page_of(selector));
    // The first wait keeps the click that opened the page from closing it at once; the one after
    // the input keeps the closing click from reaching the caller.
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
    saved.restore();
    pointer_beside_row(text_cursor.row);
    mouse_show();
}
