// Bringing the program up to its main loop and back down.
#pragma once

// Runs start-up, the main loop until the user quits, and shutdown; the exit status.
int program_entry();

void detect_display();
void detect_adapter();
void start_up();
void shut_down();
// The settings file at start and at exit; a failure sounds the error tone.
bool load_settings_at_start();
bool save_settings_at_exit();
