// The dispatcher of the main screen: polls the mouse and the keyboard, carries out
// everything that stays on the main screen, and hands the rest back as a command.
#pragma once

#include "core/next_step.h"
#include "model/list_model.h"

#include <cstdint>

// Commands handed back: an upper-case letter of the menu bar, Enter (0Dh), Esc (1Bh), or
// none (0) when a command done in place only asks for a rebuild or a print.
constexpr uint8_t command_none = 0;
constexpr uint8_t command_enter = 0x0D;
constexpr uint8_t command_quit = 0x1B;

struct MousePosition {
    uint16_t x = 104;
    uint16_t y = 40;
};

struct LoopCommand {
    uint8_t letter = command_none;
    NextStep next = NextStep::stay; // a command done in place changed what the list shows
    bool print_pages = false;       // Ctrl-P: print from page n to page m
};

// Waits on the main screen of `list` until a command is to be carried out by the loop.
LoopCommand command_wait(ListModel& list);

// Back to the state at start: no right-button hold under way.
void command_wait_reset_state();
