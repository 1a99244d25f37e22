/*
 * Runs a modal window that lists print queues while a search is still finding them, and binds the
 * given printer name to the one picked. One PrintersView holds the list, the bar and the last save
 * failure; each turn of the loop takes new results into it, redraws from it, then handles at most
 * one click or key. The binding itself lives in the shared printer_choices, which is saved at each
 * change and read again for the message line and for queue_label.
 */
#include "print/printers_window.h"

#include "browser/file_table.h"
#include "core/printer_choices.h"
#include "core/settings.h"
#include "dosfs/devices.h"
#include "platform/io_wait.h"
#include "platform/print_queue.h"
#include "platform/terminal.h"
#include "print/queue_words.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Discovery (DNS-SD) is given this long; the list is usable meanwhile.
constexpr int discovery_ms = 5000;
// The wait during a search watches the search's descriptor, so a key pressed meanwhile may go
// unnoticed for about this long.
constexpr int wait_slice_ms = 50;

constexpr uint8_t top = 5, left = 6, bottom = 20, right = 73;
// The list takes rows 7 to 16; with list_rows at 12 or more it would run over the message row.
constexpr uint8_t heading_row = 6, first_row = 7, list_rows = 10;
constexpr uint8_t message_row = 18, keys_row = 19;
// A field ends one blank before the next: 26 columns for the name and 14 for the state, which "on
// the network" fills exactly.
constexpr uint8_t name_col = 9, state_col = 36, reasons_col = 51;
constexpr std::string_view heading = "Queue                     State          Why";
constexpr std::string_view keys_text = "[Enter] Choose   [Del] Forget the choice   [Esc] Close";

struct PrintersView {
    // While this is empty the window can only look: choose refuses and the message line says why.
    std::string device; // as device_key gives it; "" when it is no printer's name
    std::vector<QueueListing> found;
    std::size_t cursor = 0;
    std::size_t first = 0;    // the first line shown
    std::string save_failure; // shown in place of the search's progress
    bool placed = false;      // the cursor went to the chosen queue once it came
};

// The order of the tests decides what shows: discovered hides the other two facts, and a queue
// that is idle but takes no jobs reads "not accepting". An unknown state leaves the field blank.
std::string state_words(const QueueListing& l) {
    if (l.discovered) return "on the network";
    if (!l.accepting) return "not accepting";
    switch (l.state) {
    case QueueState::idle:
        return "idle";
    case QueueState::printing:
        return "printing";
    case QueueState::stopped:
        return "stopped";
    case QueueState::unknown:
        break;
    }
    return "";
}

void put_field(uint8_t row, uint8_t col, const std::string& text, std::size_t room) {
    put_string_at(row, col, text_in_field(text, room));
}

// Rows past the end of the list are still cleared, so lines of an earlier, longer list do not stay
// on the screen.
void draw_line(const PrintersView& v, std::size_t index, uint8_t row) {
    clear_area(row, left + 1, row, right - 1, settings.color_normal);
    if (index >= v.found.size()) return;
    const QueueListing& l = v.found[index];
    uint8_t attr = index == v.cursor ? settings.color_highlight : settings.color_normal;
    clear_area(row, left + 1, row, right - 1, attr);
    current_attr = attr;
    if (l.is_default) put_string_at(row, name_col - 1, "*");
    put_field(row, name_col, l.name, state_col - name_col - 1);
    put_field(row, state_col, state_words(l), reasons_col - state_col - 1);
    put_field(row, reasons_col, reasons_words(l.reasons), std::size_t(right - reasons_col));
}

void draw_view(const PrintersView& v, const std::string& message) {
    ScopedDrawingState saved;
    for (uint8_t i = 0; i < list_rows; ++i) draw_line(v, v.first + i, uint8_t(first_row + i));
    clear_area(message_row, left + 1, message_row, right - 1, settings.color_normal);
    current_attr = settings.color_normal;
    put_field(message_row, left + 2, message, std::size_t(right - left - 3));
}

void draw_frame_texts(const PrintersView& v) {
    current_attr = settings.color_normal;
    std::string title = " Printers" + (v.device.empty() ? std::string() : " for " + v.device) + " ";
    put_string_at(top, uint8_t(left + 2), title);
    put_string_at(heading_row, name_col, heading);
    put_string_at(keys_row, left + 2, keys_text);
}

// Replaces the whole list. Until the chosen queue has turned up, each new list is searched for it;
// after that the bar is no longer moved to it, so late answers do not pull it away from the user.
void take_found(PrintersView& v, std::vector<QueueListing> found) {
    v.found = std::move(found);
    if (!v.placed) {
        std::string chosen = chosen_queue(printer_choices, v.device);
        auto it = std::find_if(v.found.begin(), v.found.end(),
                               [&chosen](const QueueListing& l) { return l.name == chosen; });
        if (it != v.found.end()) {
            v.cursor = std::size_t(it - v.found.begin());
            v.placed = true;
        }
    }
    // The new list may be shorter: with 5 queues left a cursor of 7 becomes 4, and an empty list
    // gives 0.
    if (v.cursor >= v.found.size()) v.cursor = v.found.empty() ? 0 : v.found.size() - 1;
}

// The first case that applies wins: a problem of the search, a queue set outside the program, no
// printer name, a name without a queue, and last the queue in use. All but the first keep the
// "Looking" prefix while the search runs.
std::string search_message(const QueueSearch& search, const PrintersView& v) {
    QueueReport report = search.report();
    if (report.problem != QueueProblem::none) return queue_problem_words(report);
    std::string text = search.finished() ? "" : "Looking for printers... ";
    if (!v.device.empty() && printer_queue_set_outside(v.device))
        return text + "TAVREL_" + v.device + " names the queue, over this choice";
    if (v.device.empty()) return text + "The output is not a printer name: nothing to choose";
    std::string queue;
    // False means the name has no queue at all; true with an empty queue means the default
    // destination.
    if (!printer_queue_of(v.device, chosen_queue(printer_choices, v.device), queue))
        return text + v.device + " stands for no queue";
    return text + v.device + " prints to " + (queue.empty() ? "the default destination" : queue);
}

void move_cursor(PrintersView& v, long by) {
    if (v.found.empty()) return;
    long at = std::clamp(long(v.cursor) + by, 0L, long(v.found.size()) - 1);
    v.cursor = std::size_t(at);
    if (v.cursor < v.first) v.first = v.cursor;
    if (v.cursor >= v.first + list_rows) v.first = v.cursor - list_rows + 1;
}

// Keeps the choice in the file at once.
void choose(PrintersView& v, const std::string& queue) {
    // An old failure would otherwise go on hiding the search message, which is shown only while
    // this is empty.
    v.save_failure.clear();
    if (v.device.empty()) {
        beep(tone_error);
        return;
    }
    // The choice changes in memory before it is saved, so it stays in force for this run even when
    // the save fails.
    choose_queue(printer_choices, v.device, queue);
    if (!save_printer_choices()) {
        beep(tone_error);
        v.save_failure = "The choice could not be saved in " + printer_choices_path();
        return;
    }
    beep(tone_confirm);
}

// A key; false when the window is to close.
bool on_key(PrintersView& v, Key k) {
    if (k == key_esc) return false;
    // Home and End step by the whole length and rely on the clamp in move_cursor. Del works on an
    // empty list too, since an empty name forgets the choice, but Enter needs a line under the
    // bar.
    if (k == key_up)
        move_cursor(v, -1);
    else if (k == key_down)
        move_cursor(v, 1);
    else if (k == key_pgup)
        move_cursor(v, -long(list_rows));
    else if (k == key_pgdn)
        move_cursor(v, list_rows);
    else if (k == key_home)
        move_cursor(v, -long(v.found.size()));
    else if (k == key_end)
        move_cursor(v, long(v.found.size()));
    else if (k == key_del)
        choose(v, "");
    else if (k == key_enter && v.cursor < v.found.size())
        choose(v, v.found[v.cursor].name);
    return true;
}

// A left click on a line of the list puts the bar there, on the bar's line chooses it.
void on_left_click(PrintersView& v, uint8_t row) {
    if (row < first_row || row >= first_row + list_rows) return;
    std::size_t index = v.first + std::size_t(row - first_row);
    if (index >= v.found.size()) return;
    if (index == v.cursor)
        choose(v, v.found[index].name);
    else
        v.cursor = index;
}

} // namespace

// Returns "" both for a device that is no printer and for a printer name without a queue; an empty
// queue name is a valid answer and becomes "(default)".
std::string queue_label(const std::string& device) {
    if (device_class_of(device) != DeviceClass::printer) return {};
    std::string queue;
    if (!printer_queue_of(device, chosen_queue(printer_choices, device), queue)) return {};
    return queue.empty() ? "(default)" : "(" + queue + ")";
}

void printers_window(const std::string& device) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    PrintersView v;
    if (device_class_of(device) == DeviceClass::printer) v.device = device_key(device);
    hide_cursor();
    open_framed_window(top, left, bottom, right, settings.color_normal);
    draw_frame_texts(v);
    QueueSearch search(discovery_ms);
    // Every handled click or key goes back to the top, so its effect is drawn before the loop
    // waits again.
    for (bool open = true; open;) {
        std::vector<QueueListing> found;
        if (search.look(found)) take_found(v, std::move(found));
        draw_view(v, v.save_failure.empty() ? search_message(search, v) : v.save_failure);
        mouse_read();
        if (mouse_state.present && (mouse_state.left || mouse_state.right)) {
            // A right click closes the list, as Esc does.
            open = mouse_state.right == 0;
            // The mouse position is in units of 8 to a text row: y 56 is row 7, the first of the
            // list.
            if (open) on_left_click(v, uint8_t(mouse_state.y / 8));
            // Without this wait a button held down would count as a new click on each turn, and
            // the second would choose the line the first had only marked.
            wait_buttons_released();
            continue;
        }
        if (key_waiting()) {
            open = on_key(v, read_key());
            continue;
        }
        // Once the search is over only input can change the window, so the loop may block without
        // a time limit.
        if (search.finished()) {
            wait_for_input();
        } else {
            // The list fills as the search answers; keys are read meanwhile.
            terminal_present();
            (void)io_wait_at_most(search.wake_fd(), false, wait_slice_ms);
        }
    }
    close_window();
}
