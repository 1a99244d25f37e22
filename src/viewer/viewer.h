// The file viewer and the View pull-down.
#pragma once

// Leaves menu_bar_position at view_file to view the file, at a neighbour, or at view for nothing.
void view_menu();
void view_file();
