/*
 * Lets the user replace the characters drawn for box graphics and shows a sample grid of them. The
 * editor goes through the kinds in order, puts each IBM character beside its current replacement
 * and writes an accepted entry straight into settings.box_chars; the other characters above 127
 * get a question of their own at the end. The sample reads the same table, or the IBM characters
 * while translation is off, so an edit appears when the sample is next drawn.
 */
#include "setup/box_chars.h"

#include "core/settings.h"
#include "core/translate.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

#include <array>
#include <string_view>

namespace {

// The value lies one past other_above_127, so show_box_sample tests for it before it indexes a
// table.
constexpr auto no_kind = BoxKind(other_above_127 + 1); // a blank cell of the sample

// The sample shape, five rows of five, by kind.
constexpr std::array<std::array<BoxKind, 5>, 5> sample_shape = {{
    {top_left, horizontal, top_tee, horizontal, top_right},
    {vertical, no_kind, vertical, no_kind, vertical},
    {left_tee, horizontal, cross, horizontal, right_tee},
    {vertical, no_kind, vertical, no_kind, vertical},
    {bottom_left, horizontal, bottom_tee, horizontal, bottom_right},
}};
constexpr uint8_t sample_row = 9;
constexpr uint8_t sample_col = 44;
constexpr uint8_t other_sample_row = 15;

// The editor window.
constexpr uint8_t editor_text_col = 7;
constexpr uint8_t editor_entry_col = 30;
constexpr uint8_t editor_kind_row = 13;
constexpr uint8_t editor_entry_row = 15;
constexpr std::string_view editor_text = "Change IBM Character\r\r                 to:";
constexpr std::string_view other_kind_text = "Other characters\r       above 127";

// One kind: shows the current replacement and takes a one-character entry. False after Esc.
bool edit_box_char(std::size_t kind) {
    put_char_at(editor_entry_row, editor_entry_col, settings.box_chars[kind]);
    LineField field = make_line_field(1);
    set_cursor(editor_entry_row, editor_entry_col);
    move_hw_cursor();
    edit_line(field);
    if (line_field_cancelled(field)) return false;
    // Only an entry of exactly one character is stored. An empty one keeps the old replacement and
    // still returns true, so the editor moves on to the next kind.
    if (field.bytes[1] == 1) settings.box_chars[kind] = field.bytes[2];
    return true;
}

} // namespace

void edit_box_chars() {
    ScopedDrawingState saved{DrawingPart::cursor};
    open_framed_window(12, 5, 17, 50, settings.color_normal);
    // A \r in the text returns to the window's left edge, so the edge is moved to the text column
    // first.
    window_rect.left = editor_text_col;
    put_string_at(editor_kind_row, editor_text_col, editor_text);
    show_cursor();
    bool finished = false;
    // Esc ends the loop and skips the last question too, but replacements entered before it stay,
    // as each was stored at once.
    for (std::size_t kind = 0; kind < box_kind_count && !finished; ++kind) {
        put_char_at(editor_kind_row, editor_entry_col, uint8_t(ibm_box_kinds[kind]));
        finished = !edit_box_char(kind);
    }
    if (!finished) {
        window_rect.left = editor_entry_col;
        put_string_at(editor_kind_row, editor_entry_col, other_kind_text);
        edit_box_char(other_above_127);
    }
    close_window();
    hide_cursor();
}

void show_box_sample() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = settings.color_mark;
    bool ibm = settings.box_translate == 0;
    for (std::size_t r = 0; r < sample_shape.size(); ++r) {
        for (std::size_t c = 0; c < sample_shape[r].size(); ++c) {
            BoxKind kind = sample_shape[r][c];
            uint8_t ch = ' ';
            if (kind != no_kind) ch = ibm ? uint8_t(ibm_box_kinds[kind]) : settings.box_chars[kind];
            put_char_at(uint8_t(sample_row + r), uint8_t(sample_col + c), ch);
        }
    }
    // The other-characters row belongs to the user sample; the IBM sample leaves it blank.
    uint8_t other = ibm ? uint8_t(' ') : settings.box_chars[other_above_127];
    for (uint8_t c = 0; c < 5; ++c) put_char_at(other_sample_row, uint8_t(sample_col + c), other);
}
