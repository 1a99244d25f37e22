// The character translation for printers without box graphics: every byte from 127 up
// becomes one of the twelve user characters of box_chars.
#pragma once

#include <array>
#include <cstdint>

uint8_t translate_char(uint8_t ch);
uint8_t translate_char(uint8_t ch, const std::array<uint8_t, 12>& box_chars);
