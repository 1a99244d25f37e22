// The file viewer and the View pull-down.
#pragma once

// Leaves menu_bar_position 10 to view the file, or a neighbour, or 1 for nothing.
void view_menu();
void view_file();
