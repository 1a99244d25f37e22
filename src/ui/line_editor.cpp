#include "ui/line_editor.h"

#include "core/utf8.h"
#include "platform/cp437.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "ui/tone.h"

#include <algorithm>

namespace {

// Everything the editor keeps between entries; line_editor_reset_state() puts a fresh one in.
struct LineEditorState {
    uint8_t last_entry_length = 0;
    std::size_t last_entry_end = 2;
    LineField number_field = make_line_field(3);
    PushedBackKey pushed_back_key{};
    uint8_t number_list_column = 0;
};

LineEditorState editor;

} // namespace

uint8_t& last_entry_length = editor.last_entry_length;
std::size_t& last_entry_end = editor.last_entry_end;
LineField& number_field = editor.number_field;
PushedBackKey& pushed_back_key = editor.pushed_back_key;
uint8_t& number_list_column = editor.number_list_column;

LineField make_line_field(uint8_t max_length) {
    LineField f;
    f.bytes[0] = max_length;
    f.bytes[2] = 0x0D;
    return f;
}

LineField make_name_field(uint8_t max_length) {
    LineField f = make_line_field(max_length);
    f.holds_characters = terminal_info().utf8;
    return f;
}

std::string line_field_text(const LineField& field) {
    if (line_field_cancelled(field)) return {};
    std::size_t n = field.bytes[1];
    if (!field.holds_characters)
        return std::string(reinterpret_cast<const char*>(field.bytes.data() + 2), n);
    std::string text;
    for (std::size_t i = 0; i < n && i < field.characters.size(); ++i)
        append_utf8(text, field.characters[i]);
    return text;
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

// A character a name can hold beyond what code page 437 has: one that takes a cell or two
// of its own (no control, no combining mark) and is a character at all.
bool usable_in_name(char32_t ch) {
    bool control = ch < 0x20 || (ch >= 0x7F && ch < 0xA0);
    bool surrogate = ch >= 0xD800 && ch <= 0xDFFF;
    return !control && !surrogate && ch <= 0x10FFFF && char_columns(ch) > 0;
}

// What a key puts into the entry: its byte, and with characters its character too.
struct Typed {
    enum class Kind : uint8_t { take, ignore, refuse } kind = Kind::ignore;
    uint8_t byte = 0;
    char32_t ch = 0;
    int columns = 1;
};

Typed typed_of(Key k, bool characters) {
    if (is_character_key(k)) {
        char32_t ch = key_code_point(k);
        if (!characters || !usable_in_name(ch)) return {Typed::Kind::refuse};
        return {Typed::Kind::take, cp437_byte_for(ch), ch, char_columns(ch) == 2 ? 2 : 1};
    }
    uint8_t byte = key_char(k);
    if (!is_ordinary_character(byte)) return {};
    return {Typed::Kind::take, byte, byte < 0x80 ? char32_t(byte) : cp437_to_unicode[byte], 1};
}

// The entry so far: its bytes in the field and, for a field of characters, the characters.
struct Entry {
    std::span<uint8_t> field;
    std::u32string* characters;
    std::size_t max;
    std::size_t count = 0;
    std::size_t columns = 0;
    // Columns the entry is shown in from `origin`, when fewer than it may take: 0 for all.
    std::size_t room = 0;
    TextCursor origin{};
};

int columns_at(const Entry& e, std::size_t i) {
    return e.characters && char_columns((*e.characters)[i]) == 2 ? 2 : 1;
}

int columns_of_last(const Entry& e) {
    return columns_at(e, e.count - 1);
}

// Where text goes on to the left of a scrolled entry.
constexpr uint8_t scrolled_mark = 0xAE;

// An entry longer than its room shows its end, the cursor after it, and the mark first.
void show_in_room(const Entry& e) {
    std::size_t room = e.room - 1; // the cursor's cell
    std::size_t first = e.count, used = 0;
    while (first > 0 && used + std::size_t(columns_at(e, first - 1)) <= room)
        used += std::size_t(columns_at(e, --first));
    bool cut = first > 0;
    while (cut && used + 1 > room) used -= std::size_t(columns_at(e, first++));
    text_cursor = e.origin;
    auto put = [](uint8_t byte, char32_t ch, int columns) {
        sync_output_position();
        if (ch)
            put_unicode_char(ch);
        else
            put_char(byte);
        for (int i = 0; i < columns; ++i) cursor_right();
    };
    if (cut) put(scrolled_mark, 0, 1);
    for (std::size_t i = first; i < e.count; ++i)
        put(e.field[2 + i], e.characters ? (*e.characters)[i] : 0, columns_at(e, i));
    TextCursor end = text_cursor;
    while (text_cursor.col < e.origin.col + e.room) put(' ', 0, 1);
    text_cursor = end;
    move_hw_cursor();
}

void erase_last(Entry& e) {
    if (e.count == 0) return;
    int columns = columns_of_last(e);
    if (e.characters) e.characters->pop_back();
    --e.count;
    e.columns -= std::size_t(columns);
    if (e.room) {
        show_in_room(e);
        return;
    }
    for (int i = 0; i < columns; ++i) {
        cursor_left();
        sync_output_position();
        put_char(' ');
    }
    move_hw_cursor();
}

void add_typed(Entry& e, const Typed& t) {
    // At the maximum a character is ignored; a wide one that the row cannot hold whole
    // cannot be used there.
    if (e.columns + std::size_t(t.columns) > e.max) return;
    if (e.room) {
        e.field[2 + e.count] = t.byte;
        if (e.characters) e.characters->push_back(t.ch);
        ++e.count;
        e.columns += std::size_t(t.columns);
        show_in_room(e);
        return;
    }
    if (t.columns == 2 && text_cursor.col == screen_cols - 1) {
        beep(tone_error);
        return;
    }
    e.field[2 + e.count] = t.byte;
    sync_output_position();
    if (e.characters) {
        e.characters->push_back(t.ch);
        put_unicode_char(t.ch);
    } else {
        put_char(t.byte);
    }
    for (int i = 0; i < t.columns; ++i) cursor_right();
    ++e.count;
    e.columns += std::size_t(t.columns);
}

void edit_entry(std::span<uint8_t> field, std::u32string* characters, std::size_t room) {
    if (field.size() < 4) return;
    // Room for the text and its carriage return and zero byte inside the field.
    Entry e{field, characters, std::min<std::size_t>(field[0], field.size() - 4)};
    // Scrolled only where the entry could run past its room, in a room for two cells or more.
    if (room >= 2 && room < e.max + 1) {
        e.room = std::min<std::size_t>(room, screen_cols - text_cursor.col);
        e.origin = text_cursor;
    }
    if (characters) characters->clear();
    // The cursor shows where typing goes before the first key, too.
    move_hw_cursor();
    for (;;) {
        bool cancel = false;
        Key k = next_key_or_cancel(cancel);
        uint8_t ch = key_char(k);
        if (cancel || ch == 0x1B || ch == 0x0D) {
            finish_entry(field, e.count, ch != 0x0D);
            return;
        }
        if (is_erase_key(k)) {
            erase_last(e);
            continue;
        }
        Typed typed = typed_of(k, characters != nullptr);
        if (typed.kind == Typed::Kind::refuse) beep(tone_error);
        if (typed.kind == Typed::Kind::take) add_typed(e, typed);
    }
}

} // namespace

void edit_line(std::span<uint8_t> field) {
    edit_entry(field, nullptr, 0);
}

void edit_line(LineField& field, std::size_t room) {
    edit_entry(field.bytes, field.holds_characters ? &field.characters : nullptr, room);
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
    editor = LineEditorState{};
}
