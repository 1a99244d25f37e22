// Temporary: the character translation until the printing subsystem is merged.
#include "app/settings.h"
#include "print/translate.h"

#include <array>

namespace {

struct BoxKind {
    std::array<uint8_t, 4> bytes; // 0 pads the kinds with two bytes
};
constexpr std::array<BoxKind, 11> box_kinds{{
    {{218, 213, 201, 214}},
    {{191, 184, 187, 183}},
    {{192, 212, 200, 211}},
    {{217, 190, 188, 189}},
    {{197, 216, 206, 215}},
    {{179, 186, 0, 0}},
    {{196, 205, 0, 0}},
    {{195, 198, 204, 199}},
    {{180, 181, 185, 182}},
    {{194, 209, 203, 210}},
    {{193, 207, 202, 208}},
}};
constexpr std::size_t other_slot = 11;

} // namespace

uint8_t translate_char(uint8_t ch) {
    if (ch < 127) return ch;
    for (std::size_t slot = 0; slot < box_kinds.size(); ++slot)
        for (uint8_t b : box_kinds[slot].bytes)
            if (b == ch) return settings.box_chars[slot];
    return settings.box_chars[other_slot];
}
