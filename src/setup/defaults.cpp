/*
 * Shows the default settings as a screen of hot keys, where a typed letter and a click on that
 * letter's cell run the same command from hot_keys. run_screen polls the mouse and the keyboard,
 * and after a command show_values writes the values again from the settings, so a command need
 * only change the record or run a screen of its own. What the commands ask of the main loop is
 * gathered into one NextStep and returned on leaving. set_menu ends its pull-down on a rebuild and
 * otherwise selects its first item again.
 */
#include "setup/defaults.h"

#include "browser/file_list.h"
#include "browser/main_screen.h"
#include "core/output_choice.h"
#include "core/settings.h"
#include "setup/box_chars.h"
#include "setup/colours.h"
#include "setup/device_name.h"
#include "setup/margins.h"
#include "setup/printer_codes.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"

#include <array>
#include <cstring>
#include <string_view>

namespace {

constexpr PullDownMenu set_layout{
    .position = MenuPosition::set,
    .left_neighbour = MenuPosition::dir,
    .right_neighbour = MenuPosition::help,
    .box = {50, 4, 70, 10},
    .connector_col = 54,
    .connector = "\xBC      \xC8",
    .first_item_row = 6,
    .text_col = 55,
    .items = "[S]ettings \r\r[Esc] Abort",
    .item_count = 2,
    .item_keys = "S ",
    .bar_left = 54,
};

constexpr WindowRect screen_box = {1, 7, 72, 18};

// The screen's fixed texts; 01h marks each command's hot letter.
// clang-format off
constexpr PlacedText screen_texts[] = {
    {7, 3, "DEFAULT SETTINGS  ::: [Esc] to leave"},
    {9, 3, "\x01" "Box Characters :"},
    {9, 54, "\x01" "Pmode"},
    {11, 3, "\x01" "Edit user defined characters"},
    {11, 54, "\x01" "Header"},
    {13, 3, "\x01" "Change colors"},
    {13, 30, "mo"},
    {13, 32, "\x01" "Use ptr"},
    {13, 54, "\x01" "T-printer"},
    {15, 3, "Printer "},
    {15, 11, "\x01" "Setup"},
    {15, 30, "sn"},
    {15, 32, "\x01" "Ow"},
    {15, 54, "\x01" "New copy date"},
    {17, 3, "single sheet "},
    {17, 16, "\x01" "Feed"},
    {17, 30, "\x01" "R-control codes"},
    {17, 54, "\x01" "Margins"},
};
// clang-format on

// The "Esc" of "[Esc] to leave".
constexpr uint8_t esc_row = 7;
// The text starts at column 3 and the E is its 24th character, hence 3 + 23 = 26.
constexpr uint8_t esc_first_col = 26;
constexpr uint8_t esc_last_col = 28;

// A nonzero flag of whatever value turns off: both 1 and 2 give 0.
uint8_t toggled(uint8_t flag) {
    return flag == 0 ? 1 : 0;
}

// Goes from 0 up to 3 and back to 0; a stored value above 3 also returns to 0.
void next_print_mode() {
    settings.print_mode = settings.print_mode >= 3 ? 0 : uint8_t(settings.print_mode + 1);
}
void toggle_header() {
    settings.header_off = toggled(settings.header_off);
}
void toggle_snow() {
    settings.snow_check = toggled(settings.snow_check);
}
// Switching on stores 2, and the show call then asks the caution at once, so the value is settled
// as 0 or 1 before show_values runs.
void new_copy_date() {
    toggle_new_copy_date();
    show_new_copy_date();
}
void toggle_single_sheet() {
    settings.single_sheet = toggled(settings.single_sheet);
}
void toggle_control_codes() {
    settings.redirect_strip_codes = toggled(settings.redirect_strip_codes);
}
void margins() {
    margins_screen(false);
}

struct HotKey {
    char key;
    uint8_t row, col;
    NextStep (*command)();
};

// A hot key whose command leaves the main screen as it is.
template <void (*command)()> NextStep stays() {
    command();
    return NextStep::stay;
}

// A click counts only on the exact cell given here, so row and column must agree with where
// screen_texts puts the hot letter. Moving a text means moving its entry too.
constexpr HotKey hot_keys[] = {
    {'B', 9, 3, stays<toggle_box_translate>},
    {'P', 9, 54, stays<next_print_mode>},
    {'E', 11, 3, stays<edit_box_chars>},
    {'H', 11, 54, stays<toggle_header>},
    {'C', 13, 3, colour_setup},
    {'U', 13, 32, stays<mouse_pointer_picker>},
    {'T', 13, 54, stays<select_next_device>},
    {'S', 15, 11, stays<printer_code_screen>},
    {'O', 15, 32, stays<toggle_snow>},
    {'N', 15, 54, stays<new_copy_date>},
    {'F', 17, 16, stays<toggle_single_sheet>},
    {'R', 17, 30, stays<toggle_control_codes>},
    {'M', 17, 54, stays<margins>},
};

constexpr std::string_view text_on = " ON  ";
constexpr std::string_view text_off = " OFF ";
constexpr std::size_t device_label_limit = 7;

struct MousePosition {
    uint16_t x, y;
};
// Where the pointer was when the screen was last left.
constexpr MousePosition initial_pointer = {320, 96};
MousePosition remembered_pointer = initial_pointer;

std::string_view on_off(bool on) {
    return on ? text_on : text_off;
}

// For a device kind of 2 or more, a name longer than seven characters is shown as Spec, so that it
// fits the seven cells device_blank clears: REPORT.TXT becomes Spec, while COM1 stays. Names of
// the lower kinds are shown as they are.
std::string device_label() {
    std::string label = output_device_name();
    if (settings.output_device_kind >= 2 && label.size() > device_label_limit) label = "Spec";
    return label;
}

constexpr std::array<std::string_view, 4> print_mode_texts = {"PM0", "PM1", "PM2", "PM3"};

std::string print_mode_text() {
    // The mask keeps the index within the four texts whatever the byte holds; a stored 5 would
    // show PM1.
    return std::string(print_mode_texts[settings.print_mode & 3]);
}
// The setting is stored the other way round from what is shown: 0 reads ON.
std::string header_text() {
    return std::string(on_off(settings.header_off == 0));
}
std::string device_blank() {
    return "       ";
}
std::string box_mode_text() {
    return settings.box_translate == 0 ? "IBM Box Graphics     " : "User Defined Graphics";
}
std::string single_sheet_text() {
    return std::string(on_off(settings.single_sheet != 0));
}
// The setting says whether codes are stripped, the screen whether they are kept, so 1 reads OFF.
std::string control_codes_text() {
    return std::string(on_off(settings.redirect_strip_codes != 1));
}
std::string snow_text() {
    return std::string(on_off(settings.snow_check != 0));
}

struct ValueField {
    uint8_t row, col;
    std::string (*text)();
};

// The values, in the order they are written; the device line is cleared first.
constexpr ValueField value_fields[] = {
    {9, 65, print_mode_text},     {11, 64, header_text},  {13, 64, device_blank},
    {13, 64, device_label},       {9, 20, box_mode_text}, {17, 20, single_sheet_text},
    {17, 45, control_codes_text}, {15, 35, snow_text},
};

void show_values() {
    draw_status_line();
    show_box_sample();
    current_attr = settings.color_mark;
    for (const ValueField& v : value_fields) put_string_at(v.row, v.col, v.text());
    // This comes last because a value of 2 opens the caution window and waits for an answer, by
    // which time the other values should already be on the screen.
    show_new_copy_date();
}

void draw_screen() {
    open_framed_window(screen_box.top, screen_box.left, screen_box.bottom, screen_box.right,
                       settings.color_mark, settings.color_highlight);
    current_attr = settings.color_mark;
    put_strings_at(screen_texts);
}

const HotKey* hot_key_of(uint8_t ch) {
    for (const HotKey& h : hot_keys)
        if (uint8_t(h.key) == ch) return &h;
    return nullptr;
}

const HotKey* hot_key_at(uint8_t row, uint8_t col) {
    for (const HotKey& h : hot_keys)
        if (h.row == row && h.col == col) return &h;
    return nullptr;
}

// A left click on a cell; false when it asks to leave. `requested` gathers what the
// commands run ask of the main loop.
bool click_at(uint8_t row, uint8_t col, NextStep& requested) {
    if (row == esc_row && col >= esc_first_col && col <= esc_last_col) return false;
    if (const HotKey* h = hot_key_at(row, col)) {
        requested = requested | h->command();
        show_values();
    }
    // Without this wait run_screen would find the button still down and run the command again,
    // flipping a switch straight back.
    wait_buttons_released();
    return true;
}

// A key; false when it asks to leave.
bool key_command(Key k, NextStep& requested, const std::function<void()>& choose_printer) {
    uint8_t ch = to_upper(key_char(k));
    if (ch == 0x1B) return false;
    // The Alt keys are compared by their whole key code, ahead of the letter lookup. Alt-Q runs
    // nothing when no choose_printer was handed in, and a key without a character (ch is 0) never
    // reaches hot_key_of.
    if (k == alt_key('s')) {
        edit_device_name();
    } else if (k == alt_key('q') && choose_printer) {
        choose_printer();
    } else if (const HotKey* h = ch ? hot_key_of(ch) : nullptr) {
        requested = requested | h->command();
    } else {
        return true;
    }
    show_values();
    return true;
}

// Runs the screen until it is left; what its commands ask of the main loop.
NextStep run_screen(const std::function<void()>& choose_printer) {
    NextStep requested = NextStep::stay;
    for (;;) {
        mouse_read();
        if (mouse_state.present && mouse_state.right) return requested;
        // Mouse positions count eight units to a text cell: x 208, y 56 is column 26, row 7, the E
        // of Esc.
        if (mouse_state.present && mouse_state.left &&
            !click_at(uint8_t(mouse_state.y / 8), uint8_t(mouse_state.x / 8), requested))
            return requested;
        if (key_waiting()) {
            if (!key_command(read_key(), requested, choose_printer)) return requested;
            // Another key may already be waiting, so the loop goes round without pausing.
            continue;
        }
        wait_for_input();
    }
}

} // namespace

void toggle_new_copy_date() {
    settings.new_copy_date = settings.new_copy_date != 0 ? 0 : 2;
}

// Values 1 and 2 read ON, but 2 also opens the caution. N or the right button refuses and stores
// 0, and the loop then runs once more to overwrite the ON with OFF. Another answer leaves the
// value at 1, so the caution is not asked again on the next draw.
void show_new_copy_date() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    for (;;) {
        current_attr = settings.color_mark;
        put_string_at(15, 67, on_off(settings.new_copy_date == 1 || settings.new_copy_date == 2));
        if (settings.new_copy_date != 2) break;
        open_framed_window(20, 20, 22, 67, settings.color_cursor);
        put_string_at(21, 22, "CAUTION: unconventional setup. Press a key.");
        wait_buttons_released();
        KeyOrClick answer = wait_key_or_click();
        close_window();
        settings.new_copy_date = 1;
        bool refused =
            answer.is_key ? to_upper(key_char(answer.key)) == 'N' : mouse_state.right != 0;
        if (!refused) break;
        settings.new_copy_date = 0;
    }
    wait_buttons_released();
}

NextStep default_settings_screen(const std::function<void()>& choose_printer) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    // Keeps the caller's pointer limits, which are put back after the window is closed.
    MouseState saved_mouse = mouse_state;
    mouse_hide();
    draw_screen();
    // At eight units to a cell this is columns 1 to 72 and rows 7 to 18, the same cells as
    // screen_box; the two must change together.
    mouse_set_area(8, 576, 56, 144);
    mouse_set_position(remembered_pointer.x, remembered_pointer.y);
    show_values();
    mouse_show();
    NextStep requested = run_screen(choose_printer);
    wait_buttons_released();
    // Without a mouse the earlier place is kept.
    if (mouse_state.present) remembered_pointer = {mouse_state.x, mouse_state.y};
    close_window();
    mouse_set_area(saved_mouse.x_min, saved_mouse.x_max, saved_mouse.y_min, saved_mouse.y_max);
    mouse_show();
    return requested;
}

// Choosing item 1 runs the settings screen and then returns to the menu with that item selected.
// Another event, or item 2, ends the loop, and the caller gets the neighbour named by the last
// event.
MenuResult set_menu(const std::function<void()>& choose_printer) {
    MenuResult result;
    MenuSession session;
    menu_open(session, set_layout);
    for (;;) {
        MenuEvent e = menu_next_answer(session);
        result.neighbour = e.neighbour;
        if (e.kind != MenuEventKind::choose || e.item != 1) break;
        if (default_settings_screen(choose_printer) == NextStep::rebuild) {
            // The whole result is replaced, so a neighbour taken from the event does not go along
            // with the rebuild.
            result = {MenuPosition::none, 1, NextStep::rebuild};
            break;
        }
        menu_select(session, 1);
    }
    menu_close(session);
    return result;
}

void defaults_reset_state() {
    remembered_pointer = initial_pointer;
}
