// Screen output: characters and marked-up strings at the text cursor, windows that
// save what they cover on a fixed stack, frames, and the bar painter of menus.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

struct WindowRect {
    uint8_t left = 0;
    uint8_t top = 0;
    uint8_t right = 79;
    uint8_t bottom = 24;
};

struct TextCursor {
    uint8_t row = 0;
    uint8_t col = 0;
};

// The drawing state every screen shares: the parts of the screen's one record that its
// callers set and read by name. screen_reset_state() puts the whole record back as at start.
extern WindowRect& window_rect;
extern TextCursor& text_cursor;
extern uint8_t& current_attr;
extern uint16_t& output_offset;
extern bool& transparent_spaces;

constexpr int window_save_area_size = 8800;

// Markup bytes inside strings.
constexpr char text_newline = '\x0D';
constexpr char text_highlight_next = '\x01';

// Double-line frame set.
constexpr uint8_t frame_top_left = 0xC9;
constexpr uint8_t frame_top_right = 0xBB;
constexpr uint8_t frame_bottom_left = 0xC8;
constexpr uint8_t frame_bottom_right = 0xBC;
constexpr uint8_t frame_vertical = 0xBA;
constexpr uint8_t frame_horizontal = 0xCD;

// Back to the state at start: no window saved, the whole screen the window.
void screen_reset_state();

// Long work shows the screen now and then without waiting for input: when
// screen_refresh_interval_ms have passed since it was last shown, the terminal gets what
// changed. Returns whether it was shown.
constexpr uint64_t screen_refresh_interval_ms = 200;
bool screen_refresh_if_due();
// The screen was shown just now (by a wait for input).
void screen_shown();

void sync_output_position();
void move_hw_cursor();
void put_char(uint8_t ch);
void put_string(std::string_view s);
void clear_window();
// Clears a rectangle in `attr` (which becomes the current attribute), keeping the window.
void clear_area(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
void clear_screen();
bool open_window();
bool close_window();
void draw_frame();
void paint_row_attr(uint8_t row, uint8_t attr);
struct CellContent {
    uint8_t ch;
    uint8_t attr;
};
CellContent read_cell();
void hide_cursor();
void show_cursor();
// The cell of what the screen has selected (the list cursor, a menu's highlighted item):
// while the cursor is hidden the terminal's cursor rests there, for screen readers and
// braille displays that follow it.
void mark_selection(uint8_t row, uint8_t col);
void cursor_right();
void cursor_left();

// The viewer's text area, rows 0 to 23.
extern bool& scrolled_this_draw;
void clear_text_area();
void scroll_text_up_once();
void scroll_text_down_once();

// Conveniences used everywhere: set the cursor, or the window, in one call.
inline void set_cursor(uint8_t row, uint8_t col) {
    text_cursor.row = row;
    text_cursor.col = col;
}
inline void set_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) {
    window_rect = {left, top, right, bottom};
}
void put_string_at(uint8_t row, uint8_t col, std::string_view s);
// A screen's fixed texts as a table: each string at its cell.
struct PlacedText {
    uint8_t row;
    uint8_t col;
    std::string_view text;
};
void put_strings_at(std::span<const PlacedText> texts);
// One character at a cell, in the current attribute or in `attr`, which becomes current;
// the text cursor is left on the cell.
void put_char_at(uint8_t row, uint8_t col, uint8_t ch);
void put_char_at(uint8_t row, uint8_t col, uint8_t ch, uint8_t attr);
// Text taken as it is (no line breaks or hot letters), and a number in decimal_field's
// form, at the text cursor in the current attribute.
void put_text(std::string_view text);
void put_decimal(uint32_t value, int width, bool zero_fill = false);
// A window in one attribute, opened (saving what it covers) and framed; the frame may have
// an attribute of its own, which is then the current one.
bool open_framed_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr);
bool open_framed_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr,
                        uint8_t frame_attr);

// The parts of the drawing state a routine borrows from its caller.
enum class DrawingPart : uint8_t { cursor = 1, window = 2, attr = 4, all = 7 };
constexpr DrawingPart operator|(DrawingPart a, DrawingPart b) {
    return DrawingPart(uint8_t(a) | uint8_t(b));
}

// The text cursor, window and colour (or the parts named) of a caller, taken when a routine
// starts drawing elsewhere and put back when it returns. restore() puts them back at once, for
// a routine that draws more in the caller's state; the guard then has nothing left to do.
struct ScopedDrawingState {
    TextCursor cursor = text_cursor;
    WindowRect window = window_rect;
    uint8_t attr = current_attr;
    DrawingPart parts = DrawingPart::all;
    bool restored = false;

    ScopedDrawingState() = default;
    explicit ScopedDrawingState(DrawingPart borrowed) : parts(borrowed) {}
    ~ScopedDrawingState() { restore(); }
    ScopedDrawingState(const ScopedDrawingState&) = delete;
    ScopedDrawingState& operator=(const ScopedDrawingState&) = delete;
    void restore();
};

// Counts every opening and closing of a window: a screen came or went when it changes.
unsigned window_generation();

// How many windows the save stack holds now (tests look at the stack through it).
int saved_window_count();
