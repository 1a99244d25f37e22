// The margins screen: margins, compress margins, page length and skip, and the text
// clean-up switches.
#pragma once

#include <cstdint>

// On closing it redraws the main screen's margin figures, when the main screen is below.
void margins_screen(bool main_screen_below = true);
// One margin pair (the normal or the compress pair).
void margin_dialog(uint16_t& left, uint16_t& right);
// Page length and lines to skip; body_lines follows from them.
void page_dialog();
