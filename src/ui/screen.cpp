/*
 * Writes characters and attributes into the cells of the video page and keeps a stack of what
 * windows cover. Drawing works from a shared cursor, window and attribute: sync_output_position
 * turns the cursor into output_offset, put_char writes there, and the cursor is then moved
 * separately. open_window pushes the covered cells as a record in save_area and close_window pops
 * the newest, so each open needs one close, in reverse order, even when the open was refused.
 */
#include "ui/screen.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "ui/input.h"

#include <array>
#include <cstring>

namespace {

// A record starts with left, top, right and bottom, then the position of the next record, low byte
// first. The covered cells follow, two bytes each.
constexpr int record_header_size = 6;
constexpr uint16_t video_page_bytes = screen_rows * screen_cols * 2;
// Windows opened inside one another before the refusals are no longer told apart.
constexpr int max_open_nesting = 256;

// Everything the screen keeps between calls. screen_reset_state() puts a fresh record in
// its place, so a reset cannot leave out a part.
struct ScreenState {
    WindowRect window_rect{};
    TextCursor text_cursor{};
    uint8_t current_attr = 0x07;
    uint16_t output_offset = 0;
    bool transparent_spaces = false;
    bool scrolled_this_draw = false;
    std::array<uint8_t, window_save_area_size> save_area{};
    // The whole cell behind each two-byte cell of the save area (records start at even
    // positions), so that characters beyond code page 437 come back too.
    std::array<Cell, window_save_area_size / 2> saved_cells{};
    // One entry per open_window call still to be closed: whether that open was refused.
    // A close that pairs with a refused open must not pop an outer caller's window.
    std::array<bool, max_open_nesting> open_refused{};
    int open_depth = 0;
    unsigned window_changes = 0;
    uint64_t shown_ms = 0;
};

ScreenState screen;

} // namespace

// These refer to members of the one screen object, so a reset must assign into that object for
// them to show the fresh values.
WindowRect& window_rect = screen.window_rect;
TextCursor& text_cursor = screen.text_cursor;
uint8_t& current_attr = screen.current_attr;
uint16_t& output_offset = screen.output_offset;
bool& transparent_spaces = screen.transparent_spaces;
bool& scrolled_this_draw = screen.scrolled_this_draw;

namespace {

uint16_t link_at(int pos) {
    return uint16_t(screen.save_area[pos + 4] | (screen.save_area[pos + 5] << 8));
}

// Follows the links from position 0 to the first header whose link is 0, which is the free end of
// the stack. last_record gets the start of the newest record, or -1 when there is none.
int stack_end(int* last_record = nullptr) {
    int pos = 0;
    int previous = -1;
    while (pos + record_header_size <= window_save_area_size && link_at(pos) != 0) {
        previous = pos;
        pos = link_at(pos);
    }
    if (last_record) *last_record = previous;
    return pos;
}

void store_cell(uint16_t offset, uint8_t ch, uint8_t attr) {
    if (offset + 1 < video_page_bytes) video_cell_at_offset(offset) = Cell{ch, attr};
}

// The depth goes on counting past max_open_nesting, where refusals are no longer noted, so that
// closes still pair with their opens.
void note_open(bool refused) {
    ++screen.window_changes;
    if (screen.open_depth < max_open_nesting) screen.open_refused[screen.open_depth] = refused;
    ++screen.open_depth;
}

} // namespace

void screen_reset_state() {
    screen = ScreenState{};
}

bool screen_refresh_if_due() {
    uint64_t now = clock_steady_ms();
    if (now - screen.shown_ms < screen_refresh_interval_ms) return false;
    screen.shown_ms = now;
    terminal_present();
    return true;
}

void screen_shown() {
    screen.shown_ms = clock_steady_ms();
}

// Two bytes a cell: row 2, column 5 gives (160 + 5) * 2 = 330.
void sync_output_position() {
    output_offset = uint16_t((text_cursor.row * 80 + text_cursor.col) * 2);
}

void move_hw_cursor() {
    // The row is an unsigned byte, so one stepped up from 0 arrives as 255; it is taken as the top
    // row.
    if (text_cursor.row >= 128) text_cursor.row = 0;
    video_set_cursor_position(text_cursor.row, text_cursor.col);
}

// Advances output_offset only; callers move text_cursor themselves. A write beyond the page is
// dropped by store_cell.
void put_char(uint8_t ch) {
    store_cell(output_offset, ch, current_attr);
    output_offset = uint16_t(output_offset + 2);
}

// Stops at a zero byte. A line break goes to window_rect.left on the next row, but nothing wraps
// at the window's right edge, so the text must carry its own breaks.
void put_string(std::string_view s) {
    sync_output_position();
    for (std::size_t i = 0; i < s.size() && s[i] != '\0'; ++i) {
        uint8_t ch = uint8_t(s[i]);
        if (ch == uint8_t(text_newline)) {
            text_cursor.col = window_rect.left;
            ++text_cursor.row;
            sync_output_position();
            move_hw_cursor();
            continue;
        }
        if (ch == uint8_t(text_highlight_next) && i + 1 < s.size()) {
            // The guard lasts for this one character, and the marker takes no column. A marker
            // that ends the string has nothing to highlight and is drawn as a character.
            ScopedDrawingState saved{DrawingPart::attr};
            current_attr = settings.color_highlight;
            put_char(uint8_t(s[++i]));
        } else if (ch == ' ' && transparent_spaces) {
            output_offset = uint16_t(output_offset + 2);
        } else {
            put_char(ch);
        }
        ++text_cursor.col;
        move_hw_cursor();
    }
}

void put_string_at(uint8_t row, uint8_t col, std::string_view s) {
    set_cursor(row, col);
    put_string(s);
}

void put_strings_at(std::span<const PlacedText> texts) {
    for (const PlacedText& t : texts) put_string_at(t.row, t.col, t.text);
}

void put_char_at(uint8_t row, uint8_t col, uint8_t ch) {
    set_cursor(row, col);
    sync_output_position();
    put_char(ch);
}

void put_char_at(uint8_t row, uint8_t col, uint8_t ch, uint8_t attr) {
    current_attr = attr;
    put_char_at(row, col, ch);
}

void put_text(std::string_view text) {
    for (char c : text) {
        sync_output_position();
        put_char(uint8_t(c));
        cursor_right();
    }
}

void put_decimal(uint32_t value, int width, bool zero_fill) {
    put_text(decimal_field(value, width, zero_fill));
}

void clear_window() {
    mouse_hide();
    video_scroll_up(window_rect.top, window_rect.left, window_rect.bottom, window_rect.right, 0,
                    current_attr);
    mouse_show();
}

void clear_area(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
    ScopedDrawingState saved{DrawingPart::window};
    set_window(top, left, bottom, right);
    current_attr = attr;
    clear_window();
}

void clear_screen() {
    video_scroll_up(0, 0, 24, 79, 0, 0x07);
}

bool open_window() {
    mouse_hide();
    int end = stack_end();
    int w = window_rect.right - window_rect.left + 1;
    int h = window_rect.bottom - window_rect.top + 1;
    int n = (w > 0 && h > 0) ? 2 * w * h : 0;
    // The 12 bytes are this record's header and the zero header that must follow it to end the
    // stack. Two windows of 80 by 25 fit: each has 4000 bytes of cells, so the first needs 4012
    // and ends at 4006, and the second needs 8018 of the 8800. A third would start at 8012 and is
    // refused, with the screen left as it is.
    if (end + 12 + n >= window_save_area_size) {
        mouse_show();
        note_open(true);
        return false;
    }
    int pos = end + record_header_size;
    for (int row = window_rect.top; row <= window_rect.bottom; ++row) {
        for (int col = window_rect.left; col <= window_rect.right; ++col) {
            // Cells off the screen still take their place in the record, because close_window
            // steps over the same positions when it puts the cells back.
            Cell cell = (row < screen_rows && col < screen_cols) ? video_cell(row, col) : Cell{};
            screen.saved_cells[std::size_t(pos / 2)] = cell;
            screen.save_area[pos++] = cell.ch;
            screen.save_area[pos++] = cell.attr;
        }
    }
    uint16_t link = uint16_t(end + record_header_size + n);
    screen.save_area[end + 0] = window_rect.left;
    screen.save_area[end + 1] = window_rect.top;
    screen.save_area[end + 2] = window_rect.right;
    screen.save_area[end + 3] = window_rect.bottom;
    screen.save_area[end + 4] = uint8_t(link & 0xFF);
    screen.save_area[end + 5] = uint8_t(link >> 8);
    video_scroll_up(window_rect.top, window_rect.left, window_rect.bottom, window_rect.right, 0,
                    current_attr);
    mouse_show();
    note_open(false);
    return true;
}

bool close_window() {
    ++screen.window_changes;
    if (screen.open_depth > 0) {
        --screen.open_depth;
        if (screen.open_depth < max_open_nesting && screen.open_refused[screen.open_depth])
            return false;
    }
    mouse_hide();
    int record = -1;
    stack_end(&record);
    if (record < 0) {
        mouse_show();
        return false;
    }
    // The window becomes the closed window's own rectangle, not that of the window below it, so
    // callers that go on drawing set theirs again.
    window_rect = {screen.save_area[record], screen.save_area[record + 1],
                   screen.save_area[record + 2], screen.save_area[record + 3]};
    int pos = record + record_header_size;
    for (int row = window_rect.top; row <= window_rect.bottom; ++row) {
        for (int col = window_rect.left; col <= window_rect.right; ++col) {
            if (row < screen_rows && col < screen_cols)
                video_cell(row, col) = screen.saved_cells[std::size_t(pos / 2)];
            pos += 2;
        }
    }
    int link = link_at(record);
    // Zeroing the header ends the stack here, and the cell bytes must go too: a shorter record
    // pushed later is followed by a header read from this area, where leftover bytes would pass
    // for a link.
    std::memset(screen.save_area.data() + record, 0,
                std::size_t(std::min(link + 1, window_save_area_size) - record));
    mouse_show();
    return true;
}

void ScopedDrawingState::restore() {
    if (restored) return;
    restored = true;
    auto borrowed = [this](DrawingPart part) { return (uint8_t(parts) & uint8_t(part)) != 0; };
    if (borrowed(DrawingPart::cursor)) text_cursor = cursor;
    if (borrowed(DrawingPart::window)) window_rect = window;
    if (borrowed(DrawingPart::attr)) current_attr = attr;
}

unsigned window_generation() {
    return screen.window_changes;
}

int saved_window_count() {
    int count = 0;
    int pos = 0;
    while (pos + record_header_size <= window_save_area_size && link_at(pos) != 0) {
        ++count;
        pos = link_at(pos);
    }
    return count;
}

void draw_frame() {
    mouse_hide();
    const WindowRect r = window_rect;
    for (int row = r.top + 1; row <= r.bottom - 1; ++row) {
        put_char_at(uint8_t(row), r.left, frame_vertical);
        put_char_at(uint8_t(row), r.right, frame_vertical);
    }
    for (int col = r.left + 1; col <= r.right - 1; ++col) {
        put_char_at(r.top, uint8_t(col), frame_horizontal);
        put_char_at(r.bottom, uint8_t(col), frame_horizontal);
    }
    const struct {
        uint8_t row, col, ch;
    } corners[] = {{r.top, r.left, frame_top_left},
                   {r.top, r.right, frame_top_right},
                   {r.bottom, r.left, frame_bottom_left},
                   {r.bottom, r.right, frame_bottom_right}};
    for (const auto& c : corners) put_char_at(c.row, c.col, c.ch);
    mouse_show();
}

bool open_framed_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr) {
    return open_framed_window(top, left, bottom, right, attr, attr);
}

// The frame is drawn even when the open is refused, over cells that are then neither saved nor
// cleared. A close_window is due either way.
bool open_framed_window(uint8_t top, uint8_t left, uint8_t bottom, uint8_t right, uint8_t attr,
                        uint8_t frame_attr) {
    set_window(top, left, bottom, right);
    current_attr = attr;
    bool opened = open_window();
    current_attr = frame_attr;
    draw_frame();
    return opened;
}

// Leaves rows 0 to 3 alone and stops before window_rect.right: left 10 and right 30 paint columns
// 10 to 29.
void paint_row_attr(uint8_t row, uint8_t attr) {
    if (row < 4 || row >= screen_rows) return;
    mouse_hide();
    for (int col = window_rect.left; col < window_rect.right && col < screen_cols; ++col)
        video_cell(row, col).attr = attr;
    mouse_show();
}

CellContent read_cell() {
    // This moves a row of 128 or more to 0 before the cell is read; other positions off the screen
    // give zeros.
    move_hw_cursor();
    if (text_cursor.row >= screen_rows || text_cursor.col >= screen_cols) return {0, 0};
    Cell c = video_cell(text_cursor.row, text_cursor.col);
    return {c.ch, c.attr};
}

void hide_cursor() {
    video_set_cursor_shape(0x20, 0);
}

void mark_selection(uint8_t row, uint8_t col) {
    video_set_selection(row, col);
}

void show_cursor() {
    video_set_cursor_shape(6, 7);
}

// Steps from column 79 to the next row, without scrolling at the bottom. It brings the hardware
// cursor and output_offset along, which cursor_left leaves to its caller.
void cursor_right() {
    if (++text_cursor.col > 79) {
        text_cursor.col = 0;
        ++text_cursor.row;
    }
    move_hw_cursor();
    sync_output_position();
}

void cursor_left() {
    if (text_cursor.col > 0) {
        --text_cursor.col;
    } else if (text_cursor.row > 0) {
        text_cursor.col = 79;
        --text_cursor.row;
    }
}

void clear_text_area() {
    video_scroll_up(0, 0, 23, 79, 0, current_attr);
}

// The first scroll in either direction sets the flag and blocks both until it is cleared, so a
// draw that asks for several moves the text by one row at most.
void scroll_text_up_once() {
    if (scrolled_this_draw) return;
    video_scroll_up(0, 0, 23, 79, 1, current_attr);
    scrolled_this_draw = true;
}

void scroll_text_down_once() {
    if (scrolled_this_draw) return;
    video_scroll_down(0, 0, 23, 79, 1, current_attr);
    scrolled_this_draw = true;
}
