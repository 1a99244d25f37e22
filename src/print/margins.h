// The margins screen: margins, compress margins, page length and skip, and the text
// clean-up switches.
#pragma once

#include <cstdint>

// From the defaults screen the main screen's status line is not refreshed on closing.
void margins_screen(bool from_defaults_screen = false);
// One margin pair (the normal or the compress pair).
void margin_dialog(uint16_t& left, uint16_t& right);
// Page length and lines to skip; body_lines follows from them.
void page_dialog();
