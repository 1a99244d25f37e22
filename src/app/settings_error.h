// The window shown at exit when the settings file could not be written.
#pragma once

#include <cstdio>

void show_settings_save_error();
// The same message for the shell, after full-screen mode has ended.
void print_settings_save_error(std::FILE* out);
