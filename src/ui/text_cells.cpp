#include "ui/text_cells.h"

#include "core/utf8.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "ui/screen.h"

#include <string>
#include <vector>

namespace {

constexpr uint16_t page_bytes = screen_rows * screen_cols * 2;
constexpr uint8_t field_cut_mark = 0xAF;

// Null past the page: callers then drop the write but still advance the offset.
Cell* cell_at_output(uint16_t offset) {
    return offset + 1 < page_bytes ? &video_cell_at_offset(offset) : nullptr;
}

// A character of host text with its columns (marks have none); a name that is not
// UTF-8 is shown as code page 437 bytes, as every name was before.
struct Shown {
    char32_t ch;
    int columns;
    // -1 marks a decoded character; 0 to 255 is a code page 437 byte, and ch is then unused.
    int byte = -1;
};

// The characters of valid UTF-8 text; false for any other text.
bool decode_whole(std::string_view text, std::vector<Shown>& out) {
    Utf8Decoder d;
    for (char c : text) {
        Utf8Step step = utf8_feed(d, uint8_t(c));
        if (step.bad) return false;
        if (!step.has_char) continue;
        // Control characters (C0 and C1) have no glyph.
        bool control = step.ch < 0x20 || (step.ch >= 0x80 && step.ch < 0xA0);
        char32_t ch = control ? char32_t('?') : step.ch;
        out.push_back({ch, char_columns(ch)});
    }
    return utf8_idle(d);
}

std::vector<Shown> shown_chars(std::string_view text) {
    std::vector<Shown> chars;
    if (decode_whole(text, chars)) return chars;
    // Characters decoded before the bad byte are still in the list and would be shown twice.
    chars.clear();
    for (char c : host_text_to_cp437(text)) chars.push_back({0, 1, uint8_t(c)});
    return chars;
}

std::size_t columns_of(const std::vector<Shown>& chars, std::size_t from = 0) {
    std::size_t columns = 0;
    for (std::size_t i = from; i < chars.size(); ++i) columns += std::size_t(chars[i].columns);
    return columns;
}

void put_shown(const Shown& s) {
    if (s.byte >= 0)
        put_char(uint8_t(s.byte));
    else if (s.columns == 0)
        put_combining_mark(s.ch);
    else
        put_unicode_char(s.ch);
}

// The characters from `next` on that fit a field of `room` columns at output_offset; a
// cut field ends with a closing 0xAF in its last column. Returns the columns used and
// leaves `next` at the first character not shown.
std::size_t put_field(const std::vector<Shown>& chars, std::size_t& next, std::size_t room,
                      bool cut) {
    std::size_t limit = cut ? room - 1 : room;
    std::size_t used = 0;
    for (; next < chars.size(); ++next) {
        const Shown& s = chars[next];
        if (used + std::size_t(s.columns) > limit) break;
        // A mark before any character of the field has no base in it.
        if (s.columns == 0 && used == 0) continue;
        put_shown(s);
        used += std::size_t(s.columns);
    }
    if (cut) {
        for (; used < limit; ++used) put_char(' ');
        put_char(field_cut_mark);
        ++used;
    }
    return used;
}

void end_at_column(std::size_t used) {
    text_cursor.col = uint8_t(text_cursor.col + used);
    move_hw_cursor();
}

} // namespace

int put_unicode_char(char32_t ch) {
    int cp437 = ch < 0x80 ? int(ch) : cp437_printable_byte(ch);
    if (cp437 >= 0) {
        put_char(uint8_t(cp437));
        return 1;
    }
    // Anything but 2 counts as one column, so a mark passed here would take a cell; put_shown
    // sends marks elsewhere.
    int columns = char_columns(ch) == 2 ? 2 : 1;
    uint8_t stand_in = cp437_byte_for(ch);
    if (Cell* cell = cell_at_output(output_offset)) {
        *cell =
            Cell{stand_in, current_attr, columns == 2 ? CellPart::wide_left : CellPart::whole, ch};
    }
    output_offset = uint16_t(output_offset + 2);
    if (columns == 2) {
        if (Cell* cell = cell_at_output(output_offset))
            *cell = Cell{' ', current_attr, CellPart::wide_right, ch};
        output_offset = uint16_t(output_offset + 2);
    }
    return columns;
}

void put_combining_mark(char32_t mark) {
    // With no cell before the offset, the subtraction would wrap round.
    if (output_offset < 2) return;
    uint16_t before = uint16_t(output_offset - 2);
    Cell* cell = cell_at_output(before);
    // Marks belong to the left half: after a wide character at offsets 10 and 12, the mark goes to
    // 10.
    if (cell && cell->part == CellPart::wide_right && before >= 2)
        cell = cell_at_output(before - 2);
    if (!cell) return;
    // The first free slot takes the mark; when all are filled it is dropped.
    for (char32_t& slot : cell->marks) {
        if (slot == 0) {
            slot = mark;
            return;
        }
    }
}

void put_substitute() {
    if (Cell* cell = cell_at_output(output_offset))
        *cell = Cell{cp437_fallback, current_attr, CellPart::whole, substitute_char};
    output_offset = uint16_t(output_offset + 2);
}

std::size_t host_text_columns(std::string_view text) {
    return columns_of(shown_chars(text));
}

void put_host_text(std::string_view text, std::size_t room) {
    std::vector<Shown> chars = shown_chars(text);
    std::size_t total = columns_of(chars);
    bool cut = room > 0 && total > room;
    std::size_t next = 0;
    sync_output_position();
    end_at_column(put_field(chars, next, cut ? room : total, cut));
}

void put_host_text_rows(std::string_view text, uint8_t row, uint8_t col, std::size_t width,
                        std::size_t rows) {
    std::vector<Shown> chars = shown_chars(text);
    std::size_t next = 0;
    for (std::size_t r = 0; r < rows && next < chars.size(); ++r) {
        bool cut = r + 1 == rows && columns_of(chars, next) > width;
        set_cursor(uint8_t(row + r), col);
        sync_output_position();
        end_at_column(put_field(chars, next, width, cut));
    }
}

void put_host_text_tail(std::string_view text, std::size_t columns) {
    std::vector<Shown> chars = shown_chars(text);
    std::size_t total = columns_of(chars);
    std::size_t skip = total > columns ? total - columns : 0;
    std::size_t passed = 0;
    std::size_t used = 0;
    sync_output_position();
    for (const Shown& s : chars) {
        if (passed < skip) {
            // With skip 3 and two wide characters, passed goes 2, then 4: one column too many, so
            // one blank is put.
            passed += std::size_t(s.columns);
            // A wide character cut in two leaves a blank.
            for (; passed > skip && used < passed - skip; ++used) put_char(' ');
            continue;
        }
        // The base was skipped, so the mark would land on the cell left of the field.
        if (s.columns == 0 && used == 0) continue;
        put_shown(s);
        used += std::size_t(s.columns);
    }
    end_at_column(used);
}
