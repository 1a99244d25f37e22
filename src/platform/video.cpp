/*
 * Keeps the single global screen image and cursor, and scrolls rectangles of cells within it.
 * Nothing here reaches the terminal: a change shows only when terminal_present next compares these
 * cells with what it last drew.
 */
#include "platform/video.h"

#include <algorithm>

VideoState video{};

void video_reset_state() {
    video = VideoState{};
}

// Stored unclamped; terminal_present clamps the position to the screen.
void video_set_cursor_position(int row, int col) {
    video.cursor.row = row;
    video.cursor.col = col;
}

void video_set_selection(int row, int col) {
    video.cursor.selection_row = row;
    video.cursor.selection_col = col;
}

void video_set_cursor_shape(uint8_t start_line, uint8_t /*end_line*/) {
    video.cursor.visible = (start_line & 0x20) == 0;
}

namespace {

struct ClippedRect {
    int top, left, bottom, right;
    // A rectangle wholly off screen comes out of clip inverted: rows 30 to 40 become 30 to 24.
    bool empty() const { return top > bottom || left > right; }
};

ClippedRect clip(int top, int left, int bottom, int right) {
    return {std::max(top, 0), std::max(left, 0), std::min(bottom, screen_rows - 1),
            std::min(right, screen_cols - 1)};
}

void blank_row(const ClippedRect& r, int row, uint8_t attr) {
    for (int c = r.left; c <= r.right; ++c) video_cell(row, c) = Cell{' ', attr};
}

void copy_row(const ClippedRect& r, int from, int to) {
    for (int c = r.left; c <= r.right; ++c) video_cell(to, c) = video_cell(from, c);
}

} // namespace

void video_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t fill_attr) {
    ClippedRect r = clip(top, left, bottom, right);
    if (r.empty()) return;
    int height = r.bottom - r.top + 1;
    // The height is the clipped one; a full-height count skips the copying and blanks everything.
    if (lines <= 0 || lines >= height) lines = height;
    // Top row first, so each source is read before it is overwritten: with rows 5 to 9 and 2
    // lines, 7 to 9 move to 5 to 7, then 8 and 9 are blanked.
    for (int row = r.top; row + lines <= r.bottom; ++row) copy_row(r, row + lines, row);
    for (int row = r.bottom - lines + 1; row <= r.bottom; ++row) blank_row(r, row, fill_attr);
}

void video_scroll_down(int top, int left, int bottom, int right, int lines, uint8_t fill_attr) {
    ClippedRect r = clip(top, left, bottom, right);
    if (r.empty()) return;
    int height = r.bottom - r.top + 1;
    if (lines <= 0 || lines >= height) lines = height;
    // Bottom row first, for the same reason in the other direction.
    for (int row = r.bottom; row - lines >= r.top; --row) copy_row(r, row - lines, row);
    for (int row = r.top; row < r.top + lines; ++row) blank_row(r, row, fill_attr);
}
