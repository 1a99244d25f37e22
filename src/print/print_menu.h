// The Print pull-down.
#pragma once

#include "core/menu_position.h"
#include "print/job.h"

#include <cstdint>
#include <functional>

constexpr uint8_t print_menu_nothing = 0;
constexpr uint8_t print_menu_print = 1;
constexpr uint8_t print_menu_redirect = 3;

// The item is one of the answers above. The preview counts the pages of the request's file
// under the cursor; V shows the pages the request would print. The Margins item (and F2)
// opens `margins_screen`, with the main screen below.
MenuResult print_menu(const PrintRequest& request, const std::function<void()>& margins_screen);
