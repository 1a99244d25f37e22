// The editor of the twelve replacement characters for box graphics and its samples; the
// switch between IBM and user-defined box graphics is in browser/main_screen.h.
#pragma once

void edit_box_chars();
void show_box_sample();
