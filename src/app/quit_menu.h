// The Quit pull-down of the menu bar.
#pragma once

#include "core/menu_position.h"

#include <cstdint>

constexpr uint8_t quit_answer_yes = 'Y';
constexpr uint8_t quit_answer_no = 'N';
constexpr uint8_t quit_answer_esc = 0x1B;

// Item 'Y' to end the program, 'N' or Esc not to (Esc too when it is left for a neighbour).
MenuResult quit_menu();
