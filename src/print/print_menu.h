// The Print pull-down.
#pragma once

#include "core/menu_position.h"
#include "model/file_ref.h"

#include <cstdint>
#include <functional>

constexpr uint8_t print_menu_nothing = 0;
constexpr uint8_t print_menu_print = 1;
constexpr uint8_t print_menu_redirect = 3;

// The item is one of the answers above; the preview counts the pages of `file`. The
// Margins item (and F2) opens `margins_screen`, with the main screen below.
MenuResult print_menu(const FileRef& file, const std::function<void()>& margins_screen);
