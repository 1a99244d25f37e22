// Temporary: entry points of subsystems that are not merged yet do nothing.
#include "ui/menu.h"
#include "viewer/viewer.h"

void view_menu() { menu_bar_position = 1; }
void view_file() {}
