/*
 * Replaces bytes from 127 up with user-chosen characters through a slot table computed at compile
 * time, and passes lower bytes unchanged.
 */
#include "core/translate.h"

#include "core/settings.h"

#include <array>

namespace {

// The box_chars slot of every byte from 127 up: each kind's single, double-horizontal,
// double and double-vertical line character; everything else is other_above_127.
constexpr std::array<uint8_t, 256> make_slots() {
    std::array<uint8_t, 256> slots{};
    for (auto& s : slots) s = other_above_127;
    const struct {
        BoxKind kind;
        uint8_t variants[3];
    } kinds[] = {
        {top_left, {213, 201, 214}},    {top_right, {184, 187, 183}},
        {bottom_left, {212, 200, 211}}, {bottom_right, {190, 188, 189}},
        {cross, {216, 206, 215}},       {vertical, {186, 186, 186}},
        {horizontal, {205, 205, 205}},  {left_tee, {198, 204, 199}},
        {right_tee, {181, 185, 182}},   {top_tee, {209, 203, 210}},
        {bottom_tee, {207, 202, 208}},
    };
    for (const auto& k : kinds) {
        // The cast keeps the index positive where char is signed: DAh would otherwise be a
        // negative subscript.
        slots[uint8_t(ibm_box_kinds[k.kind])] = k.kind;
        for (uint8_t b : k.variants) slots[b] = k.kind;
    }
    return slots;
}

constexpr std::array<uint8_t, 256> slot_of = make_slots();

} // namespace

uint8_t translate_char(uint8_t ch) {
    return translate_char(ch, settings.box_chars);
}

// Slots run from 0 to 11, so the lookup stays inside box_chars. Byte 201 has slot top_left and
// gives box_chars[0]; 65 is returned as it is.
uint8_t translate_char(uint8_t ch, const std::array<uint8_t, 12>& box_chars) {
    return ch < 127 ? ch : box_chars[slot_of[ch]];
}
