// The character translation for printers without box graphics: every byte from 127 up
// becomes one of the twelve user characters of box_chars.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The slots of box_chars, in order.
enum BoxKind : uint8_t {
    top_left,
    top_right,
    bottom_left,
    bottom_right,
    cross,
    vertical,
    horizontal,
    left_tee,
    right_tee,
    top_tee,
    bottom_tee,
    other_above_127,
};
constexpr std::size_t box_kind_count = 11; // the kinds with an IBM line character

// The IBM single-line character of each box kind, in box_chars order, then a blank.
constexpr std::string_view ibm_box_kinds = "\xDA\xBF\xC0\xD9\xC5\xB3\xC4\xC3\xB4\xC2\xC1 ";

uint8_t translate_char(uint8_t ch);
uint8_t translate_char(uint8_t ch, const std::array<uint8_t, 12>& box_chars);
