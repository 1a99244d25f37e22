/*
 * Replaces each byte from 127 up with one of twelve box_chars, using a table built at compile time
 * that maps listed bytes to slots 0 to 10 and the rest to slot 11.
 */
#include "print/translate.h"

#include "app/settings.h"

#include <array>

namespace {

// The box_chars slot (0 to 11) of every byte from 127 up.
constexpr std::array<uint8_t, 256> make_slots() {
    std::array<uint8_t, 256> slots{};
    for (auto& s : slots) s = 11;
    const struct {
        uint8_t slot;
        uint8_t bytes[4];
    } kinds[] = {
        {0, {218, 213, 201, 214}}, {1, {191, 184, 187, 183}},  {2, {192, 212, 200, 211}},
        {3, {217, 190, 188, 189}}, {4, {197, 216, 206, 215}},  {5, {179, 186, 186, 186}},
        {6, {196, 205, 205, 205}}, {7, {195, 198, 204, 199}},  {8, {180, 181, 185, 182}},
        {9, {194, 209, 203, 210}}, {10, {193, 207, 202, 208}},
    };
    // A byte listed more than once, like 186, just sets the same entry again.
    for (const auto& k : kinds)
        for (uint8_t b : k.bytes) slots[b] = k.slot;
    return slots;
}

constexpr std::array<uint8_t, 256> slot_of = make_slots();

} // namespace

uint8_t translate_char(uint8_t ch) {
    return translate_char(ch, settings.box_chars);
}

uint8_t translate_char(uint8_t ch, const std::array<uint8_t, 12>& box_chars) {
    // 201 has slot 0 and becomes box_chars[0]; 219 is not listed and becomes box_chars[11].
    return ch < 127 ? ch : box_chars[slot_of[ch]];
}
