// The quick-reference screen of the file list.
#include "app/main_help.h"

#include "browser/file_list.h"
#include "core/settings.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "help/info.h"
#include "setup/margins.h"
#include "setup/printer_codes.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <array>
#include <string_view>

namespace {

constexpr std::array<std::string_view, 23> help_lines = {
    "Use the cursor keys to move to the file you want to print.",
    "[Home] = top-left       [End] = bottom-right",
    "The space bar will tag or untag the files.",
    "",
    "[ H]\xCD\xCD\xCD\xCD\xCD\x10 Help menu",
    "[ S]\xCD\xCD\xCD\xCD\xCD\x10 Settings",
    "[Ctrl-A]\xCD\x10 Shows Ctrl-keys functions",
    "[Alt-A]\xCD\xCD\x10 Shows Alt-keys  functions",
    "[TAB]\xCD\xCD\xCD\xCD\x10 Tag All Toggle",
    "[Page Dn]\x10 Display more Files if any.",
    "[ 0]\xCD\xCD\xCD\xCD\xCD\x10 Put you in Print\xFAMode0  normal",
    "[ 1]\xCD\xCD\xCD\xCD\xCD\x10 Put you in Print\xFAMode1",
    "[ 2]\xCD\xCD\xCD\xCD\xCD\x10 Print\xFAMode2  skips extra blank lines past 1",
    "[ 3]\xCD\xCD\xCD\xCD\xCD\x10 Print\xFAMode3  skips most blank lines",
    "[Alt-B]\xCD\xCD\x10 Toggle Ibm/User defined Box Graphics",
    "[Alt-C]\xCD\xCD\x10 Change Colors",
    "[Alt-D]\xCD\xCD\x10 Delete File under cursor",
    "[Alt-F]\xCD\xCD\x10 Toggle Cursor Blink",
    "[Alt-I]\xCD\xCD\x10 Toggle on/off the Information Display.",
    "[Alt-P]\xCD\xCD\x10 Preview # of pages printed for each P_mode",
    "[Alt-R]\xCD\xCD\x10 Rename",
    "[Alt-S]\xCD\xCD\x10 Toggle Sound",
    "[Esc]\xCD\xCD\xCD\xCD\x10 Quit.",
};

struct ColourSample {
    std::string_view first, second;
    uint8_t SettingsRecord::*colour;
};
constexpr std::array<ColourSample, 3> colour_samples = {{
    {"TODAY FILES  ", "in this color", &SettingsRecord::color_today},
    {"Directories  ", "in this color", &SettingsRecord::color_highlight},
    {"Tagged files ", "in this color", &SettingsRecord::color_mark},
}};

struct FunctionKeyLine {
    std::string_view key, meaning;
};
constexpr std::array<FunctionKeyLine, 7> function_keys = {{
    {"F1", "Help"},
    {"F2", "Select Margins"},
    {"F4", "Pick Printer"},
    {"F5", "Make Directory"},
    {"F8", "Inspect File"},
    {"F9", "Info"},
    {"F10", "Mouse Help"},
}};

void draw_main_help() {
    current_attr = settings.color_normal;
    window_rect.left = 2;
    uint8_t row = 1;
    for (std::string_view line : help_lines) put_string_at(row++, 2, line);
    set_window(1, 60, 23, 63);
    current_attr = settings.color_highlight;
    clear_window();
    set_window(0, 0, 24, 79);
    row = 1;
    for (const ColourSample& s : colour_samples) {
        current_attr = settings.*s.colour;
        put_string_at(row, 65, s.first);
        put_string_at(uint8_t(row + 1), 65, s.second);
        row = uint8_t(row + 3);
    }
    row = 11;
    for (const FunctionKeyLine& f : function_keys) {
        current_attr = settings.color_highlight;
        put_string_at(row, 61, f.key);
        current_attr = settings.color_normal;
        put_string_at(row, 65, f.meaning);
        row = uint8_t(row + 2);
    }
}

} // namespace

NextStep show_main_help() {
    NextStep next = NextStep::stay;
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    open_framed_window(0, 0, 24, 79, settings.color_normal);
    draw_main_help();
    for (bool open = true; open;) {
        wait_buttons_released();
        KeyOrClick input = wait_key_or_click();
        Key k = input.is_key ? input.key : 0;
        if (k == key_f(2)) {
            margins_screen(false); // this screen covers the margin figures
        } else if (k == key_f(4)) {
            install_printer_model();
        } else if (k == key_f(5)) {
            next = next | make_directory();
        } else if (k == key_f(9)) {
            show_info_screen();
        } else if (k == key_f(10)) {
            show_key_page(key_page_mouse);
            open = false;
        } else if (k == key_f(1) || k == key_f(8)) {
            continue;
        } else {
            open = false;
        }
    }
    close_window();
    wait_buttons_released();
    saved.restore();
    draw_margin_figures();
    return next;
}
