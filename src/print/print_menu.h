// The Print pull-down.
#pragma once

#include <cstdint>

constexpr uint8_t print_menu_nothing = 0;
constexpr uint8_t print_menu_print = 1;
constexpr uint8_t print_menu_redirect = 3;

// A neighbour request leaves its position in menu_bar_position.
uint8_t print_menu();
