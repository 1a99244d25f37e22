// The Help pull-down, the main screen's help page and the three key pages.
#pragma once

#include <cstdint>

constexpr uint8_t key_page_alt = 1;
constexpr uint8_t key_page_ctrl = 2;
constexpr uint8_t key_page_mouse = 3;

void help_menu();
// The quick-reference page of the file list, with its function keys.
void show_main_help();
void show_key_page(uint8_t selector);
