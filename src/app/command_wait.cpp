#include "app/command_wait.h"

#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "print/job.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <optional>

namespace {

constexpr int menu_bar_last_row = 3; // the menu line, the top of the pointer area
constexpr int page_down_row = 4;
constexpr int status_row = 24;
// The file list within the frame of the screen.
constexpr Columns list_area{list_cell_columns[0], 78};

// Left clicks count where the main screen has something for them: on the menu line, the
// list and the status line, and across the columns of the bars' commands, which reach past
// the list's frame (the status line's Inspect starts at column 0).
void take_clicks_of_the_main_screen() {
    Columns bars = command_bar_columns();
    mouse_set_area(uint16_t(bars.first * 8), uint16_t(bars.last * 8),
                   uint16_t(menu_bar_last_row * 8), uint16_t(status_row * 8));
}

// Where the pointer stands, in cells.
struct PointerCell {
    int row, col;
};

PointerCell pointer_cell() {
    return {mouse_state.y / 8, mouse_state.x / 8};
}

// Goes from the last list column back, so the first start at or before the pointer is that of the
// cell holding it. A pointer left of all the starts gets column 1.
uint8_t snapped_cell_column(int col) {
    for (int i = list_columns - 1; i >= 0; --i)
        if (col >= list_cell_columns[i]) return list_cell_columns[i];
    return 1;
}

// Moves the list cursor to the cell under the pointer; false when that cell is empty.
bool cursor_to_pointer_cell(ListModel& list) {
    PointerCell at = pointer_cell();
    if (at.row < list_first_row || at.row > list_last_row || !list_area.contains(at.col))
        return false;
    std::size_t old = list.view.cursor;
    if (!move_to(list.view, {uint8_t(at.row), snapped_cell_column(at.col)})) return false;
    paint_cell(list, old, settings.color_normal);
    show_cursor_bar(list);
    return true;
}

LoopCommand run_key(CommandState& state, Key k) {
    const Command* c = command_of_key(k);
    return c ? c->action(state) : LoopCommand{};
}

// Right button: tag the file under the pointer as Space does, one after another while it is
// held. The mouse cannot be moved along with the cursor, so while it stays put the next
// step goes on from the cursor; moved, the hold goes on from the entry under it.
void right_button_tag(CommandState& state, RightHold& hold) {
    if (!mouse_press_in_area() || !list_area.contains(pointer_cell().col)) {
        wait_buttons_released();
        return;
    }
    if (!mouse_hold_step()) return;
    RightHold now{mouse_press_serial(), mouse_state.x, mouse_state.y};
    bool same_place = hold.press == now.press && hold.x == now.x && hold.y == now.y;
    if (settings.auto_tag_advance) mouse_pace();
    if (!same_place) cursor_to_pointer_cell(state.list);
    hold = now;
    (void)run_key(state, key_space);
}

// The menu line: the command of the menu bar item under the pointer, handled like its key.
LoopCommand menu_bar_click(CommandState& state, int col) {
    const Command* c = command_on_menu_bar(col);
    if (!c) return {};
    LoopCommand next = c->action(state);
    if (!next.for_the_loop()) wait_buttons_released();
    return next;
}

LoopCommand status_line_click(CommandState& state, int col) {
    const Command* c = command_on_status_line(col);
    LoopCommand next = c ? c->action(state) : LoopCommand{};
    wait_buttons_released();
    draw_status_line();
    return next;
}

// Idle keeps polling, handled repaints and waits on, and command ends the wait.
enum class Poll : uint8_t { handled, command, idle };

struct PollResult {
    Poll kind = Poll::idle;
    LoopCommand command{};
};

// A command given: for the main loop, or done in place.
PollResult given(LoopCommand command) {
    return {command.for_the_loop() ? Poll::command : Poll::handled, command};
}

PollResult poll_mouse(CommandState& state, RightHold& hold) {
    mouse_read();
    if (!mouse_state.present || !mouse_state.any) return {};
    PointerCell at = pointer_cell();
    if (mouse_state.left && at.row <= menu_bar_last_row)
        return given(menu_bar_click(state, at.col));
    if (mouse_state.left && at.row == status_row) return given(status_line_click(state, at.col));
    if (mouse_state.right && at.row >= page_down_row && at.row < status_row) {
        right_button_tag(state, hold);
        return {Poll::handled};
    }
    if (mouse_state.left && at.row == page_down_row) {
        if (page_down_marker.contains(at.col)) (void)run_key(state, key_pgdn);
        wait_buttons_released();
        return {Poll::handled};
    }
    if (mouse_state.left) {
        std::size_t before = state.list.view.cursor;
        bool moved = cursor_to_pointer_cell(state.list);
        wait_buttons_released();
        if (moved && state.list.view.cursor == before) return {Poll::command, {command_enter}};
        return {Poll::handled};
    }
    wait_buttons_released();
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

LoopCommand command_wait(ListModel& list, RightHold& right_hold) {
    numlock_off();
    CommandState state{list};
    for (;;) {
        take_clicks_of_the_main_screen();
        refresh_before_command(list);
        PollResult r;
        while (r.kind == Poll::idle) {
            r = poll_mouse(state, right_hold);
            if (r.kind != Poll::idle) break;
            if (key_waiting()) {
                r = given(run_key(state, read_key()));
                break;
            }
            wait_for_input();
        }
        if (r.kind == Poll::command) return r.command;
    }
}
