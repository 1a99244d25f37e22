// The character translation for printers without box graphics: every byte from 127 up
// becomes one of the twelve user characters of box_chars.
#pragma once

#include <cstdint>

uint8_t translate_char(uint8_t ch);
