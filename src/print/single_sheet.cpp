#include "print/single_sheet.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/output.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <string>

namespace {

const std::string sheet_band(34, '\xB0');

struct Text {
    uint8_t row;
    uint8_t col;
    std::string_view text;
};

const Text prompt_texts[] = {
    {8, 9, sheet_band},
    {9, 9, "S I N G L E   S H E E T   F E E D"},
    {10, 9, sheet_band},
    {12, 9, "Insert page:       and press a key."},
};

bool prompts_left() {
    return !(formatter.range_active &&
             formatter.sheet_number > formatter.last_page - formatter.start_page);
}

} // namespace

bool sheet_prompt() {
    if (formatter.first_sheet)
        formatter.first_sheet = false;
    else
        ++formatter.sheet_number;
    TextCursor saved = text_cursor;
    WindowRect saved_window = window_rect;
    uint8_t saved_attr = current_attr;
    open_framed_window(7, 7, 18, 63, settings.color_highlight);
    for (const Text& t : prompt_texts) put_string_at(t.row, t.col, t.text);
    set_cursor(12, 21);
    put_decimal(formatter.sheet_number, 5);
    wait_buttons_released();
    KeyOrClick answer = wait_key_or_click();
    wait_buttons_released();
    close_window();
    window_rect = saved_window;
    current_attr = saved_attr;
    text_cursor = saved;
    bool cancelled = answer.is_key && (key_char(answer.key) == 27 || key_scan(answer.key) == 1);
    if (!cancelled) return true;
    formatter.abort_status = abort_sheet_cancelled;
    formatter.last_char = 12;
    return false;
}

void write_single_sheet(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes) {
        if (formatter.abort_status == abort_sheet_cancelled) return;
        if (b != single_sheet_page_end) write_byte(b);
        if ((b == 12 || b == single_sheet_page_end) && prompts_left()) sheet_prompt();
    }
}
