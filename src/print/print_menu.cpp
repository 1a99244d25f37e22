/*
 * Runs the pull-down print menu and hands the user's choice back; printing and redirecting are
 * left to the caller. The loop in print_menu passes a click to on_left_click or a key to on_key,
 * and both go through carry_out for the menu's items, so an item acts alike however it was picked.
 * Switches are written straight into the shared settings, and leaving with Esc does not put them
 * back. After an event that leaves the menu open, draw_fields paints the current values from the
 * settings. A handler ends the menu by setting the result and the done flag in MenuState.
 */
#include "print/print_menu.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/main_screen.h"
#include "core/output_choice.h"
#include "core/settings.h"
#include "platform/video.h"
#include "print/job_screens.h"
#include "print/output.h"
#include "print/page_view.h"
#include "print/preview.h"
#include "print/printers_window.h"
#include "print/queue_options_window.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <functional>
#include <string>

namespace {

// Items 1 to 9 here stand for the menu's items 0 to 8.
enum Item : int {
    item_redirect = 1,
    item_print,
    item_header,
    item_mode,
    item_preview,
    item_formfeed,
    item_box,
    item_margins,
    item_abort,
};

// Two carriage returns after an item put the items on alternate rows from row 6: item_mode, the
// fourth, stands on row 12. item_keys has one character for each item, a blank where
// item_of_letter is to find none (modes, preview, abort).
constexpr PullDownMenu print_layout{
    .position = MenuPosition::print,
    .left_neighbour = MenuPosition::view,
    .right_neighbour = MenuPosition::file,
    .box = {23, 4, 64, 23},
    .connector_col = 23,
    .connector = "\xBA       \xC8",
    .first_item_row = 6,
    .text_col = 25,
    .items = "  [R]edirect to file\r\r"
             "  [P]rint \r\r"
             "  [H]eader toggle \r\r"
             "  [ 0] [ 1] [ 2] [ 3]    Changes Pmode\r\r"
             "  [Alt-P] Preview # of Printed Pages\r\r"
             "  [F]ormfeed \r\r"
             "  [B]ox\r\r"
             "  [M]argins\r\r"
             "  [Esc]     Abort",
    .item_count = 9,
    .item_keys = "RPH  FBM ",
    .bar_left = 24,
    .default_item = item_print,
};

constexpr uint8_t code_row = 5;
constexpr uint8_t mode_row = 12;
// Below the page count, the pages themselves.
constexpr uint8_t view_pages_row = 15;
constexpr uint8_t view_pages_col = 25;
constexpr std::string_view view_pages_text = "  [V]iew pages";
constexpr uint8_t device_name_limit = 35;

// The code toggles of row 5: where each stands, its hot letter and its clickable columns.
struct CodeToggle {
    uint8_t col;
    std::string_view text;
    // P already stands for Print, so picA is lit at index 3 and answers to A.
    uint8_t hot; // index of the hot letter in text
    // Both ends count as inside: picA takes clicks on columns 25 to 28.
    uint8_t click_from, click_to;
    uint8_t SettingsRecord::*setting;
};

const CodeToggle code_toggles[] = {
    {25, "picA", 3, 25, 28, &SettingsRecord::send_pica},
    {36, "Nlq", 0, 36, 38, &SettingsRecord::send_nlq},
    {42, "Compress", 0, 42, 48, &SettingsRecord::compress_on},
    {52, "Special", 0, 52, 58, &SettingsRecord::send_special},
};

// The blank and the digit inside each pair of brackets: the item text starts at column 25 and its
// first blank after a bracket is at index 3, so 28, then one cell every 5 columns.
constexpr uint8_t mode_cell_cols[] = {28, 33, 38, 43};

// What one run of the menu shares among its handlers. The request and the margins callback are
// held by reference, so both must outlive the run.
struct MenuState {
    MenuState(const PrintRequest& asked, const std::function<void()>& margins_screen)
        : request(asked), margins(margins_screen) {}

    const PrintRequest& request; // the page count takes its file under the cursor
    const std::function<void()>& margins;
    MenuSession session;
    bool done = false;
    MenuResult result{MenuPosition::none, print_menu_nothing};
};

// Leaves current_attr and the cursor changed; draw_fields, from which the drawing here starts,
// saves and restores both.
void put_at(uint8_t row, uint8_t col, std::string_view text, uint8_t attr) {
    current_attr = attr;
    put_string_at(row, col, text);
}

void draw_code_toggles() {
    ScopedDrawingState saved{DrawingPart::window};
    set_window(code_row, 24, code_row, 63);
    current_attr = settings.color_normal;
    clear_window();
    // Only the clearing is confined to the toggle row; the window is put back before the letters
    // are drawn.
    saved.restore();
    for (const CodeToggle& t : code_toggles) {
        bool on = settings.*t.setting != 0;
        for (std::size_t i = 0; i < t.text.size(); ++i) {
            // The hot letter stays lit while the toggle is off, so the key to press can still be
            // seen.
            bool lit = on || i == t.hot;
            put_at(code_row, uint8_t(t.col + i), t.text.substr(i, 1),
                   lit ? settings.color_highlight : settings.color_normal);
        }
    }
}

void draw_mode_cells(const MenuState& m) {
    // Cells of the modes not chosen take the colour of the bar while it stands on this item, so
    // they blend in with it.
    uint8_t box_colour = m.session.selected == item_mode ? settings.color_highlight : menu_colour;
    for (uint8_t mode = 0; mode < 4; ++mode) {
        uint8_t attr = mode == (settings.print_mode & 3) ? settings.color_normal : box_colour;
        // Only the colour changes here; the digits are part of the menu's item text.
        for (uint8_t c = 0; c < 2; ++c) video_cell(mode_row, mode_cell_cols[mode] + c).attr = attr;
    }
}

// The queue a printer name stands for, on the frame after the name and the corner the
// menu hangs from.
void put_queue_label(const std::string& name) {
    constexpr uint8_t first_col = 33, last_col = 62;
    // The label starts one column after the name, but not before column 33: a name of 10
    // characters gives 25 + 10 + 1 = 36, which leaves 27 columns up to 62.
    uint8_t col = uint8_t(std::max<std::size_t>(25 + name.size() + 1, first_col));
    // A name of 37 characters would put the label at column 63, past the last one it may use.
    if (col > last_col) return;
    std::size_t room = std::size_t(last_col - col + 1);
    std::string label = queue_label(name);
    std::string shown = label.empty() ? std::string() : text_in_field(label, room);
    // The frame's line under what a longer label left.
    shown.resize(room, '\xCD');
    put_at(4, col, shown, menu_colour);
}

void draw_fields(const MenuState& m) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    std::string name = output_device_name();
    if (settings.output_device_kind == 2 && name.size() >= device_name_limit) name = "Spec";
    put_at(4, 25, name, settings.color_normal);
    put_queue_label(name);
    // Both texts of a switch are padded to one width, so the new one covers the old one
    // completely.
    put_at(10, 54, settings.header_off ? " OFF " : " ON  ", menu_colour);
    put_at(18, 34,
           settings.box_translate ? "User Defined Box Graphics" : "IBM Box Graphics         ",
           menu_colour);
    put_at(23, 53, settings.filter_controls ? "Filter ON " : "Filter OFF", settings.color_normal);
    put_at(view_pages_row, view_pages_col, view_pages_text, menu_colour);
    draw_code_toggles();
    draw_mode_cells(m);
}

void toggle_code(uint8_t SettingsRecord::*setting) {
    bool on = !(settings.*setting);
    settings.*setting = on;
    // Switching a code off leaves the others as they are, so all of them can be off. Special
    // excludes none of the others.
    if (!on) return;
    // At most one of pica, NLQ and compress is on.
    if (setting == &SettingsRecord::send_pica || setting == &SettingsRecord::send_nlq ||
        setting == &SettingsRecord::compress_on) {
        for (auto other :
             {&SettingsRecord::send_pica, &SettingsRecord::send_nlq, &SettingsRecord::compress_on})
            if (other != setting) settings.*other = 0;
    }
}

void refresh_main_screen_figures() {
    draw_status_line();
    draw_margin_figures();
}

void send_form_feed_and_tell() {
    QueueReport why;
    if (!send_form_feed_now(why)) {
        show_printer_not_ready(why);
        return;
    }
    ScopedDrawingState saved;
    open_framed_window(17, 22, 19, 40, settings.color_normal);
    put_string_at(18, 24, "Form Feed sent!");
    beep(tone_confirm);
    delay_hundredths(90);
    close_window();
}

// The screens opened from the menu work on the list cursor, not the menu's.
template <typename F> void with_list_cursor(MenuState& m, F run) {
    // The drawing state is saved before it is changed, so the menu gets its own cursor and window
    // back when the opened screen returns.
    ScopedDrawingState saved;
    text_cursor = m.session.saved_cursor;
    window_rect = {0, 0, 79, 24};
    run();
}

// Only records the choice; the loop in print_menu ends once the handler has returned.
void exit_with(MenuState& m, uint8_t item) {
    m.result.item = item;
    m.done = true;
}

void carry_out(MenuState& m, int item) {
    switch (item) {
    case item_redirect:
        exit_with(m, print_menu_redirect);
        break;
    case item_print:
        exit_with(m, print_menu_print);
        break;
    case item_header:
        settings.header_off = !settings.header_off;
        refresh_main_screen_figures();
        break;
    case item_mode:
        // Steps to the next mode and wraps: 3 + 1 = 4, and 4 & 3 = 0.
        settings.print_mode = uint8_t((settings.print_mode + 1) & 3);
        refresh_main_screen_figures();
        break;
    case item_preview:
        with_list_cursor(m, [&m] { page_preview(m.request.under_cursor); });
        break;
    case item_formfeed:
        send_form_feed_and_tell();
        break;
    case item_box:
        toggle_box_translate();
        break;
    case item_margins:
        with_list_cursor(m, m.margins);
        break;
    case item_abort:
        exit_with(m, print_menu_nothing);
        break;
    }
}

void leave_for_neighbour(MenuState& m, bool left) {
    m.result.neighbour = left ? print_layout.left_neighbour : print_layout.right_neighbour;
    exit_with(m, print_menu_nothing);
}

// Gives the item's number counted from 1, so 0 is free to mean no item: F is at index 5 and gives
// 6, item_formfeed. Blank entries are skipped, or the space bar would pick item_mode.
int item_of_letter(uint8_t ch) {
    for (int i = 0; i < print_layout.item_count; ++i)
        if (print_layout.item_keys[std::size_t(i)] != ' ' &&
            uint8_t(print_layout.item_keys[std::size_t(i)]) == ch)
            return i + 1;
    return 0;
}

void on_key(MenuState& m, Key k) {
    uint8_t ch = to_upper(key_char(k));
    int selected = m.session.selected;
    if (ch == 27) {
        exit_with(m, print_menu_nothing);
    } else if (ch == 13) {
        carry_out(m, selected);
    } else if (k == key_down) {
        // The bar wraps at both ends: down from item 9 goes to 1, up from item 1 goes to 9.
        menu_select(m.session, selected >= print_layout.item_count ? 1 : selected + 1);
    } else if (k == key_up) {
        menu_select(m.session, selected <= 1 ? print_layout.item_count : selected - 1);
    } else if (k == key_left || k == key_right) {
        // The item letters are tried before the toggle letters below, so a letter added to
        // item_keys would take the key away from a toggle.
        leave_for_neighbour(m, k == key_left);
    } else if (int item = ch ? item_of_letter(ch) : 0) {
        carry_out(m, item);
    } else if (ch >= '0' && ch <= '3') {
        // A digit sets its mode directly, while item_mode steps through them.
        settings.print_mode = uint8_t(ch - '0');
        refresh_main_screen_figures();
    } else if (ch == 'A') {
        toggle_code(&SettingsRecord::send_pica);
    } else if (ch == 'N') {
        toggle_code(&SettingsRecord::send_nlq);
    } else if (ch == 'C') {
        toggle_code(&SettingsRecord::compress_on);
        // Compress also decides which right margin applies, so the figures on the main screen are
        // drawn again.
        refresh_main_screen_figures();
    } else if (ch == 'S') {
        toggle_code(&SettingsRecord::send_special);
    } else if (k == key_f(2)) {
        carry_out(m, item_margins);
    } else if (k == alt_key('p')) {
        carry_out(m, item_preview);
    } else if (k == alt_key('q')) {
        printers_window(output_device_name());
    } else if (k == alt_key('o')) {
        queue_options_window(output_device_name());
    } else if (ch == 'V') {
        with_list_cursor(m, [&m] { view_pages(m.request); });
    }
}

// Item rows, with the row below item 0 counting as item 0.
int item_of_row(int row) {
    // Only the first item takes the row below it as well. Row 15, below the preview item, must
    // stay free for the view pages line, which on_left_click tests after the items.
    if (row == 7) return item_redirect;
    for (int item = 1; item <= print_layout.item_count; ++item)
        if (row == menu_item_row(print_layout, item)) return item;
    return 0;
}

void on_left_click(MenuState& m) {
    // Mouse positions are in units of 8 to a character cell: x = 200 is column 25.
    int col = mouse_state.x / 8;
    int row = mouse_state.y / 8;
    // The box's own side columns already count as outside and lead to the neighbouring menu.
    if (col <= print_layout.box.left) {
        leave_for_neighbour(m, true);
    } else if (col >= print_layout.box.right) {
        leave_for_neighbour(m, false);
    } else if (row == 4) {
        printers_window(output_device_name());
    } else if (row == code_row) {
        for (const CodeToggle& t : code_toggles) {
            if (col < t.click_from || col > t.click_to) continue;
            toggle_code(t.setting);
            if (t.setting == &SettingsRecord::compress_on) refresh_main_screen_figures();
        }
    } else if (int item = item_of_row(row)) {
        menu_select(m.session, item);
        carry_out(m, item);
    } else if (row == view_pages_row) {
        with_list_cursor(m, [&m] { view_pages(m.request); });
    }
}

} // namespace

MenuResult print_menu(const PrintRequest& request, const std::function<void()>& margins_screen) {
    for (int i = 0; i < 3; ++i) select_next_device();
    // Kept so the pointer can go back where it was once the menu has closed.
    uint16_t mouse_x = mouse_state.x, mouse_y = mouse_state.y;
    MenuState m{request, margins_screen};
    menu_open(m.session, print_layout);
    // The area takes in both side columns of the box, so the pointer can still reach the clicks
    // that lead to the neighbouring menus.
    mouse_set_area(uint16_t(print_layout.box.left * 8), uint16_t(print_layout.box.right * 8),
                   code_row * 8, uint16_t(menu_item_row(print_layout, item_abort) * 8));
    mouse_set_position(uint16_t(print_layout.bar_left * 8 + 8),
                       uint16_t(menu_item_row(print_layout, item_print) * 8));
    draw_fields(m);
    while (!m.done) {
        mouse_read();
        if (mouse_state.present && mouse_state.right) {
            exit_with(m, print_menu_nothing);
        } else if (mouse_state.present && mouse_state.left) {
            on_left_click(m);
            // Waiting for the release keeps one held press from being carried out again on the
            // next turn.
            wait_buttons_released();
        } else if (key_waiting()) {
            on_key(m, read_key());
        } else {
            wait_for_input();
            // Nothing has changed, so the fields are not drawn again.
            continue;
        }
        if (!m.done) draw_fields(m);
    }
    // A right click ends the loop with the button still down; its release is awaited here so that
    // the press does not carry over to the caller.
    wait_buttons_released();
    menu_close(m.session);
    mouse_set_position(mouse_x, mouse_y);
    return m.result;
}
