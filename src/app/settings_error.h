// The window shown at exit when the settings file could not be written.
#pragma once

void show_settings_save_error();
