// The Set pull-down, the default settings screen, the mouse pointer picker and the
// mouse scroll speed prompt.
#pragma once

void set_menu();
void default_settings_screen();
void mouse_pointer_picker();
// Ctrl-S on the main screen.
void ask_mouse_scroll_speed();
