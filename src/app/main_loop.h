// The main screen's command loop: commands tell it by their result what comes next.
#pragma once

// Returns when the user confirmed quitting.
void main_loop();
// Opens the output, runs the print job driver and its framing, and redraws.
void start_print_job();
// The DISK FULL box after a copy or move that ran out of space.
void show_disk_full_box();
