#include "viewer/viewer_page.h"

#include "core/file_encoding.h"
#include "core/settings.h"
#include "core/translate.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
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

// What a byte does to a line, with the control filter off and on: takes a column, or
// moves along the line without a mark, or needs the general reading (a line feed; and in
// UTF-8 text any byte that is not ASCII).
enum class ByteAction : uint8_t { column, to_tab_stop, back_one, nothing, general };
using ByteActions = std::array<ByteAction, 256>;
constexpr ByteActions byte_actions(bool filter, bool utf8) {
    ByteActions t{};
    for (int b = 0; b < 256; ++b) {
        ByteAction a = ByteAction::column;
        if (b == carriage_return || b == end_of_file_mark || (filter && b < 0x20))
            a = ByteAction::nothing;
        if (b == tab) a = ByteAction::to_tab_stop;
        if (b == backspace) a = ByteAction::back_one;
        if (b == line_feed || (utf8 && b >= 0x80)) a = ByteAction::general;
        t[std::size_t(b)] = a;
    }
    return t;
}
constexpr ByteActions cp437_actions = byte_actions(false, false);
constexpr ByteActions cp437_filtered_actions = byte_actions(true, false);
constexpr ByteActions utf8_actions = byte_actions(false, true);
constexpr ByteActions utf8_filtered_actions = byte_actions(true, true);

struct StatusText {
    uint8_t col;
    std::string_view text;
};
constexpr StatusText status_labels{19, "[~Esc~~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
                                       "Dn~]    [~Home~] [~End~]    "};
constexpr uint8_t status_name_col = 1;
constexpr std::size_t status_name_length = 12;
// A blank after the longest name, and the label ends before the first button.
constexpr uint8_t status_encoding_col = 14;

// Lines longer than the screen are cut at its right edge; their columns are still
// counted, so backspaces past the edge bring the text back in view.
void put_text_char(int row, int64_t col, uint8_t ch) {
    if (col >= view_text_cols) return;
    output_offset = uint16_t((row * view_text_cols + int(col)) * 2);
    put_char(ch);
}

// A page draw moves the window on by the length of the page; one longer than the
// window's first half leaves the top line behind it, so the window is read again there.
void keep_top_line_in_window(ViewSession& view) {
    if (view.buffer.top_line >= 0) return;
    view_load_window_at(view, view_file_position(view, view.buffer.top_line));
}

} // namespace

namespace {

// One line feed met by a page draw: its mark, the counts, and the next row.
bool end_text_line(ViewSession& view, int& row, int64_t col) {
    if (view.state.line_end_marks) put_text_char(row, col, line_end_mark);
    ++view.state.lines_met;
    ++view.state.lines_drawn;
    return ++row == view_text_rows;
}

// A line of a whole bound and more goes on on the next row; true when the page is full.
bool at_line_bound(ViewSession& view, int pos, int& row, int64_t& col, uint64_t& break_at) {
    if (view_file_position(view, pos) != break_at) return false;
    ++view.state.lines_met;
    ++view.state.lines_drawn;
    col = 0;
    break_at += view_line_bound;
    return ++row == view_text_rows;
}

void put_tab(int row, int64_t& col) {
    for (int n = tab_width - int(col % tab_width); n > 0; --n) put_text_char(row, col++, ' ');
}

enum class TextControl : uint8_t { none, done, page_full };

// The controls both encodings read alike: a carriage return and the end-of-file mark are
// dropped, a line feed ends the line, a tab and a backspace move along it. `none` for any
// other character.
TextControl text_control(ViewSession& view, char32_t ch, int pos, int& row, int64_t& col,
                         uint64_t& break_at) {
    if (ch == carriage_return || ch == end_of_file_mark) return TextControl::done;
    if (ch == line_feed) {
        if (end_text_line(view, row, col)) return TextControl::page_full;
        col = 0;
        break_at = view_line_break_after(view, pos);
    } else if (ch == tab) {
        put_tab(row, col);
    } else if (ch == backspace) {
        if (col > 0) --col;
    } else {
        return TextControl::none;
    }
    return TextControl::done;
}

// Where a run of bytes from pos must stop: the end of the window's bytes, or the break of
// the line.
int run_end(ViewSession& view, int pos, uint64_t break_at) {
    int end = view.buffer.data_end == view_no_data_end ? view_buffer_size : view.buffer.data_end;
    return int(std::min<uint64_t>(uint64_t(end),
                                  uint64_t(pos) + (break_at - view_file_position(view, pos))));
}

// One byte that takes a column; past the right edge it only moves the column, and so do
// the column bytes that follow it there, up to `end`.
void put_column_byte(ViewSession& view, int& pos, int end, const ByteActions& actions, int row,
                     int64_t& col, uint8_t shown) {
    if (col < view_text_cols) {
        put_text_char(row, col++, shown);
        return;
    }
    const uint8_t* bytes = view.buffer.bytes.data();
    int from = pos;
    while (pos + 1 < end && actions[bytes[std::size_t(pos + 1)]] == ByteAction::column) ++pos;
    col += pos - from + 1;
}

// A tab; past the right edge it only moves the column.
void move_by_tab(int row, int64_t& col) {
    if (col < view_text_cols)
        put_tab(row, col);
    else
        col += tab_width - col % tab_width;
}

// A character of UTF-8 text in its cells; one that does not fit before the right edge
// is cut with the rest of the line. Translation replaces what is not ASCII.
void put_utf8_char(ViewSession& view, int row, int64_t& col, char32_t ch) {
    int columns = char_columns(ch);
    if (columns == 0) {
        if (col > 0 && col <= view_text_cols) {
            output_offset = uint16_t((row * view_text_cols + int(col)) * 2);
            put_combining_mark(ch);
        }
        return;
    }
    if (view.state.translate && ch >= 0x80) {
        int b = cp437_printable_byte(ch);
        // One byte, as a printer without box graphics gets it.
        put_text_char(row, col++, translate_char(b >= 0 ? uint8_t(b) : uint8_t(0x80)));
        return;
    }
    if (col + columns <= view_text_cols) {
        output_offset = uint16_t((row * view_text_cols + int(col)) * 2);
        put_unicode_char(ch);
    }
    col += columns;
}

void put_substitutes(int row, int64_t& col, int count) {
    for (; count > 0; --count, ++col) {
        if (col >= view_text_cols) continue;
        output_offset = uint16_t((row * view_text_cols + int(col)) * 2);
        put_substitute();
    }
}

// The whole UTF-8 character at pos, when the bytes up to `end` hold one, in its cells;
// false for a byte that is not part of a whole character there, which is left to the
// decoder.
bool put_whole_utf8_char(ViewSession& view, int& pos, int end, int row, int64_t& col) {
    const uint8_t* bytes = view.buffer.bytes.data();
    uint8_t lead = bytes[std::size_t(pos)];
    // Two-byte characters (Latin letters with marks, Greek, Cyrillic...) at once.
    if (lead >= 0xC2 && lead <= 0xDF && pos + 1 < end &&
        (bytes[std::size_t(pos + 1)] & 0xC0) == 0x80) {
        put_utf8_char(view, row, col,
                      char32_t((lead & 0x1F) << 6 | (bytes[std::size_t(pos + 1)] & 0x3F)));
        pos += 2;
        return true;
    }
    Utf8Decoder decoder;
    Utf8Step step;
    int at = pos;
    do {
        step = utf8_feed(decoder, bytes[std::size_t(at++)]);
    } while (!step.has_char && step.bad == 0 && at < end);
    if (!step.has_char || step.bad != 0) return false;
    put_utf8_char(view, row, col, step.ch);
    pos = at;
    return true;
}

// Draws the bytes from pos on that need no more than their action, and in UTF-8 text the
// whole characters, up to a line feed, the end of the window's bytes or the break of the
// line, in one loop: lines far longer than the screen (of tabs, carriage returns,
// backspaces...) pass quickly. In UTF-8 text only the controls are translated.
void draw_run(ViewSession& view, int& pos, int row, int64_t& col, uint64_t break_at) {
    const bool utf8 = view.state.encoding == TextEncoding::utf8;
    const ByteActions& actions = settings.filter_controls
                                     ? (utf8 ? utf8_filtered_actions : cp437_filtered_actions)
                                     : (utf8 ? utf8_actions : cp437_actions);
    const int end = run_end(view, pos, break_at);
    const uint8_t* bytes = view.buffer.bytes.data();
    while (pos < end) {
        uint8_t b = bytes[std::size_t(pos)];
        switch (actions[b]) {
        case ByteAction::column: {
            bool translated = view.state.translate && (!utf8 || b < 0x20);
            put_column_byte(view, pos, end, actions, row, col, translated ? translate_char(b) : b);
            break;
        }
        case ByteAction::to_tab_stop:
            move_by_tab(row, col);
            break;
        case ByteAction::back_one:
            if (col > 0) --col;
            break;
        case ByteAction::nothing:
            break;
        case ByteAction::general:
            if (b < 0x80 || !utf8 || !put_whole_utf8_char(view, pos, end, row, col)) return;
            continue;
        }
        ++pos;
    }
}

// Draws the page of a code page 437 file: a byte is a character.
bool draw_cp437_page(ViewSession& view) {
    int pos = int(view.buffer.top_line);
    int row = 0;
    int64_t col = 0;
    uint64_t break_at = view_line_break_after(view, pos);
    for (;;) {
        if (at_line_bound(view, pos, row, col, break_at)) return false;
        draw_run(view, pos, row, col, break_at);
        if (view_file_position(view, pos) == break_at) continue;
        int c = view_next_char(view, pos);
        if (c == view_no_char) return true;
        auto ch = uint8_t(c);
        TextControl control = text_control(view, ch, pos, row, col, break_at);
        if (control == TextControl::page_full) return false;
        if (control == TextControl::none && !(settings.filter_controls && ch < 0x20))
            put_text_char(row, col++, view.state.translate ? translate_char(ch) : ch);
    }
}

// Draws the page of a UTF-8 file: a character, or a substitute for each byte that is not
// part of one, takes its columns.
bool draw_utf8_page(ViewSession& view) {
    int pos = int(view.buffer.top_line);
    int row = 0;
    int64_t col = 0;
    Utf8Decoder decoder;
    uint64_t break_at = view_line_break_after(view, pos);
    for (;;) {
        // A character cut by the bound of a long line is finished on the next row.
        if (at_line_bound(view, pos, row, col, break_at)) return false;
        if (utf8_idle(decoder)) draw_run(view, pos, row, col, break_at);
        if (view_file_position(view, pos) == break_at) continue;
        int c = view_next_char(view, pos);
        if (c == view_no_char) {
            put_substitutes(row, col, utf8_finish(decoder));
            return true;
        }
        Utf8Step step = utf8_feed(decoder, uint8_t(c));
        put_substitutes(row, col, step.bad);
        if (!step.has_char) continue;
        char32_t ch = step.ch;
        TextControl control = text_control(view, ch, pos, row, col, break_at);
        if (control == TextControl::page_full) return false;
        if (control == TextControl::done) continue;
        if (ch < 0x20) {
            if (!settings.filter_controls)
                put_text_char(row, col++,
                              view.state.translate ? translate_char(uint8_t(ch)) : uint8_t(ch));
        } else {
            put_utf8_char(view, row, col, ch);
        }
    }
}

} // namespace

bool view_draw_page(ViewSession& view) {
    scrolled_this_draw = false;
    if (view.state.buffer_moved) {
        clear_text_area();
        view.state.buffer_moved = false;
    }
    view.state.lines_drawn = 0;
    bool end_met =
        view.state.encoding == TextEncoding::utf8 ? draw_utf8_page(view) : draw_cp437_page(view);
    keep_top_line_in_window(view);
    return end_met;
}

void view_redraw_in_place(ViewSession& view) {
    if (view.state.fits_on_one_screen) {
        view_home(view);
        view_draw_page(view);
        view.state.end_reached = false;
        return;
    }
    view.state.end_reached = false;
    view.state.top_reached = false;
    clear_text_area();
}

void draw_view_status_line(ViewSession& view) {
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
    set_cursor(view_status_row, status_name_col);
    put_host_text(view.name, status_name_length);
    // The encoding U chose stands out from the one found in the file.
    bool chosen = current_encoding_choice() != EncodingChoice::automatic;
    current_attr = chosen ? settings.color_cursor : settings.color_highlight;
    put_string_at(view_status_row, status_encoding_col, encoding_label(view.state.encoding));
    mouse_show();
}
