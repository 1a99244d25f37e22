// The Quit pull-down of the menu bar.
#pragma once

#include <cstdint>

constexpr uint8_t quit_answer_yes = 'Y';
constexpr uint8_t quit_answer_no = 'N';
constexpr uint8_t quit_answer_esc = 0x1B;

// 'Y' to end the program, 'N' or Esc not to; a walk to a neighbour leaves its number in
// menu_bar_position.
uint8_t quit_menu();
