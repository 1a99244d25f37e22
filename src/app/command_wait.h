// The dispatcher of the main screen: polls the mouse and the keyboard, carries out
// everything that stays on the main screen, and hands the rest back as a command.
#pragma once

#include "app/commands.h"
#include "model/list_model.h"

#include <cstdint>

// The step of a held right button last taken: the press and where the mouse was. The main
// loop keeps it from one wait to the next; a new one is the state at start.
struct RightHold {
    uint16_t press = 0;
    uint16_t x = 0, y = 0;
};

// Waits on the main screen of `list` until a command is to be carried out by the loop.
LoopCommand command_wait(ListModel& list, RightHold& right_hold);
