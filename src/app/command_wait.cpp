#include "app/command_wait.h"

#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/inspect.h"
#include "browser/main_screen.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "help/info.h"
#include "print/job.h"
#include "print/margins.h"
#include "print/output.h"
#include "print/preview.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "setup/printer_codes.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <array>
#include <optional>

namespace {


// Left clicks on rows 0 to 3: the menu bar item under the pointer.
struct BarItem {
    uint8_t first_col, last_col;
    uint8_t command; // 0: the margins window
};
constexpr std::array<BarItem, 9> menu_bar_items = {{
    {0, 15, 0},
    {16, 22, 'V'},
    {23, 30, 'P'},
    {31, 37, 'F'},
    {38, 47, 'X'},
    {48, 53, 'D'},
    {54, 60, 'S'},
    {61, 67, 'H'},
    {68, 78, 'Q'},
}};

enum class StatusAction : uint8_t {
    inspect, next_print_mode, toggle_header, toggle_all, toggle_box, toggle_blink, toggle_sound,
    toggle_tag_advance, toggle_line_numbers, toggle_filter,
};
struct StatusItem {
    uint8_t first_col, last_col;
    StatusAction action;
};
constexpr std::array<StatusItem, 10> status_items = {{
    {0, 2, StatusAction::inspect},
    {4, 12, StatusAction::next_print_mode},
    {14, 26, StatusAction::toggle_header},
    {28, 40, StatusAction::toggle_all},
    {42, 68, StatusAction::toggle_box},
    {70, 70, StatusAction::toggle_blink},
    {72, 72, StatusAction::toggle_sound},
    {74, 74, StatusAction::toggle_tag_advance},
    {76, 76, StatusAction::toggle_line_numbers},
    {78, 78, StatusAction::toggle_filter},
}};

struct Notice {
    uint8_t top, left, bottom, right;
    uint8_t text_row, text_col;
};
constexpr Notice mouse_buttons_notice{10, 25, 14, 55, 12, 27};
constexpr Notice line_numbers_notice{20, 40, 22, 64, 21, 43};

// Shows a framed notice for 90 hundredths, keeping the list cursor.
void show_notice(const Notice& n, const char* text, bool confirm_tone) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    open_framed_window(n.top, n.left, n.bottom, n.right, settings.color_normal);
    put_string_at(n.text_row, n.text_col, text);
    if (confirm_tone) beep(tone_confirm);
    delay_hundredths(90);
    close_window();
    window_rect = {0, 0, 79, 24};
}

void swap_mouse_buttons() {
    settings.mouse_buttons_swapped ^= 1;
    show_notice(mouse_buttons_notice,
                settings.mouse_buttons_swapped ? " MOUSE BUTTONS REVERSE" : "MOUSE BUTTONS SET NORMAL", false);
}

void toggle_line_numbers() {
    settings.line_numbers ^= 1;
    draw_status_line();
    show_notice(line_numbers_notice, settings.line_numbers ? "Line numbering on:" : "Line numbering off:", true);
}

void toggle_cursor_blink() {
    settings.color_cursor ^= 0x80;
    bool blinking = (settings.color_cursor & 0x80) != 0;
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = blinking ? settings.color_cursor : settings.color_highlight;
    set_cursor(24, 70);
    sync_output_position();
    put_char(0x0F);
}

void toggle_setting(uint8_t& field) {
    field ^= 1;
    draw_status_line();
}

void toggle_info_display(ListView& view) {
    view.info_line = !view.info_line;
    if (view.info_line) return;
    ScopedDrawingState saved{DrawingPart::attr};
    clear_area(1, 1, 1, 78, settings.color_normal);
}

void set_print_mode(uint8_t mode) {
    settings.print_mode = mode;
    draw_status_line();
}

void space_tag(ListModel& list) {
    if (!list.view.list_not_empty) return;
    toggle_tag(list);
    if (settings.auto_tag_advance) {
        move_cursor(list, move_down);
    } else {
        wait_buttons_released();
    }
}

void copies_key(ListModel& list) {
    toggle_tag(list);
    if (toggle_tag(list)) ask_copies(list);
}

void page_down(ListModel& list) {
    next_page(list);
    draw_top_area(list);
    draw_title_line();
    show_cursor_bar(list);
}

void run_status_action(ListModel& list, StatusAction a) {
    switch (a) {
    case StatusAction::inspect: (void)inspect_file(cursor_file(list)); break;
    case StatusAction::next_print_mode: set_print_mode(uint8_t((settings.print_mode + 1) & 3)); break;
    case StatusAction::toggle_header: settings.header_off ^= 1; break;
    case StatusAction::toggle_all: toggle_all_tags(list); break;
    case StatusAction::toggle_box: toggle_box_translate(); break;
    case StatusAction::toggle_blink: toggle_cursor_blink(); break;
    case StatusAction::toggle_sound: settings.sound_off ^= 1; break;
    case StatusAction::toggle_tag_advance: settings.auto_tag_advance ^= 1; break;
    case StatusAction::toggle_line_numbers: toggle_line_numbers(); break;
    case StatusAction::toggle_filter: settings.filter_controls ^= 1; break;
    }
}

uint8_t snapped_cell_column(int col) {
    for (int i = list_columns - 1; i >= 0; --i)
        if (col >= list_cell_columns[i]) return list_cell_columns[i];
    return 1;
}

// Moves the list cursor to the cell under the pointer; false when that cell is empty.
bool cursor_to_pointer_cell(ListModel& list) {
    int row = mouse_state.y / 8;
    if (row < list_first_row || row > list_last_row) return false;
    std::size_t old = list.view.cursor;
    if (!move_to(list.view, {uint8_t(row), snapped_cell_column(mouse_state.x / 8)})) return false;
    paint_cell(list, old, settings.color_normal);
    show_cursor_bar(list);
    return true;
}

// The step of a held right button last taken: the press and where the mouse was.
struct RightHold {
    uint16_t press = 0;
    uint16_t x = 0, y = 0;
};
RightHold right_hold{};

// Right button: tag the file under the pointer, one after another while it is held. The
// mouse cannot be moved along with the cursor, so while it stays put the next step goes
// on from the cursor; moved, the hold goes on from the entry under it.
void right_button_tag(ListModel& list) {
    if (!mouse_press_in_area()) {
        wait_buttons_released();
        return;
    }
    if (!mouse_hold_step()) return;
    RightHold now{mouse_press_serial(), mouse_state.x, mouse_state.y};
    bool same_place = right_hold.press == now.press && right_hold.x == now.x && right_hold.y == now.y;
    if (settings.auto_tag_advance) mouse_pace();
    if (!same_place) cursor_to_pointer_cell(list);
    right_hold = now;
    space_tag(list);
}

uint8_t menu_bar_click() {
    int col = mouse_state.x / 8;
    for (const BarItem& item : menu_bar_items) {
        if (col < item.first_col || col > item.last_col) continue;
        if (item.command != 0) return item.command == 'Q' ? command_quit : item.command;
        margins_screen();
        draw_margin_figures();
        wait_buttons_released();
        return command_none;
    }
    return command_none;
}

void status_line_click(ListModel& list) {
    int col = mouse_state.x / 8;
    for (const StatusItem& item : status_items) {
        if (col >= item.first_col && col <= item.last_col) {
            run_status_action(list, item.action);
            break;
        }
    }
    wait_buttons_released();
    draw_status_line();
}

enum class Poll : uint8_t { handled, command, idle };

struct PollResult {
    Poll kind = Poll::idle;
    uint8_t command = command_none;
    NextStep next = NextStep::stay;
    bool print_pages = false;
};

// A command done in place whose result asks the loop for more: a rebuild ends the wait.
PollResult done_in_place(NextStep next) {
    if (next == NextStep::rebuild) return {Poll::command, command_none, next};
    return {Poll::handled};
}

PollResult poll_mouse(ListModel& list) {
    mouse_read();
    if (!mouse_state.present || !mouse_state.any) return {};
    int row = mouse_state.y / 8;
    if (mouse_state.left && row <= 3) {
        uint8_t c = menu_bar_click();
        return {c ? Poll::command : Poll::handled, c};
    }
    if (mouse_state.left && row == 24) {
        status_line_click(list);
        return {Poll::handled};
    }
    if (mouse_state.right && row >= 4 && row <= 23) {
        right_button_tag(list);
        return {Poll::handled};
    }
    if (mouse_state.left && row == 4) {
        if (mouse_state.x / 8 >= 1 && mouse_state.x / 8 <= 11) page_down(list);
        wait_buttons_released();
        return {Poll::handled};
    }
    if (mouse_state.left) {
        std::size_t before = list.view.cursor;
        bool moved = cursor_to_pointer_cell(list);
        wait_buttons_released();
        if (moved && list.view.cursor == before) return {Poll::command, command_enter};
        return {Poll::handled};
    }
    wait_buttons_released();
    return {Poll::handled};
}

PollResult alt_key_command(ListModel& list, uint8_t scan) {
    if (scan == key_scan(alt_key('c'))) return done_in_place(colour_setup());
    if (scan == key_scan(alt_key('a'))) show_key_page(key_page_alt);
    else if (scan == key_scan(alt_key('b'))) toggle_box_translate();
    else if (scan == key_scan(alt_key('d'))) {
        beep(tone_error);
        delete_entry_under_cursor(list);
    } else if (scan == key_scan(alt_key('f'))) toggle_cursor_blink();
    else if (scan == key_scan(alt_key('i'))) toggle_info_display(list.view);
    else if (scan == key_scan(alt_key('m'))) toggle_setting(settings.auto_tag_advance);
    else if (scan == key_scan(alt_key('p'))) page_preview(cursor_file(list));
    else if (scan == key_scan(alt_key('r'))) return done_in_place(rename_entry_under_cursor(cursor_file(list)));
    else if (scan == key_scan(alt_key('s'))) toggle_setting(settings.sound_off);
    return {Poll::handled};
}

PollResult function_key_command(const ListModel& list, uint8_t scan) {
    switch (scan) {
    case scan_f1: return {Poll::command, 'H'};
    case scan_f2:
        margins_screen();
        draw_margin_figures();
        break;
    case scan_f4: install_printer_model(); break;
    case scan_f5: return done_in_place(make_directory());
    case scan_f8: (void)inspect_file(cursor_file(list)); break;
    case scan_f9: show_info_screen(); break;
    case scan_f10: show_key_page(key_page_mouse); break;
    default: break;
    }
    return {Poll::handled};
}

// Ctrl-letter keys arrive as their control characters.
PollResult control_key_command(uint8_t ch) {
    switch (ch + 0x40) {
    case 'A': show_key_page(key_page_ctrl); break;
    case 'B': swap_mouse_buttons(); break;
    case 'F': toggle_setting(settings.filter_controls); break;
    case 'N': toggle_line_numbers(); break;
    case 'P':
        for (int i = 0; i < 3; ++i) select_next_device();
        return {Poll::command, command_none, NextStep::stay, true};
    case 'R': return {Poll::command, command_none, NextStep::rebuild};
    case 'S': ask_mouse_scroll_speed(); break;
    case 'X':
        next_sort_mode();
        return {Poll::command, command_none, NextStep::rebuild};
    default: break;
    }
    return {Poll::handled};
}

PollResult handle_key(ListModel& list, Key k) {
    uint8_t ch = to_upper(key_char(k));
    uint8_t scan = key_scan(k);
    if (ch == 0) {
        switch (scan) {
        case scan_up: move_cursor(list, move_up); break;
        case scan_down: move_cursor(list, move_down); break;
        case scan_left: move_cursor(list, move_left); break;
        case scan_right: move_cursor(list, move_right); break;
        case scan_home: move_cursor(list, move_home); break;
        case scan_end: move_cursor(list, move_end); break;
        case scan_pgdn: page_down(list); break;
        default:
            if (scan >= scan_f1 && scan <= scan_f10) return function_key_command(list, scan);
            return alt_key_command(list, scan);
        }
        return {Poll::handled};
    }
    switch (ch) {
    case 'Q':
    case 0x1B: return {Poll::command, command_quit};
    case 0x0D: return {Poll::command, command_enter};
    case ' ': space_tag(list); break;
    case 0x09: toggle_all_tags(list); break;
    case '0': case '1': case '2': case '3': set_print_mode(uint8_t(ch - '0')); break;
    case '#': copies_key(list); break;
    case 'V': case 'P': case 'F': case 'X': case 'D': case 'S': case 'H': case 'R':
        return {Poll::command, ch};
    default:
        if (ch < 0x20) return control_key_command(ch);
        break;
    }
    return {Poll::handled};
}

void refresh_before_command(const ListModel& list) {
    show_cursor_bar(list);
    draw_title();
    if (std::optional<std::size_t> entry = cursor_entry(list); entry && cursor_on_tagged(list))
        show_copies(list.selection.copies(*entry));
    if (list.view.info_line) {
        show_file_info(cursor_file(list));
        show_free_space();
    }
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = settings.color_normal;
    set_cursor(1, 38);
    sync_output_position();
    put_char(0xBA);
}

} // namespace

LoopCommand command_wait(ListModel& list) {
    numlock_off();
    for (;;) {
        refresh_before_command(list);
        PollResult r;
        while (r.kind == Poll::idle) {
            r = poll_mouse(list);
            if (r.kind != Poll::idle) break;
            if (key_waiting()) {
                r = handle_key(list, read_key());
                break;
            }
            wait_for_input();
        }
        if (r.kind == Poll::command) return {r.command, r.next, r.print_pages};
    }
}

void command_wait_reset_state() {
    right_hold = RightHold{};
}
