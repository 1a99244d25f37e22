// The Set pull-down, the default settings screen, the mouse pointer picker and the
// mouse scroll speed prompt.
#pragma once

#include "core/menu_position.h"
#include "core/next_step.h"

#include <functional>

// Alt-Q on the settings screen opens `choose_printer` (the Printers list), handed in by
// the folder above.
MenuResult set_menu(const std::function<void()>& choose_printer = {});
// The settings screen; a rebuild when what it changed needs the whole screen drawn again.
NextStep default_settings_screen(const std::function<void()>& choose_printer = {});
void mouse_pointer_picker();
// Ctrl-S on the main screen.
void ask_mouse_scroll_speed();

// New copy date: off becomes 2 (just switched on, the caution not yet answered), on
// becomes off.
void toggle_new_copy_date();
// Shows the value on the defaults screen; a value of 2 first asks through the caution.
void show_new_copy_date();

// Back to the state at start: the pointer's place on the screen is forgotten.
void defaults_reset_state();
