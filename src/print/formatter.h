// The page formatter: turns the bytes of one text file into the byte stream for the
// printer (blank-line modes, margins, line numbers, line breaking, tabs, translation,
// paging, page ranges, the page header and single-sheet pauses).
#pragma once

#include "platform/dosfs.h"

#include <cstddef>
#include <cstdint>
#include <span>

struct FormatterState {
    uint16_t left = 0;   // effective margins of the current block
    uint16_t right = 0;  // 0 = no right margin
    uint32_t column = 0; // position on the output line; `left` at its first text character
    uint16_t line_on_page = 0;
    uint16_t page_number = 1;
    uint16_t line_number = 1;
    uint8_t blank_run = 0; // line ends since the last ordinary character
    bool after_line_feed = false;
    bool wrapped = false; // the current source line was broken at the right margin
    bool page_empty = false;
    uint8_t last_char = 0;
    bool first_line_pending = false;
    bool suppress_output = false; // pages before the start of the page range
    bool range_done = false;
    bool range_active = false;
    uint16_t start_page = 1;
    uint16_t last_page = 0;
    uint16_t sheet_number = 1;
    bool first_sheet = false;
    uint8_t abort_status = 0;
    bool preview = false;
};

constexpr uint8_t abort_none = 0;
constexpr uint8_t abort_this_file = 1;
constexpr uint8_t abort_all = 2;
constexpr uint8_t abort_sheet_cancelled = 4;

extern FormatterState formatter;

// Where the running page number is shown (the progress window, or a preview row).
struct PageDisplay {
    bool enabled = false;
    uint8_t row = 0;
    uint8_t col = 0;
    uint8_t attr = 0;
};
extern PageDisplay page_display;

// Consumed characters between two calls of key_waiting(), which itself looks at the
// terminal every few milliseconds.
constexpr unsigned abort_poll_interval = 256;

// The start of a copy: state, header (read from `input` for the file date) and the
// first single-sheet prompt. False when that prompt was cancelled.
bool begin_copy(DosHandle input);
// Formats bytes of the file; any count, the input is one stream across calls.
void format_block(std::span<const uint8_t> bytes);
// After the last block of a copy: the rest of the line, the carriage return and the
// final form feed.
void end_copy();
// Writes the line still held back for line breaking (before a form feed that the driver
// sends itself when the whole job is aborted).
void release_held_line();
// Redraws of the page number and the progress bar at most this often, except the last.
constexpr uint64_t redraw_interval_ms = 40;
// Shows the page number if it changed: `now`, or when it was last shown a while ago.
void show_page_number(bool now);

// Back to the state at start: no copy under way, no page number shown.
void formatter_reset_state();
