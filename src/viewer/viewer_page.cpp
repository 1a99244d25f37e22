#include "viewer/viewer_page.h"

#include "browser/file_table.h"
#include "core/settings.h"
#include "core/translate.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "viewer/viewer_buffer.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t end_of_file_mark = 0x1A;
constexpr uint8_t tab = 0x09;
constexpr uint8_t backspace = 0x08;
constexpr uint8_t line_end_mark = 0x11;
constexpr int tab_width = 8;

constexpr bool is_special(uint8_t b) {
    return b == line_feed || b == carriage_return || b == end_of_file_mark || b == tab ||
           b == backspace;
}

// Bytes that take exactly one column, with the control filter off and on.
using ByteClass = std::array<bool, 256>;
constexpr ByteClass one_column_table(bool filter) {
    ByteClass t{};
    for (int b = 0; b < 256; ++b)
        t[std::size_t(b)] = !is_special(uint8_t(b)) && !(filter && b < 0x20);
    return t;
}
constexpr ByteClass one_column_unfiltered = one_column_table(false);
constexpr ByteClass one_column_filtered = one_column_table(true);

struct StatusText {
    uint8_t col;
    std::string_view text;
};
constexpr StatusText status_labels{19, "[~Esc~~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
                                       "Dn~]    [~Home~] [~End~]    "};
constexpr uint8_t status_name_col = 1;
constexpr std::size_t status_name_length = 12;

// Lines longer than the screen are cut at its right edge; their columns are still
// counted, so backspaces past the edge bring the text back in view.
void put_text_char(int row, int64_t col, uint8_t ch) {
    if (col >= view_text_cols) return;
    output_offset = uint16_t((row * view_text_cols + int(col)) * 2);
    put_char(ch);
}

// Past the right edge a run of one-column bytes only moves the column: it is stepped over
// at once, which keeps files without line feeds quick to pass.
void skip_hidden_run(int& pos, int64_t& col, uint64_t break_at) {
    const ByteClass& one_column =
        settings.filter_controls ? one_column_filtered : one_column_unfiltered;
    int end = view_buffer.data_end == view_no_data_end ? view_buffer_size : view_buffer.data_end;
    end = int(
        std::min<uint64_t>(uint64_t(end), uint64_t(pos) + (break_at - view_file_position(pos))));
    int run = pos;
    while (run < end && one_column[view_buffer.bytes[std::size_t(run)]]) ++run;
    col += run - pos;
    pos = run;
}

// A page draw moves the window on by the length of the page; one longer than the
// window's first half leaves the top line behind it, so the window is read again there.
void keep_top_line_in_window() {
    if (view_buffer.top_line >= 0) return;
    view_load_window_at(view_file_position(view_buffer.top_line));
}

} // namespace

bool view_draw_page() {
    scrolled_this_draw = false;
    if (view_state.buffer_moved) {
        clear_text_area();
        view_state.buffer_moved = false;
    }
    int pos = view_buffer.top_line;
    int row = 0;
    int64_t col = 0;
    view_state.lines_drawn = 0;
    bool end_met = false;
    uint64_t break_at = view_line_break_after(pos);
    for (;;) {
        if (view_file_position(pos) == break_at) {
            // A line of a whole bound and more goes on on the next row.
            ++view_state.lines_met;
            ++view_state.lines_drawn;
            col = 0;
            break_at += view_line_bound;
            if (++row == view_text_rows) break;
        }
        if (col >= view_text_cols) skip_hidden_run(pos, col, break_at);
        if (view_file_position(pos) == break_at) continue;
        int c = view_next_char(pos);
        if (c == view_no_char) {
            end_met = true;
            break;
        }
        uint8_t ch = uint8_t(c);
        if (ch == carriage_return || ch == end_of_file_mark) continue;
        if (ch == line_feed) {
            if (view_state.line_end_marks) put_text_char(row, col, line_end_mark);
            ++view_state.lines_met;
            ++view_state.lines_drawn;
            col = 0;
            break_at = view_line_break_after(pos);
            if (++row == view_text_rows) break;
        } else if (ch == tab) {
            for (int n = tab_width - int(col % tab_width); n > 0; --n)
                put_text_char(row, col++, ' ');
        } else if (ch == backspace) {
            if (col > 0) --col;
        } else if (!(settings.filter_controls && ch < 0x20)) {
            put_text_char(row, col++, view_state.translate ? translate_char(ch) : ch);
        }
    }
    keep_top_line_in_window();
    return end_met;
}

void view_redraw_in_place() {
    if (view_state.fits_on_one_screen) {
        view_home();
        view_draw_page();
        view_state.end_reached = false;
        return;
    }
    view_state.end_reached = false;
    view_state.top_reached = false;
    clear_text_area();
}

void draw_view_status_line() {
    mouse_hide();
    ScopedDrawingState saved;
    current_attr = settings.color_mark;
    set_window(view_status_row, 0, view_status_row, 79);
    clear_window();
    window_rect = saved.window;
    current_attr = settings.color_highlight;
    transparent_spaces = true;
    put_string_at(view_status_row, status_labels.col, status_labels.text);
    transparent_spaces = false;
    current_attr = settings.color_mark;
    put_string_at(view_status_row, status_name_col,
                  current_name_in_field(status_name_length));
    mouse_show();
}
