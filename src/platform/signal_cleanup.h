// Temporary files that a signal ending the program removes before it exits: the copies
// and settings not yet renamed into place.
#pragma once

// Registers the entry `name` of the open directory `dir_fd`; false when every slot is
// taken or the name is too long to keep (the file then stays behind on a signal).
[[nodiscard]] bool signal_cleanup_add(int dir_fd, const char* name, int& slot);
void signal_cleanup_remove(int slot);
// Removes every registered file; safe inside a signal handler.
void signal_cleanup_run();
// Back to the state at start: nothing registered (nothing is removed).
void signal_cleanup_reset_state();
