// Text video memory: an 80x25 buffer of (character, attribute) cells in code page 437,
// plus the hardware cursor and the BIOS scroll service. Everything above the platform
// draws only here; the terminal renderer shows it. A cell may also hold a character
// beyond the 256 glyphs (the viewer's UTF-8 text, file names): its code point, the
// combining marks drawn with it, and for a wide character which of its two cells it is.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int screen_rows = 25;
constexpr int screen_cols = 80;

enum class CellPart : uint8_t { whole, wide_left, wide_right };

constexpr std::size_t cell_marks = 2;

struct Cell {
    // The code page 437 byte shown, or for a character beyond them the byte that stands
    // for it where only bytes are read.
    uint8_t ch = ' ';
    uint8_t attr = 0x07;
    CellPart part = CellPart::whole;
    // 0: the glyph of ch; else the character shown in its place.
    char32_t code_point = 0;
    std::array<char32_t, cell_marks> marks{};
    bool operator==(const Cell&) const = default;
};

using VideoMemory = std::array<Cell, screen_rows * screen_cols>;

struct HardwareCursor {
    int row = 0;
    int col = 0;
    bool visible = false;
    // Where the terminal's cursor rests while it is hidden: the cell the screen has
    // selected, which screen readers and braille displays follow.
    int selection_row = 0;
    int selection_col = 0;
};

// What the display holds: its cells and its cursor.
struct VideoState {
    VideoMemory cells{};
    HardwareCursor cursor{};
};

extern VideoState video;

// Back to the state at start: blank cells, the cursor hidden at the top left.
void video_reset_state();

inline Cell& video_cell(int row, int col) {
    return video.cells[row * screen_cols + col];
}

// Cell at a video-memory byte offset ((row * 80 + col) * 2), wrapping inside the page.
inline Cell& video_cell_at_offset(unsigned offset) {
    return video.cells[(offset / 2) % video.cells.size()];
}

void video_set_cursor_position(int row, int col);
void video_set_selection(int row, int col);
// BIOS cursor shape: a start line with bit 5 set (0x20) hides the cursor.
void video_set_cursor_shape(uint8_t start_line, uint8_t end_line);

// BIOS scroll services over the rectangle (inclusive edges); lines 0 clears it.
void video_scroll_up(int top, int left, int bottom, int right, int lines, uint8_t fill_attr);
void video_scroll_down(int top, int left, int bottom, int right, int lines, uint8_t fill_attr);
