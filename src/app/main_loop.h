// The main screen's command loop and the flags through which other parts ask it to act.
#pragma once

#include <cstdint>

extern bool rebuild_requested;
extern bool reread_requested;
extern bool print_pages_requested;
extern uint8_t last_command;
extern bool skip_title_redraw;

// Returns when the user confirmed quitting.
void main_loop();
// Opens the output, runs the print job driver and its framing, and redraws.
void start_print_job();
// The DISK FULL box after a copy or move that ran out of space.
void show_disk_full_box();

// Back to the state at start: no command pending.
void main_loop_reset_state();
