// The twelve replacement characters for box graphics, their editor and samples, and the
// switch between IBM and user-defined box graphics.
#pragma once

// Switches box_translate and writes the mode's label on the status line.
void toggle_box_translate();
// Writes the label of the current mode on the status line, leaving the mode as it is.
void show_box_translate_label();
void edit_box_chars();
void show_box_sample();
