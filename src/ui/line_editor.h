// The one-line editor for typed input, the decimal parser and the three-digit writer.
#pragma once

#include "platform/keys.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>

// Same layout as DOS buffered input: maximum length, entered length (FFh when the entry
// was cancelled), then the text ended by a carriage return and a zero byte.
constexpr std::size_t line_field_bytes = 2 + 255 + 2;
struct LineField {
    std::array<uint8_t, line_field_bytes> bytes{};
    // A name field on a system whose names are UTF-8 holds characters: one for each byte
    // of the entry, which holds the code page 437 byte that stands for it. The maximum
    // then counts the columns the characters take (two for a wide one).
    bool holds_characters = false;
    std::u32string characters;
};

constexpr uint8_t entry_cancelled = 0xFF;

LineField make_line_field(uint8_t max_length);
// A field for a file name or a path. On a system whose names are UTF-8 it takes any
// character the screen can show, and its text is UTF-8; elsewhere it is a field of code
// page 437 bytes as any other. A character a field cannot take sounds the error tone.
LineField make_name_field(uint8_t max_length);
// The entered text (empty after a cancel).
std::string line_field_text(const LineField& field);
inline bool line_field_cancelled(const LineField& field) { return field.bytes[1] == entry_cancelled; }

// The parts of the editor's record its callers read and set by name.
extern uint8_t& last_entry_length;
extern std::size_t& last_entry_end; // index of the carriage return in the field
extern LineField& number_field;     // the shared three-character field of numeric prompts

struct PushedBackKey {
    bool present = false;
    Key key = 0;
};
extern PushedBackKey& pushed_back_key;

// Edits at text_cursor; never writes past the end of `field`.
void edit_line(std::span<uint8_t> field);
// With a `room` of columns smaller than the entry may take, the entry scrolls inside it:
// its end shows, the cursor after it, and a 0xAE in the first cell while text goes on to
// the left. 0 shows it all.
void edit_line(LineField& field, std::size_t room = 0);

struct ParsedNumber {
    uint16_t value = 0;
    bool ok = false;
};
ParsedNumber parse_decimal(const LineField& field = number_field);
ParsedNumber parse_decimal(std::span<const uint8_t> field);

void put_number3(unsigned n);
// Column list of numbers (the printer code editor): one row down, five columns on.
extern uint8_t& number_list_column;
void put_number_next_in_list(unsigned n);

// Back to the state at start: no entry made, no key pushed back.
void line_editor_reset_state();
