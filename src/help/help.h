// The Help pull-down and the three key pages.
#pragma once

#include <cstdint>

constexpr uint8_t key_page_alt = 1;
constexpr uint8_t key_page_ctrl = 2;
constexpr uint8_t key_page_mouse = 3;

void help_menu();
void show_key_page(uint8_t selector);
