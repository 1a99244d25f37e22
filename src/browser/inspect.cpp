/*
 * Finds form feeds, tabs, the smallest indentation and the longest line in the first 10240 bytes
 * of a file and shows them in a box. inspect_file reads the sample, inspect_sample scans it once
 * and measures backward and forward from line feeds, and the box is drawn from the result. A file
 * that cannot be opened or read yields the default results and no box.
 */
#include "browser/inspect.h"

#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::size_t sample_size = 10240;
constexpr int step_limit = 999;
// Shown when no examined line had text.
constexpr uint16_t no_margin_found = 1000;

bool is_line_end(uint8_t b) { return b == 0x0D || b == 0x0A; }

// Counts back from the line feed at lf to the nearest byte below 20h, stepping over carriage
// returns, so a tab or form feed ends the count just as the previous line feed does. "AB\r\n"
// gives 2.
uint16_t measure_line_before(const uint8_t* s, std::size_t lf) {
    uint16_t count = 0;
    int steps = 0;
    for (std::size_t j = lf; j > 0 && steps < step_limit; --j, ++steps) {
        uint8_t c = s[j - 1];
        if (c == 0x0D) continue;
        if (c < 0x20) break;
        ++count;
    }
    return count;
}

// The indentation of the line from `start`, or -1 when it holds no text.
int indentation_at(const uint8_t* s, std::size_t start, std::size_t n) {
    // A tab or other byte up to 20h counts as one column, so two spaces and a tab before text give
    // 3; 999 such bytes give -1.
    int indent = 0;
    for (std::size_t k = start; k < n && indent < step_limit; ++k) {
        if (is_line_end(s[k])) return -1;
        if (s[k] > 0x20) return indent;
        ++indent;
    }
    return -1;
}

constexpr std::size_t inspect_name_room = 17; // the box's top edge, columns 29 to 45
// The window with a long real name whole, below the box.
constexpr uint8_t whole_name_top = 14;
constexpr uint8_t whole_name_first_col = 2;
constexpr uint8_t whole_name_last_col = 77;
constexpr std::size_t whole_name_max_lines = 8;

// A real name longer than the box's title is shown whole below the box, wrapped.
bool show_whole_name(const FileRef& file) {
    std::string name = text_in_field(file.name, 0);
    if (name.size() <= inspect_name_room) return false;
    constexpr std::size_t width = whole_name_last_col - whole_name_first_col + 1;
    // Rounds up: 100 characters at 76 a line take 2 lines. With 8 lines the window's bottom edge
    // is on row 23, above the status line.
    std::size_t lines = std::min((name.size() + width - 1) / width, whole_name_max_lines);
    open_framed_window(whole_name_top, whole_name_first_col - 1, uint8_t(whole_name_top + lines + 1),
                       whole_name_last_col + 1, settings.color_highlight);
    current_attr = settings.color_mark;
    for (std::size_t line = 0; line < lines; ++line) {
        std::string piece = name.substr(line * width, width);
        if (line + 1 == lines && name.size() > lines * width) piece.back() = '\xAF';
        put_string_at(uint8_t(whole_name_top + 1 + line), whole_name_first_col, piece);
    }
    return true;
}

void show_inspect_box(const FileRef& file, const InspectResults& r) {
    set_window(8, 28, 13, 48);
    current_attr = settings.color_normal;
    open_window();
    open_framed_window(7, 27, 12, 47, settings.color_highlight);
    current_attr = settings.color_mark;
    put_string_at(7, 29, text_in_field(file.name, inspect_name_room));
    current_attr = settings.color_highlight;
    // The labels are one string, and its breaks must bring each label back to column 29.
    window_rect.left = 29;
    put_string_at(8, 29, "FORMFEEDS:\rLEFT MARGIN:\rTABS:\rLONGEST LINE:");
    put_string_at(8, 43, r.has_form_feeds ? "Yes" : " No");
    if (r.all_indented) {
        // A measured indentation is at most 998, so 1000 cannot be mistaken for one.
        set_cursor(9, 42);
        put_decimal(r.margin_found ? r.min_indent : no_margin_found, 4);
    } else {
        put_string_at(9, 43, " No");
    }
    put_string_at(10, 43, r.has_tabs ? "Yes" : " No");
    set_cursor(11, 42);
    // The subtraction is done in int, so a longest line of 0 gives -1 and shows as 1.
    put_decimal(std::clamp<int>(r.longest_line - 1, 1, 999), 4);
}

} // namespace

InspectResults inspect_sample(const uint8_t* s, std::size_t n) {
    InspectResults r;
    unsigned line_feeds = 0;
    for (std::size_t i = 0; i < n; ++i) {
        uint8_t b = s[i];
        if (b == 0x0C) r.has_form_feeds = true;
        if (b == 0x09) r.has_tabs = true;
        // The first line feed is only counted, so neither the first line's length nor the second
        // line's indentation is examined. In "A\nBCD\n  E\n" the second line feed gives length 3
        // and indentation 2.
        if (b != 0x0A || ++line_feeds < 2) continue;
        r.longest_line = std::max(r.longest_line, measure_line_before(s, i));
        int indent = indentation_at(s, i + 1, n);
        if (indent >= 0) {
            r.min_indent = std::min<uint16_t>(r.min_indent, uint16_t(indent));
            r.margin_found = true;
        }
        if (i + 1 < n && !is_line_end(s[i + 1]) && s[i + 1] > 0x20) r.all_indented = false;
    }
    return r;
}

InspectResults inspect_file(const FileRef& file, InspectCall call) {
    ScopedDrawingState saved;
    flush_keys();
    wait_buttons_released();
    InspectResults results;
    std::array<uint8_t, sample_size> sample;
    std::size_t count = 0;
    DosHandle h = dos_no_handle;
    bool ok = dos_open(file.path, DosAccess::read, h) == DosError::ok;
    DosFile opened(h);
    if (ok) ok = dos_read(h, sample, count) == DosError::ok;
    if (ok) {
        bool from_list = call == InspectCall::from_list;
        results = inspect_sample(sample.data(), count);
        show_inspect_box(file, results);
        bool whole_name = from_list && show_whole_name(file);
        if (from_list) wait_key_or_click();
        // show_inspect_box left two windows open, and the one with the whole name was opened after
        // them, so it closes first.
        if (whole_name) close_window();
        close_window();
        close_window();
    }
    return results;
}
