// The switch between IBM and user-defined box graphics and its label on the status line.
#pragma once

// Switches box_translate and writes the mode's label on the status line.
void toggle_box_translate();
// Writes the label of the current mode on the status line, leaving the mode as it is.
void show_box_translate_label();
