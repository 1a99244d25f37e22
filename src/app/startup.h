// Bringing the program up to its main loop and back down.
#pragma once

// Runs start-up, the main loop until the user quits, and shutdown; the exit status.
int program_entry();

void detect_display();
void detect_adapter();
void start_up();
void shut_down();
