// Alt-C: the five screen colours picked from all 256 attributes.
#pragma once

#include "core/next_step.h"

#include <cstdint>

// The colour screen; the main screen is drawn again in the new colours.
NextStep colour_setup();

// The 256 attributes as a block of '*' at the top right, attribute 16 * r + c on row
// palette_top + r, column palette_left + c: the colour screen's and the pointer picker's.
constexpr uint8_t palette_top = 1;
constexpr uint8_t palette_left = 60;
constexpr uint8_t palette_size = 16;
void draw_attribute_palette();

// Back to the state at start: the first item is edited next.
void colours_reset_state();
