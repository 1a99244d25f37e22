// The quick-reference screen of the file list: its key lines and function keys are those of
// the main screen's command table.
#include "app/main_help.h"

#include "app/commands.h"
#include "browser/file_list.h"
#include "core/settings.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// The empty last entry still takes a row: these four fill rows 1 to 4, so the key lines from the
// command table start at row 5.
constexpr std::array<std::string_view, 4> opening_lines = {
    "Use the cursor keys to move to the file you want to print.",
    "[Home] = top-left       [End] = bottom-right",
    "The space bar will tag or untag the files.",
    "",
};

// Holds a pointer to the settings field, not a colour value, so the sample is painted with
// whatever colour is set when the page is drawn.
struct ColourSample {
    std::string_view first, second;
    uint8_t SettingsRecord::*colour;
};
constexpr std::array<ColourSample, 3> colour_samples = {{
    {"TODAY FILES  ", "in this color", &SettingsRecord::color_today},
    {"Directories  ", "in this color", &SettingsRecord::color_highlight},
    {"Tagged files ", "in this color", &SettingsRecord::color_mark},
}};

constexpr uint8_t text_col = 2;
constexpr uint8_t function_key_col = 61;
constexpr uint8_t function_key_text_col = 65;
constexpr uint8_t first_function_key_row = 11;
// The key in brackets, drawn out with a double line to this width, then an arrow.
constexpr std::size_t key_label_width = 9;

// "[ H]═════► Help menu"
std::string key_line(const Command& c) {
    std::string line = "[" + help_key_label(c.key) + "]";
    // " H" gives "[ H]", 4 characters, and gets 5 line characters; "Page Dn" already fills 9. The
    // size test also keeps the unsigned subtraction from wrapping on a longer label.
    if (line.size() < key_label_width) line.append(key_label_width - line.size(), '\xCD');
    return line + "\x10 " + std::string(c.help);
}

// Goes through the command table twice with opposite is_function_key tests, so a command with help
// text lands in exactly one of the two columns.
void draw_main_help() {
    current_attr = settings.color_normal;
    window_rect.left = text_col;
    uint8_t row = 1;
    for (std::string_view line : opening_lines) put_string_at(row++, text_col, line);
    for (const Command& c : main_screen_commands())
        if (!c.help.empty() && !is_function_key(c.key)) put_string_at(row++, text_col, key_line(c));
    // Narrows the window to columns 60 to 63 to clear a highlighted strip behind the function key
    // labels, then opens it to the full screen again.
    set_window(1, 60, 23, 63);
    current_attr = settings.color_highlight;
    clear_window();
    set_window(0, 0, 24, 79);
    row = 1;
    for (const ColourSample& s : colour_samples) {
        current_attr = settings.*s.colour;
        put_string_at(row, 65, s.first);
        put_string_at(uint8_t(row + 1), 65, s.second);
        // Two rows of text and a blank one: the samples stand at rows 1, 4 and 7 and end at row 8,
        // above the function keys.
        row = uint8_t(row + 3);
    }
    row = first_function_key_row;
    for (const Command& c : main_screen_commands()) {
        if (c.help.empty() || !is_function_key(c.key)) continue;
        current_attr = settings.color_highlight;
        put_string_at(row, function_key_col, help_key_label(c.key));
        current_attr = settings.color_normal;
        put_string_at(row, function_key_text_col, c.help);
        // From row 11 in steps of two, the seventh key stands at row 23, the last row above the
        // frame's bottom edge.
        row = uint8_t(row + 2);
    }
}

// A key on the page: its command runs over the page when the table says so; false when the
// page is to close.
bool answer_key(CommandState& on_page, Key k, NextStep& next) {
    // Key 0 stands for a click here and marks click-only commands in the table, so it is not
    // looked up and closes the page.
    const Command* c = k ? command_of_key(k) : nullptr;
    // The table's on_help_page counts for function keys only; a letter closes the page whatever
    // its entry says.
    OnHelpPage use = c && is_function_key(c->key) ? c->on_help_page : OnHelpPage::closes;
    if (use == OnHelpPage::closes) return false;
    if (use == OnHelpPage::ignored) return true;
    // Merged with what earlier keys left, since several commands can run before the page closes.
    next = next | c->action(on_page).next;
    return use == OnHelpPage::runs;
}

} // namespace

NextStep show_main_help(ListModel& list) {
    NextStep next = NextStep::stay;
    CommandState on_page{list, CommandPlace::help_page};
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    open_framed_window(0, 0, 24, 79, settings.color_normal);
    draw_main_help();
    for (bool open = true; open;) {
        // Waits for the button to come up first, so that one press is not taken as the next input
        // too.
        wait_buttons_released();
        KeyOrClick input = wait_key_or_click();
        open = answer_key(on_page, input.is_key ? input.key : 0, next);
    }
    close_window();
    wait_buttons_released();
    saved.restore();
    draw_margin_figures();
    return next;
}
