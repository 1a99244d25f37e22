// Drawing the viewer's screen: the page of text from the top line, and the status line
// whose labels are also the mouse buttons.
#pragma once

#include "viewer/viewer_buffer.h"

#include <cstdint>

constexpr int view_text_rows = 24;
constexpr int view_text_cols = 80;
constexpr uint8_t view_status_row = 24;

// Draws 24 lines from the top line; true when the end of the file was met.
bool view_draw_page(ViewSession& view);
// V, F1 and F2: a file that fits on one screen is drawn again from its start; otherwise
// the text area is cleared for the page to be drawn again from the same top line.
void view_redraw_in_place(ViewSession& view);
void draw_view_status_line(ViewSession& view);
