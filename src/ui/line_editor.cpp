/*
 * Reads one line of typed text into a DOS-style field, and turns typed digits into a number or a
 * number into three screen columns. edit_line takes keys from next_key_or_cancel, echoes them at
 * the shared text_cursor and ends in finish_entry, which records the length in the field and in
 * last_entry_length. parse_decimal relies on that global, so it has to follow the edit of the same
 * field, before another edit replaces it.
 */
#include "ui/line_editor.h"

#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>

uint8_t last_entry_length = 0;
std::size_t last_entry_end = 2;
LineField number_field = make_line_field(3);
PushedBackKey pushed_back_key{};
uint8_t number_list_column = 0;

LineField make_line_field(uint8_t max_length) {
    LineField f;
    f.bytes[0] = max_length;
    f.bytes[2] = 0x0D;
    return f;
}

std::string line_field_text(const LineField& field) {
    if (line_field_cancelled(field)) return {};
    std::size_t n = field.bytes[1];
    return std::string(reinterpret_cast<const char*>(field.bytes.data() + 2), n);
}

namespace {

bool is_ordinary_character(uint8_t ch) {
    return ch >= 0x20 || ch == 0x1A || (ch >= 0x1C && ch <= 0x1F);
}

bool is_erase_key(Key k) {
    return key_char(k) == 0x08 || k == key_left;
}

// In edit_line count is at most field.size() - 4, so the zero byte at 3 + count is still inside
// the field. A cancelled entry keeps the typed text; its length becomes FFh, which parse_decimal
// refuses as longer than five.
void finish_entry(std::span<uint8_t> field, std::size_t count, bool cancelled) {
    field[2 + count] = 0x0D;
    field[3 + count] = 0;
    uint8_t length = cancelled ? entry_cancelled : uint8_t(count);
    field[1] = length;
    last_entry_length = length;
    last_entry_end = 2 + count;
}

Key next_key_or_cancel(bool& cancel) {
    for (;;) {
        mouse_read();
        if (mouse_state.present && mouse_state.right) {
            // The cancelling click ends here, not on the screen the entry returns to.
            mouse_take_click();
            cancel = true;
            return 0;
        }
        // A pushed-back key is handed out once and goes ahead of the keyboard, but a right click
        // goes ahead of both.
        if (pushed_back_key.present) {
            pushed_back_key.present = false;
            return pushed_back_key.key;
        }
        if (key_waiting()) return read_key();
        wait_for_input();
    }
}

} // namespace

void edit_line(std::span<uint8_t> field) {
    if (field.size() < 4) return;
    // Room for the text and its carriage return and zero byte inside the field.
    std::size_t max = std::min<std::size_t>(field[0], field.size() - 4);
    std::size_t count = 0;
    for (;;) {
        bool cancel = false;
        Key k = next_key_or_cancel(cancel);
        uint8_t ch = key_char(k);
        if (cancel || ch == 0x1B) {
            finish_entry(field, count, true);
            return;
        }
        if (ch == 0x0D) {
            finish_entry(field, count, false);
            return;
        }
        if (is_erase_key(k)) {
            if (count == 0) continue;
            --count;
            // cursor_left moves only text_cursor, so the output offset must be synced before the
            // blank is written; put_char then leaves text_cursor on the blanked cell.
            cursor_left();
            sync_output_position();
            put_char(' ');
            move_hw_cursor();
            continue;
        }
        if (!is_ordinary_character(ch) || count >= max) continue;
        field[2 + count] = ch;
        sync_output_position();
        put_char(ch);
        cursor_right();
        ++count;
    }
}

ParsedNumber parse_decimal(std::span<const uint8_t> field) {
    ParsedNumber result;
    unsigned length = last_entry_length;
    bool ok = length >= 1 && length <= 5 && field.size() >= 2 + length;
    uint32_t value = 0;
    for (unsigned i = 0; ok && i < length; ++i) {
        uint8_t ch = field[2 + i];
        value = value * 10;
        if (ch < '0' || ch > '9') {
            ok = false;
            break;
        }
        value += uint32_t(ch - '0');
        // Five digits reach at most 99999, so value cannot overflow: 65535 passes, while 70000
        // fails on its last digit.
        if (value > 65535) ok = false;
    }
    if (!ok) {
        beep(tone_error);
        return result;
    }
    result.value = uint16_t(value);
    result.ok = true;
    return result;
}

ParsedNumber parse_decimal(const LineField& field) {
    return parse_decimal(std::span<const uint8_t>(field.bytes));
}

void put_number3(unsigned n) {
    n %= 1000;
    char digits[3] = {char('0' + n / 100), char('0' + n / 10 % 10), char('0' + n % 10)};
    // Leading zeros become blanks but the last digit stays: 7 gives two blanks and 7, 105 stays
    // whole, and 1005, cut to 005, shows as 5.
    if (digits[0] == '0') {
        digits[0] = ' ';
        if (digits[1] == '0') digits[1] = ' ';
    }
    for (char d : digits) {
        sync_output_position();
        put_char(uint8_t(d));
        cursor_right();
    }
}

void put_number_next_in_list(unsigned n) {
    ++text_cursor.row;
    text_cursor.col = number_list_column;
    number_list_column = uint8_t(number_list_column + 5);
    put_number3(n);
}

void line_editor_reset_state() {
    last_entry_length = 0;
    last_entry_end = 2;
    number_field = make_line_field(3);
    pushed_back_key = PushedBackKey{};
    number_list_column = 0;
}
