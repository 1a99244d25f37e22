// Bringing the program up to its main loop and back down.
#pragma once

#include <string>

// Runs start-up, the main loop until the user quits, and shutdown; the exit status. A
// start path is a directory to start in, or a file to start on in its directory.
int program_entry(const std::string& start_path = {});

void detect_display();
void detect_adapter();
void start_up();
void shut_down();
// The saved settings where the full-screen program would find them, for work without the
// screen; the file is not written back.
void load_settings_without_screen();
// The settings file at start and at exit; a failure sounds the error tone.
bool load_settings_at_start();
bool save_settings_at_exit();
