// Code page 437: the glyph of every byte as Unicode, an ASCII stand-in for terminals
// without Unicode, and the reverse lookup for typed characters.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

extern const std::array<char32_t, 256> cp437_to_unicode;
extern const std::array<char, 256> cp437_to_ascii;

// The line-drawing (ACS) letter that stands for a byte in non-Unicode terminals, or 0.
char cp437_acs_letter(uint8_t ch);

// The byte whose glyph is `cp`, or -1 when code page 437 has none.
int unicode_to_cp437(char32_t cp);

// A name as the file system holds it (UTF-8 where the locale is, else Latin-1) in code
// page 437 for showing; what has no glyph there shows as '?'.
std::string host_text_to_cp437(std::string_view text, bool utf8 = true);

// Appends the UTF-8 form of `ch`.
void append_utf8(std::string& out, char32_t ch);
