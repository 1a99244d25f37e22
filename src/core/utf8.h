// UTF-8 text: a decoder fed one byte at a time that never stalls and turns every byte of a
// broken sequence into one substitute, the test that tells a UTF-8 file from a code page
// 437 one, display widths, and the code page 437 byte that stands for a character.
#pragma once

#include "platform/cp437.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// How a file's bytes are read.
enum class TextEncoding : uint8_t { cp437, utf8 };

// The user's choice, kept in the settings record (text_encoding); other values read as
// automatic.
enum class EncodingChoice : uint8_t { automatic = 0, cp437 = 1, utf8 = 2 };

constexpr char32_t substitute_char = 0xFFFD;
// What a printer in code page 437 gets for a character it lacks.
constexpr uint8_t cp437_fallback = '?';

struct Utf8Decoder {
    char32_t code_point = 0;
    uint8_t needed = 0; // continuation bytes still to come
    uint8_t held = 0;   // bytes of the unfinished sequence taken so far
    uint8_t low = 0x80; // range of the next continuation byte
    uint8_t high = 0xBF;
};

// What one byte gives: `bad` substitutes first (the bytes of a sequence it broke, and
// itself when it cannot start one), then a character when `has_char` is set.
struct Utf8Step {
    uint8_t bad = 0;
    bool has_char = false;
    char32_t ch = 0;
};

Utf8Step utf8_feed(Utf8Decoder& d, uint8_t byte);
// At the end of the text: the number of bytes of an unfinished sequence, each one a
// substitute; the decoder starts afresh.
uint8_t utf8_finish(Utf8Decoder& d);

[[nodiscard]] inline bool utf8_idle(const Utf8Decoder& d) {
    return d.held == 0;
}

// UTF-8 when the bytes are valid UTF-8 holding at least one multi-byte character. When
// `whole` is false the bytes are the start of a longer text and a sequence cut at their
// end is not held against them.
[[nodiscard]] TextEncoding detect_text_encoding(std::span<const uint8_t> bytes, bool whole);
// The same test over a text given in pieces.
struct EncodingProbe {
    Utf8Decoder decoder;
    bool multi_byte = false;
    bool invalid = false;
};
void probe_feed(EncodingProbe& probe, std::span<const uint8_t> bytes);
[[nodiscard]] TextEncoding probe_result(const EncodingProbe& probe, bool whole);
[[nodiscard]] TextEncoding resolve_encoding(EncodingChoice choice, TextEncoding detected);
[[nodiscard]] EncodingChoice encoding_choice_of(uint8_t stored);
[[nodiscard]] EncodingChoice next_encoding_choice(EncodingChoice choice);

// Columns a character takes on the screen or the paper, as the terminal draws it (the C
// library's wcwidth in a UTF-8 locale): 0 for combining marks and other zero-width
// characters, 2 for wide East Asian characters and emoji, else 1.
constexpr char32_t utf8_plane_size = 0x10000;
extern const std::array<uint8_t, utf8_plane_size / 4> utf8_plane_columns;
[[nodiscard]] int columns_beyond_plane(char32_t ch);
[[nodiscard]] inline int char_columns(char32_t ch) {
    if (ch < 0x300) return 1;
    if (ch < utf8_plane_size) return (utf8_plane_columns[ch / 4] >> (ch % 4 * 2)) & 3;
    return columns_beyond_plane(ch);
}

// The code page 437 byte whose glyph is `ch`, or -1; the control range (bytes below 32
// and 127) and FFh are left out, as printers take those bytes as controls and the
// printout skips FFh.
[[nodiscard]] int cp437_printable_byte(char32_t ch);
// The byte a code page 437 printer gets: the character's own byte, else an ASCII
// transliteration, else '?'.
[[nodiscard]] uint8_t cp437_byte_for(char32_t ch);

// The text of code page 437 bytes in UTF-8 (every byte as its glyph, the control range
// as the bytes themselves).
std::string cp437_to_utf8(std::string_view bytes);
// The same, appended to `out`.
void append_cp437_as_utf8(std::string& out, std::span<const uint8_t> bytes);
