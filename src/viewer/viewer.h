// The file viewer and the View pull-down.
#pragma once

#include "core/menu_position.h"
#include "model/file_ref.h"

constexpr uint8_t view_menu_view = 1;

// Item view_menu_view to view the file, a neighbour, or nothing.
MenuResult view_menu();
void view_file(const FileRef& file);
