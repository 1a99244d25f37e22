// The Help pull-down, which opens the main screen's help page it is handed, and the three
// key pages.
#pragma once

#include "core/menu_position.h"
#include "core/next_step.h"

#include <cstdint>
#include <functional>

constexpr uint8_t key_page_alt = 1;
constexpr uint8_t key_page_ctrl = 2;
constexpr uint8_t key_page_mouse = 3;

// The quick-reference page of the main screen: a rebuild when a command run from it
// changed the directory.
using MainHelpPage = std::function<NextStep()>;

// The Help pull-down; its first item shows `main_help`. A rebuild when a screen run from it
// changed the directory (F5 on the quick reference).
MenuResult help_menu(const MainHelpPage& main_help);
void show_key_page(uint8_t selector);
