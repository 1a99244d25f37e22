// The Print pull-down.
#pragma once

#include "core/menu_position.h"
#include "model/file_ref.h"

#include <cstdint>

constexpr uint8_t print_menu_nothing = 0;
constexpr uint8_t print_menu_print = 1;
constexpr uint8_t print_menu_redirect = 3;

// The item is one of the answers above; the preview counts the pages of `file`.
MenuResult print_menu(const FileRef& file);
