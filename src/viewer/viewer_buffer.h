// The viewer's file window: 10240 bytes of the file that slide forward or backward by
// half their size, the viewer's flags, and the moves of the top line through the file.
#pragma once

#include "core/utf8.h"
#include "dosfs/dosfs.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int view_buffer_size = 10240;
constexpr int view_half_size = 5120;
constexpr int view_page_lines = 24;

// A line longer than this is taken as broken at the multiples of it that follow a whole
// bound without a line feed, so that finding a line start never reads more than two
// bounds of the file. Every row still shows the file's own bytes.
constexpr uint64_t view_line_bound = 256 * 1024;

constexpr uint64_t view_no_offset = UINT64_MAX;
constexpr int view_no_data_end = -1;
// What view_next_char returns at the end of the file and view_prev_char at its start.
constexpr int view_no_char = -1;

struct ViewBuffer {
    std::array<uint8_t, view_buffer_size> bytes{};
    // File offset of bytes[0]: 0 or a multiple of view_half_size once loaded.
    uint64_t file_offset = view_no_offset;
    // Index just past the last valid byte after a short read, else view_no_data_end.
    int data_end = view_no_data_end;
    // Index where the line on the top screen row starts. Outside a page draw it lies in
    // 0 to view_buffer_size; a draw that slides the window past it puts it back in. While
    // a line is passed it can lie a whole file behind the window, so it is 64 bits wide.
    int64_t top_line = 0;
    DosHandle file = dos_no_handle;
};

struct ViewState {
    bool end_reached = false;
    bool top_reached = false;
    bool fits_on_one_screen = false;
    bool line_end_marks = false;
    bool translate = false;
    bool suppress_scroll = false;
    bool buffer_moved = false;
    uint16_t lines_met = 0;
    int lines_drawn = 0;
    // What the file's first bytes say, and how it is read under the user's choice.
    TextEncoding detected = TextEncoding::cp437;
    TextEncoding encoding = TextEncoding::cp437;
};

// One viewing of a file: its window of bytes, the viewer's flags, and the name on the
// status line. It lives while the file is viewed.
struct ViewSession {
    ViewBuffer buffer;
    ViewState state;
    std::string name;
};

// A fresh buffer and state for the open file; nothing is read yet.
void view_start(ViewSession& view, DosHandle file);

int view_next_char(ViewSession& view, int& pos);
int view_prev_char(ViewSession& view, int& pos);
void view_refill(ViewSession& view, uint64_t file_offset, int count, int buffer_index);

// File offset of a buffer index.
inline uint64_t view_file_position(const ViewSession& view, int64_t index) {
    return uint64_t(int64_t(view.buffer.file_offset) + index);
}

// Where the line starting at a buffer index ends when no line feed comes first: the file
// offset of the break after it.
uint64_t view_line_break_after(ViewSession& view, int line_start);
// The start of the line that holds file offset `at` (the last line start at or before
// it), read backwards in blocks through the window's bytes as scratch space; the window
// must be loaded again afterwards.
bool view_line_start_before(ViewSession& view, uint64_t at, uint64_t& line_start);

// The moves: each starts from view.buffer.top_line and leaves the new top line there.
void view_home(ViewSession& view);
void view_line_up(ViewSession& view);
void view_line_down(ViewSession& view);
void view_page_up(ViewSession& view);
void view_page_down(ViewSession& view);
// To the last page: the top line 23 lines above the start of the file's last line.
void view_end(ViewSession& view);
// The same place reached by paging forward through the whole file; view_end falls back
// on it when reading back from the end fails or finds fewer than 24 line feeds (a file
// changed while it is viewed).
void view_end_by_paging(ViewSession& view);

// Loads the window around the line starting at a file offset and makes it the top line.
void view_load_window_at(ViewSession& view, uint64_t line_start);
