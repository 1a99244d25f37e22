// The places of the menu bar, by which each pull-down names itself and its neighbours,
// and what a pull-down answers.
#pragma once

#include "core/next_step.h"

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
};

// A pull-down's answer: the neighbour to open next (none when it was left otherwise), the
// item chosen (0 for none; the owner names its values) and what its own actions ask of the
// main loop.
struct [[nodiscard]] MenuResult {
    MenuPosition neighbour = MenuPosition::none;
    uint8_t item = 0;
    NextStep next = NextStep::stay;
};
