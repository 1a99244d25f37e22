// The places of the menu bar, by which each pull-down names itself and its neighbours.
#pragma once

#include <cstdint>

enum class MenuPosition : uint8_t {
    none = 0,
    view = 1,
    print = 2,
    file = 3,
    file_x_drive_boundary = 4, // asked for from either side; the loop opens the other menu
    x_drive = 5,
    dir = 6,
    set = 7,
    help = 8,
    quit = 9,
    view_file = 10, // not a menu: the View menu's answer "view the file"
};
