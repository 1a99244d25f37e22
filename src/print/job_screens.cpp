/*
 * Draws the dialogs of a print job in text windows and turns the keys or clicks they get into
 * return values. Number questions share one editing field: an entry leaves its text and length in
 * shared state, which the asking function reads before the next entry overwrites it. The progress
 * rows are opened once, redrawn as often as needed and closed at the end, while the other dialogs
 * open and close their own window within one call. A cancelled question leaves the caller's value
 * untouched.
 */
#include "print/job_screens.h"

#include "browser/file_table.h"
#include "core/file_encoding.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "print/job.h"
#include "print/queue_words.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "ui/tone.h"

#include <algorithm>

namespace {

constexpr std::string_view printing_text = " Printing. Press [Esc] to abort";
constexpr std::string_view writing_text = " Writing.. Press [Esc] to abort";
constexpr std::string_view page_label = " PAGE # : ";
constexpr std::string_view abort_text = "[Esc] Abort ALL     [T]his file  or     [C]ontinue";
// Drawn from column 3, the name ends at column 18, clear of the page label at column 20.
constexpr std::size_t progress_name_width = 16;
constexpr uint8_t encoding_label_offset = 4;

constexpr uint8_t range_text_col = 27;
constexpr uint8_t range_clear_width = 20;
constexpr uint8_t copies_limit = 99;

// Entry of the shared number field at the cursor.
bool enter_number() {
    // The cursor is shown only during the edit. False means cancelled; an empty entry still
    // returns true, so callers check last_entry_length themselves.
    show_cursor();
    edit_line(number_field);
    hide_cursor();
    return !line_field_cancelled(number_field);
}

void clear_range_row(uint8_t row) {
    ScopedDrawingState saved{DrawingPart::window};
    // Columns are inclusive, hence the minus 1: 27 + 20 - 1 clears columns 27 to 46.
    set_window(row, range_text_col, row, uint8_t(range_text_col + range_clear_width - 1));
    clear_window();
}

// One page number of the range: empty gives `empty_value`; a value below `minimum`
// counts as the minimum when `raise` is set and is asked again otherwise.
bool ask_page(uint8_t row, std::string_view label, uint16_t empty_value, uint16_t minimum,
              bool raise, uint16_t& page) {
    for (;;) {
        clear_range_row(row);
        put_string_at(row, range_text_col, label);
        if (!enter_number()) return false;
        // Tested before parsing, so that an empty entry takes its default instead of counting as a
        // bad number.
        if (last_entry_length == 0) {
            page = empty_value;
            return true;
        }
        ParsedNumber n = parse_decimal();
        // Text that is no valid number asks again on a cleared row; only a cancel or an accepted
        // value leaves the loop.
        if (!n.ok) continue;
        if (n.value >= minimum) {
            page = n.value;
            return true;
        }
        if (raise) {
            page = minimum;
            return true;
        }
    }
}

} // namespace

void open_progress_area() {
    ScopedDrawingState s;
    set_window(1, 1, 3, 78);
    open_window();
}

void close_progress_area() {
    ScopedDrawingState s;
    close_window();
}

// Opens no window of its own: it repaints the rows that open_progress_area has set aside, so that
// call comes first.
void draw_progress_window(const std::string& name, bool redirect, uint32_t start_page) {
    ScopedDrawingState s;
    set_window(1, 1, 3, 78);
    current_attr = settings.color_highlight;
    clear_window();
    draw_frame();
    put_string_at(2, 45, redirect ? writing_text : printing_text);
    put_string_at(2, 3, text_in_field(name, progress_name_width));
    put_string_at(2, 20, page_label);
    // The label's 10 characters start at column 20, so the number follows at column 30.
    set_cursor(2, 30);
    put_decimal(start_page, 5);
}

void show_printer_not_ready(const QueueReport& report) {
    ScopedDrawingState saved{DrawingPart::cursor};
    set_window(1, 1, 3, 78);
    current_attr = 0x40;
    open_window();
    put_string_at(2, 2, " Printer not ready. Press a key");
    put_string_at(3, 3, text_in_field(queue_problem_words(report), 75));
    beep(tone_error);
    // A button still held from before must not dismiss the message, and the click that does must
    // not carry over to whatever reads the mouse next.
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
}

AbortStatus ask_abort() {
    ScopedDrawingState s;
    open_framed_window(11, 0, 13, 79, settings.color_highlight);
    put_string_at(12, 10, abort_text);
    delay_hundredths(50);
    AbortStatus status = AbortStatus::none;
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch == 27) {
            status = AbortStatus::all;
            break;
        }
        // Leaves the status at none, which lets the job go on. Keys other than Esc, C and T are
        // ignored.
        if (ch == 'C') break;
        if (ch == 'T') {
            status = AbortStatus::this_file;
            beep(tone_error);
            break;
        }
    }
    close_window();
    return status;
}

bool ask_page_range(PageRange& range) {
    ScopedDrawingState s;
    open_framed_window(10, 25, 15, 55, settings.color_highlight);
    uint16_t start = 1, last = 1;
    // The second question runs only after the first succeeds, so it sees the start just entered.
    // With start 5, an empty last page gives 5 and a typed 3 is asked again; a start of 0 is
    // raised to 1.
    bool ok = ask_page(11, "Start at page:", 1, 1, true, start) &&
              ask_page(14, "Last page    :", start, start, false, last);
    // Written only when both pages were given, so Esc at either question keeps the old range.
    if (ok) range = {true, start, last};
    close_window();
    return ok;
}

bool ask_copy_count(uint16_t& count) {
    ScopedDrawingState s;
    open_framed_window(1, 5, 3, 27, settings.color_mark);
    put_string_at(2, 6, "How many copies?");
    set_cursor(2, 23);
    bool changed = false;
    if (enter_number() && last_entry_length > 0) {
        ParsedNumber n = parse_decimal();
        if (n.ok) {
            // A larger number is cut to the limit, not refused: 150 gives 99.
            count = std::min<uint16_t>(n.value, copies_limit);
            changed = true;
        }
    }
    close_window();
    return changed;
}

bool confirm_print_file_name(FileRef& file, CellPlace cell) {
    ScopedDrawingState s;
    mouse_hide();
    bool print = true;
    open_framed_window(uint8_t(cell.row - 1), uint8_t(cell.col - 1), uint8_t(cell.row + 1),
                       uint8_t(cell.col + 13), settings.color_highlight);
    set_cursor(cell.row, cell.col);
    put_host_text(file.name, 12);
    // How the file will be read, on the box's lower edge.
    put_string_at(uint8_t(cell.row + 1), uint8_t(cell.col + encoding_label_offset),
                  encoding_label(file_text_encoding(file.path)));
    set_cursor(cell.row, cell.col);
    move_hw_cursor();
    show_cursor();
    wait_buttons_released();
    KeyOrClick answer = wait_key_or_click();
    uint8_t ch = key_char(answer.key);
    if (!answer.is_key) {
        // A click answers too: the left button prints, any other declines. The button is read
        // before the wait for its release.
        print = mouse_state.left != 0;
        wait_buttons_released();
    } else if (ch == 27) {
        print = false;
    } else if (ch != 13) {
        // Another name, typed from this key on in a wider box.
        close_window();
        // The first box is already closed here, so the single close_window at the end matches one
        // open window on every path.
        open_framed_window(uint8_t(cell.row - 1), 1, uint8_t(cell.row + 1), 69,
                           settings.color_highlight);
        set_cursor(cell.row, 2);
        // The key that began the new name goes back to the input, so the editor receives it as its
        // first key.
        pushed_back_key = {true, answer.key};
        LineField name = make_name_field(65);
        edit_line(name);
        std::string typed = line_field_text(name);
        // An empty name prints nothing; the list's own name stays the file it names.
        print = !line_field_cancelled(name) && !typed.empty();
        // Retyping the same name keeps the FileRef from the list; only a different name builds a
        // new one.
        if (print && typed != file.name) file = typed_file(typed);
    }
    close_window();
    hide_cursor();
    flush_keys();
    mouse_show();
    return print;
}
