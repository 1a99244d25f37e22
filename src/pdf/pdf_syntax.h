// Numbers and hex digits as PDF content streams and CMaps write them.
#pragma once

#include <cstdint>
#include <string>

// At most `decimals` places, no trailing zeros.
void append_number(std::string& out, double value, int decimals = 3);
void append_number(std::string& out, uint64_t value);
// Four hex digits.
void append_hex4(std::string& out, uint32_t value);
// A Unicode character as UTF-16 hex digits, as a ToUnicode map writes it.
void append_utf16_hex(std::string& out, char32_t c);
