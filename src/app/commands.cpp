/*
 * Binds the keys and the clickable columns of the menu bar and status line to the actions of the
 * main screen, through one constant table. The lookups at the end scan it for a key or a column,
 * and command_wait calls the action found with the current CommandState. An action either does its
 * work in place and returns an empty LoopCommand, or returns a letter or a next step for the main
 * loop. Many actions change the shared settings record and must then redraw what shows the changed
 * value, as the table itself keeps no state.
 */
#include "app/commands.h"

#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/inspect.h"
#include "browser/sort.h"
#include "core/output_choice.h"
#include "core/settings.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "help/info.h"
#include "print/job.h"
#include "print/preview.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "setup/margins.h"
#include "setup/printer_codes.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <array>

namespace {

// The corners of the frame and the start of the text, in character cells, with the row before the
// column in each pair.
struct Notice {
    uint8_t top, left, bottom, right;
    uint8_t text_row, text_col;
};
constexpr Notice mouse_buttons_notice{10, 25, 14, 55, 12, 27};
// The frame takes rows 20 and 22, which leaves row 21 for the text; "Line numbering off:" is 19
// characters and ends at column 61, inside the right edge at 64.
constexpr Notice line_numbers_notice{20, 40, 22, 64, 21, 43};

// Shows a framed notice for 90 hundredths, keeping the list cursor.
void show_notice(const Notice& n, const char* text, bool confirm_tone) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    open_framed_window(n.top, n.left, n.bottom, n.right, settings.color_normal);
    put_string_at(n.text_row, n.text_col, text);
    if (confirm_tone) beep(tone_confirm);
    delay_hundredths(90);
    close_window();
    // Sets the window back to the whole 80x25 screen; here the columns come before the rows,
    // unlike in Notice.
    window_rect = {0, 0, 79, 24};
}

// A command the main loop carries out: a menu of the menu bar, Enter or the quit menu.
template <uint8_t letter> LoopCommand hand_back(CommandState&) {
    // The letter is a template argument because the table holds plain function pointers, which
    // cannot carry a value of their own; each letter thus makes its own function.
    return {letter};
}

// A command done in place whose result may ask the main loop for a rebuild.
LoopCommand done_in_place(NextStep next) {
    return {command_none, next};
}

// The move is a template argument for the same reason, so one body serves the arrows, Home and
// End.
template <void (*move)(ListView&)> LoopCommand move_list_cursor(CommandState& s) {
    move_cursor(s.list, move);
    return {};
}

// Also reached with the mouse: poll_mouse turns a click on the page-down marker into this key.
LoopCommand page_down(CommandState& s) {
    next_page(s.list);
    draw_top_area(s.list);
    draw_title_line();
    show_cursor_bar(s.list);
    return {};
}

LoopCommand tag_file(CommandState& s) {
    ListModel& list = s.list;
    if (!list.view.list_not_empty) return {};
    toggle_tag(list);
    // A held right button runs this action again and again. With the advance on, each step tags
    // the next file; without it, waiting for the release keeps the same tag from flipping on and
    // off for as long as the button is down.
    if (settings.auto_tag_advance) {
        move_cursor(list, move_down);
    } else {
        wait_buttons_released();
    }
    return {};
}

LoopCommand tag_all(CommandState& s) {
    toggle_all_tags(s.list);
    return {};
}

LoopCommand ask_copies_of_file(CommandState& s) {
    // The second toggle undoes the first, so the tag ends as it was, and the result of the second
    // call decides whether the copies are asked for.
    toggle_tag(s.list);
    if (toggle_tag(s.list)) ask_copies(s.list);
    return {};
}

void set_print_mode(uint8_t mode) {
    settings.print_mode = mode;
    draw_status_line();
}

template <uint8_t mode> LoopCommand print_mode(CommandState&) {
    set_print_mode(mode);
    return {};
}

LoopCommand next_print_mode(CommandState&) {
    // The mask keeps the mode within 0 to 3: from 3 the sum is 4, and 4 & 3 is 0. This entry has
    // no key and is reached by a click on the status line, while the keys 0 to 3 choose a mode
    // directly.
    set_print_mode(uint8_t((settings.print_mode + 1) & 3));
    return {};
}

LoopCommand toggle_header(CommandState&) {
    // Needs no redraw here: the entry has no key, and status_line_click redraws the status line
    // after the action. Giving it a key would call for a draw_status_line as well.
    settings.header_off ^= 1;
    return {};
}

// A switch of the settings shown on the status line.
template <uint8_t SettingsRecord::*field> LoopCommand toggle_setting(CommandState&) {
    settings.*field ^= 1;
    // Needed for the key, as run_key draws nothing after the action; a click on the status line
    // redraws it a second time.
    draw_status_line();
    return {};
}

LoopCommand toggle_line_numbers(CommandState&) {
    // Changed before the notice, whose text is chosen by the new value.
    settings.line_numbers ^= 1;
    draw_status_line();
    show_notice(line_numbers_notice,
                settings.line_numbers ? "Line numbering on:" : "Line numbering off:", true);
    return {};
}

LoopCommand swap_mouse_buttons(CommandState&) {
    settings.mouse_buttons_swapped ^= 1;
    // This command has no columns on the status line, so the notice is what tells the user the new
    // state.
    show_notice(mouse_buttons_notice,
                settings.mouse_buttons_swapped ? " MOUSE BUTTONS REVERSE"
                                               : "MOUSE BUTTONS SET NORMAL",
                false);
    return {};
}

LoopCommand toggle_cursor_blink(CommandState&) {
    // Flips the top bit of the text attribute, which is the blink bit, and leaves the colours
    // alone: 0x1F becomes 0x9F and the next call brings 0x1F back.
    settings.color_cursor ^= 0x80;
    show_blink_indicator();
    return {};
}

LoopCommand toggle_box_graphics(CommandState&) {
    toggle_box_translate();
    return {};
}

LoopCommand toggle_info_display(CommandState& s) {
    ListView& view = s.list.view;
    view.info_line = !view.info_line;
    // Switching on draws nothing here, because refresh_before_command fills the line before the
    // next wait when info_line is set.
    if (view.info_line) return {};
    ScopedDrawingState saved{DrawingPart::attr};
    // Switching off has to wipe row 1 here, since the refresh merely skips the file information.
    // The divider at column 38 goes too, and refresh_before_command puts it back.
    clear_area(1, 1, 1, 78, settings.color_normal);
    return {};
}

template <uint8_t selector> LoopCommand key_page(CommandState&) {
    show_key_page(selector);
    return {};
}

LoopCommand change_colours(CommandState&) {
    return done_in_place(colour_setup());
}

LoopCommand delete_file(CommandState& s) {
    // Sounds before the deletion is started, so the user is warned first.
    beep(tone_error);
    delete_entry_under_cursor(s.list);
    return {};
}

LoopCommand rename_file(CommandState& s) {
    return done_in_place(rename_entry_under_cursor(cursor_file(s.list)));
}

LoopCommand preview_pages(CommandState& s) {
    page_preview(cursor_file(s.list));
    return {};
}

// The margin figures of the main screen are redrawn unless the help page covers them.
LoopCommand select_margins(CommandState& s) {
    // F2 also runs from the help page, so the place can be something other than the main screen.
    bool main_screen_below = s.place == CommandPlace::main_screen;
    margins_screen(main_screen_below);
    if (main_screen_below) draw_margin_figures();
    return {};
}

LoopCommand pick_printer(CommandState&) {
    install_printer_model();
    return {};
}

LoopCommand new_directory(CommandState&) {
    return done_in_place(make_directory());
}

LoopCommand inspect(CommandState& s) {
    (void)inspect_file(cursor_file(s.list));
    return {};
}

LoopCommand info_screen(CommandState&) {
    show_info_screen();
    return {};
}

LoopCommand print_page_range(CommandState&) {
    // The name is refreshed from the settings: three steps bring the kind back.
    for (int i = 0; i < 3; ++i) select_next_device();
    // The letter and the step ask for nothing, so the last member alone carries the request to the
    // main loop; no other action here sets it.
    return {command_none, NextStep::stay, true};
}

LoopCommand refresh(CommandState&) {
    return done_in_place(NextStep::rebuild);
}

LoopCommand scroll_speed(CommandState&) {
    ask_mouse_scroll_speed();
    return {};
}

LoopCommand next_sort(CommandState&) {
    // The mode changes first; the rebuild then asked for is what brings the list into the new
    // order.
    next_sort_mode();
    return done_in_place(NextStep::rebuild);
}

// The scan code stays 0 because answers() compares such an entry by its character alone. Letters
// must be given in upper case: the pressed key is upper-cased but the table's is not, so
// typed('h') would match nothing.
constexpr Key typed(char c) {
    return make_key(0, uint8_t(c));
}

// clang-format off
constexpr Command commands[] = {
    // The help page's lines, in its order; the function keys go to its column beside them.
    {.key = typed('H'), .action = hand_back<'H'>, .help = "Help menu", .menu_bar = menu_bar_help},
    {.key = typed('S'), .action = hand_back<'S'>, .help = "Settings", .menu_bar = menu_bar_set},
    {.key = ctrl_key('a'), .action = key_page<key_page_ctrl>, .help = "Shows Ctrl-keys functions"},
    {.key = alt_key('a'), .action = key_page<key_page_alt>, .help = "Shows Alt-keys  functions"},
    {.key = key_tab, .action = tag_all, .help = "Tag All Toggle", .status = status_all_tags},
    {.key = key_pgdn, .action = page_down, .help = "Display more Files if any."},
    {.key = typed('0'), .action = print_mode<0>, .help = "Put you in Print\xFAMode0  normal"},
    {.key = typed('1'), .action = print_mode<1>, .help = "Put you in Print\xFAMode1"},
    {.key = typed('2'), .action = print_mode<2>, .help = "Print\xFAMode2  skips extra blank lines past 1"},
    {.key = typed('3'), .action = print_mode<3>, .help = "Print\xFAMode3  skips most blank lines"},
    {.key = alt_key('b'), .action = toggle_box_graphics, .help = "Toggle Ibm/User defined Box Graphics",
     .status = status_box_graphics},
    {.key = alt_key('c'), .action = change_colours, .help = "Change Colors"},
    {.key = alt_key('d'), .action = delete_file, .help = "Delete File under cursor"},
    {.key = alt_key('f'), .action = toggle_cursor_blink, .help = "Toggle Cursor Blink", .status = status_blink},
    {.key = alt_key('i'), .action = toggle_info_display, .help = "Toggle on/off the Information Display."},
    {.key = alt_key('p'), .action = preview_pages, .help = "Preview # of pages printed for each P_mode"},
    {.key = alt_key('r'), .action = rename_file, .help = "Rename"},
    {.key = alt_key('s'), .action = toggle_setting<&SettingsRecord::sound_off>, .help = "Toggle Sound",
     .status = status_sound},
    {.key = key_esc, .action = hand_back<command_quit>, .help = "Quit."},
    {.key = key_f(1), .action = hand_back<'H'>, .help = "Help", .on_help_page = OnHelpPage::ignored},
    {.key = key_f(2), .action = select_margins, .help = "Select Margins", .menu_bar = menu_bar_margins,
     .on_help_page = OnHelpPage::runs},
    {.key = key_f(4), .action = pick_printer, .help = "Pick Printer", .on_help_page = OnHelpPage::runs},
    {.key = key_f(5), .action = new_directory, .help = "Make Directory", .on_help_page = OnHelpPage::runs},
    {.key = key_f(8), .action = inspect, .help = "Inspect File", .status = status_inspect,
     .on_help_page = OnHelpPage::ignored},
    {.key = key_f(9), .action = info_screen, .help = "Info", .on_help_page = OnHelpPage::runs},
    {.key = key_f(10), .action = key_page<key_page_mouse>, .help = "Mouse Help",
     .on_help_page = OnHelpPage::runs_and_closes},

    // The menus and what else the main loop carries out.
    {.key = typed('V'), .action = hand_back<'V'>, .menu_bar = menu_bar_view},
    {.key = typed('P'), .action = hand_back<'P'>, .menu_bar = menu_bar_print},
    {.key = typed('F'), .action = hand_back<'F'>, .menu_bar = menu_bar_file},
    {.key = typed('X'), .action = hand_back<'X'>, .menu_bar = menu_bar_x_drive},
    {.key = typed('D'), .action = hand_back<'D'>, .menu_bar = menu_bar_dir},
    {.key = typed('Q'), .action = hand_back<command_quit>, .menu_bar = menu_bar_quit},
    {.key = typed('R'), .action = hand_back<'R'>},
    {.key = key_enter, .action = hand_back<command_enter>},

    // The file list.
    {.key = key_up, .action = move_list_cursor<move_up>},
    {.key = key_down, .action = move_list_cursor<move_down>},
    {.key = key_left, .action = move_list_cursor<move_left>},
    {.key = key_right, .action = move_list_cursor<move_right>},
    {.key = key_home, .action = move_list_cursor<move_home>},
    {.key = key_end, .action = move_list_cursor<move_end>},
    {.key = key_space, .action = tag_file},
    {.key = typed('#'), .action = ask_copies_of_file},

    // Switches and the other keys.
    {.action = next_print_mode, .status = status_print_mode},
    {.action = toggle_header, .status = status_header},
    {.key = alt_key('m'), .action = toggle_setting<&SettingsRecord::auto_tag_advance>,
     .status = status_tag_advance},
    {.key = ctrl_key('n'), .action = toggle_line_numbers, .status = status_line_numbers},
    {.key = ctrl_key('f'), .action = toggle_setting<&SettingsRecord::filter_controls>,
     .status = status_filter},
    {.key = ctrl_key('b'), .action = swap_mouse_buttons},
    {.key = ctrl_key('p'), .action = print_page_range},
    {.key = ctrl_key('r'), .action = refresh},
    {.key = ctrl_key('s'), .action = scroll_speed},
    {.key = ctrl_key('x'), .action = next_sort},
};
// clang-format on

// A character key answers to its character, upper-cased; any other to its scan code.
bool answers(const Command& c, Key k) {
    // Entries without a key, such as the one for the print header, are reached by clicks.
    if (c.key == 0) return false;
    if (key_char(c.key) != 0) return to_upper(key_char(k)) == key_char(c.key);
    // The pressed key must have no character. On a PC keyboard S and Alt-S share a scan code, and
    // without this test a plain S could answer to the entry for Alt-S.
    return key_char(k) == 0 && key_scan(k) != 0 && key_scan(k) == key_scan(c.key);
}

constexpr Columns bar_columns_of_table() {
    // Starts as an empty range, so the first real bar sets both ends. Bars at 5 to 9 and 20 to 30
    // give 5 to 30, with the gap between them included.
    Columns all{255, 0};
    for (const Command& c : commands) {
        for (Columns bar : {c.menu_bar, c.status}) {
            // A range whose first column lies beyond its last is empty: the command has no place
            // on that bar.
            if (bar.first > bar.last) continue;
            if (bar.first < all.first) all.first = bar.first;
            if (bar.last > all.last) all.last = bar.last;
        }
    }
    return all;
}

// The column is passed on as an argument because a lambda that captured it would not convert to
// this function pointer. Where columns overlap, the earlier entry wins.
const Command* command_where(bool (*matches)(const Command&, int), int col) {
    for (const Command& c : commands)
        if (matches(c, col)) return &c;
    return nullptr;
}

} // namespace

std::span<const Command> main_screen_commands() {
    return commands;
}

// The first entry that answers wins, so a key given twice would leave the later entry out of
// reach. The pointer leads into the constant table and stays valid; it is null for an unbound key,
// which run_key treats as nothing to do.
const Command* command_of_key(Key k) {
    for (const Command& c : commands)
        if (answers(c, k)) return &c;
    return nullptr;
}

const Command* command_on_menu_bar(int col) {
    return command_where([](const Command& c, int at) { return c.menu_bar.contains(at); }, col);
}

const Command* command_on_status_line(int col) {
    return command_where([](const Command& c, int at) { return c.status.contains(at); }, col);
}

Columns command_bar_columns() {
    // Worked out at compile time from the table. command_wait sets the mouse area from it, so a
    // new command with columns further out widens that area without a change there.
    constexpr Columns bars = bar_columns_of_table();
    return bars;
}

std::string help_key_label(Key k) {
    if (uint8_t ch = key_char(k)) {
        // Tab and Esc are themselves control characters, so they are named before the Ctrl rule,
        // which would call Tab "Ctrl-I".
        if (ch == key_char(key_tab)) return "TAB";
        if (ch == key_char(key_esc)) return "Esc";
        // Control characters lie 0x40 below their letters: 0x01 gives 0x41, so the label is
        // "Ctrl-A".
        if (ch < 0x20) return std::string("Ctrl-") + char(ch + 0x40);
        return std::string(" ") + char(ch);
    }
    // Counts from the scan code of F1, so this holds for function keys whose codes follow one
    // another: one above scan_f1 gives "F2".
    if (is_function_key(k)) return "F" + std::to_string(key_scan(k) - scan_f1 + 1);
    if (k == key_pgdn) return "Page Dn";
    // Alt scan codes follow the rows of the keyboard and not the alphabet, so the letter is found
    // by trying each one. The table writes its Alt keys in lower case, so alt_key must give the
    // same key for both cases.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        if (k == alt_key(letter)) return std::string("Alt-") + letter;
    // Other keys without a character, such as the arrows, get an empty label.
    return "";
}
