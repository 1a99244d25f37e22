#include "viewer/viewer_buffer.h"

#include "ui/screen.h"

#include <algorithm>
#include <cstring>
#include <span>

ViewBuffer view_buffer{};
ViewState view_state{};

namespace {

constexpr uint8_t line_feed = 0x0A;

void slide_forward(int& pos) {
    std::memmove(view_buffer.bytes.data(), view_buffer.bytes.data() + view_half_size,
                 view_half_size);
    view_buffer.top_line -= view_half_size;
    pos = view_half_size;
    view_buffer.file_offset += view_half_size;
    view_refill(view_buffer.file_offset + view_half_size, view_half_size, view_half_size);
    view_state.buffer_moved = true;
}

void slide_backward() {
    view_state.buffer_moved = true;
    std::memmove(view_buffer.bytes.data() + view_half_size, view_buffer.bytes.data(),
                 view_half_size);
    view_buffer.top_line += view_half_size;
    view_buffer.file_offset -= view_half_size;
    view_refill(view_buffer.file_offset, view_half_size, 0);
    clear_text_area();
}

bool line_feed_before(int pos) {
    if (pos > 0) return view_buffer.bytes[std::size_t(pos - 1)] == line_feed;
    if (view_buffer.file_offset == 0 || view_buffer.file_offset == view_no_offset) return false;
    uint8_t byte = 0;
    std::size_t got = 0;
    uint64_t position = 0;
    return dos_seek(view_buffer.file, int64_t(view_buffer.file_offset - 1), DosSeek::start,
                    position) == DosError::ok &&
           dos_read(view_buffer.file, std::span(&byte, 1), got) == DosError::ok && got == 1 &&
           byte == line_feed;
}

// Steps pos back to a file offset at most two bounds behind it, a window at a time.
void back_to(int& pos, uint64_t offset) {
    while (view_file_position(pos) > offset) {
        uint64_t behind = view_file_position(pos) - offset;
        if (pos > 0) {
            pos -= int(std::min<uint64_t>(behind, uint64_t(pos)));
        } else if (view_prev_char(pos) == view_no_char) {
            return;
        }
    }
}

// Steps pos on to a file offset at most two bounds ahead, a window at a time.
void forward_to(int& pos, uint64_t offset) {
    while (view_file_position(pos) < offset) {
        uint64_t ahead = offset - view_file_position(pos);
        int end =
            view_buffer.data_end == view_no_data_end ? view_buffer_size : view_buffer.data_end;
        if (pos < end - 1) {
            pos += int(std::min<uint64_t>(ahead, uint64_t(end - 1 - pos)));
        } else if (view_next_char(pos) == view_no_char) {
            return;
        }
    }
}

// Reads on from pos to just after the next line feed, or to the break offset, or to the
// end of the file, whichever comes first; the bytes in between are passed over a window
// at a time. Returns the line feed, or view_no_char.
int next_line_feed(int& pos, uint64_t break_at) {
    for (;;) {
        if (view_file_position(pos) >= break_at) return view_no_char;
        int c = view_next_char(pos);
        if (c == view_no_char || c == line_feed) return c;
        int end =
            view_buffer.data_end == view_no_data_end ? view_buffer_size : view_buffer.data_end;
        uint64_t room = break_at - view_file_position(pos);
        end = int(std::min<uint64_t>(uint64_t(end), uint64_t(pos) + room));
        const uint8_t* from = view_buffer.bytes.data() + pos;
        const void* found = std::memchr(from, line_feed, std::size_t(std::max(0, end - pos)));
        pos = found ? int(static_cast<const uint8_t*>(found) - view_buffer.bytes.data()) : end;
    }
}

// Reads back from pos, which is past the byte at offset `floor`, to the last line feed at or
// above `floor`; pos is left on it (as view_prev_char leaves it) and true returned, or on
// `floor` when there is none there, or at the start of the file.
bool previous_line_feed(int& pos, uint64_t floor) {
    for (;;) {
        int c = view_prev_char(pos);
        if (c == view_no_char) return false;
        if (c == line_feed) return true;
        if (view_file_position(pos) <= floor) return false;
        int low = int(std::max<int64_t>(0, int64_t(floor) - int64_t(view_buffer.file_offset)));
        const uint8_t* base = view_buffer.bytes.data();
        const void* found =
            pos > low ? memrchr(base + low, line_feed, std::size_t(pos - low)) : nullptr;
        if (found) {
            pos = int(static_cast<const uint8_t*>(found) - base);
            return true;
        }
        pos = low;
        if (view_file_position(pos) <= floor) return false;
    }
}

int line_up_from(int pos) {
    view_state.end_reached = false;
    if (view_prev_char(pos) == view_no_char) {
        view_state.top_reached = true;
        return pos;
    }
    // The line holds the byte at pos: it starts after the last line feed before it, or at
    // the last break, when a whole bound before that break holds no line feed.
    uint64_t last_break = view_file_position(pos) / view_line_bound * view_line_bound;
    uint64_t floor = last_break >= view_line_bound ? last_break - view_line_bound : 0;
    if (!previous_line_feed(pos, floor)) {
        if (last_break == 0) {
            // The previous line is the first line of the file.
            view_state.top_reached = true;
            view_home();
            return 0;
        }
        forward_to(pos, last_break);
        if (!view_state.suppress_scroll) scroll_text_down_once();
        return pos;
    }
    if (!view_state.suppress_scroll) scroll_text_down_once();
    view_next_char(pos);
    return pos;
}

int line_down_from(int pos) {
    view_state.top_reached = false;
    if (view_state.end_reached) return pos;
    uint64_t start = view_file_position(pos);
    uint64_t break_at = view_line_break_after(pos);
    int c = next_line_feed(pos, break_at);
    if (c == view_no_char && view_state.end_reached) {
        // The last line has no line feed: it stays the top line.
        back_to(pos, start);
        return pos;
    }
    if (!view_state.suppress_scroll) scroll_text_up_once();
    return pos;
}

} // namespace

void view_start(DosHandle file) {
    view_buffer.file = file;
    view_buffer.file_offset = view_no_offset;
    view_buffer.data_end = view_no_data_end;
    view_buffer.top_line = 0;
    std::string name = std::move(view_state.name);
    view_state = ViewState{};
    view_state.name = std::move(name);
}

void view_refill(uint64_t file_offset, int count, int buffer_index) {
    view_buffer.data_end = view_no_data_end;
    std::size_t got = 0;
    uint64_t position = 0;
    if (dos_seek(view_buffer.file, int64_t(file_offset), DosSeek::start, position) !=
            DosError::ok ||
        dos_read(
            view_buffer.file,
            std::span(view_buffer.bytes).subspan(std::size_t(buffer_index), std::size_t(count)),
            got) != DosError::ok)
        got = 0;
    if (got < std::size_t(count)) view_buffer.data_end = buffer_index + int(got);
}

int view_next_char(int& pos) {
    for (;;) {
        if (view_buffer.data_end != view_no_data_end && pos >= view_buffer.data_end) {
            view_state.end_reached = true;
            return view_no_char;
        }
        if (pos < view_buffer_size) return view_buffer.bytes[std::size_t(pos++)];
        slide_forward(pos);
    }
}

int view_prev_char(int& pos) {
    if (pos > 0) return view_buffer.bytes[std::size_t(--pos)];
    if (view_buffer.file_offset == 0) return view_no_char;
    slide_backward();
    pos = view_half_size - 1;
    return view_buffer.bytes[std::size_t(pos)];
}

void view_home() {
    view_state.end_reached = false;
    view_state.top_reached = false;
    view_state.lines_met = 1;
    if (view_buffer.file_offset != 0) {
        view_buffer.file_offset = 0;
        view_refill(0, view_buffer_size, 0);
    }
    view_buffer.top_line = 0;
    clear_text_area();
}

void view_line_up() {
    view_buffer.top_line = line_up_from(int(view_buffer.top_line));
}

void view_line_down() {
    view_buffer.top_line = line_down_from(int(view_buffer.top_line));
}

void view_page_up() {
    view_state.suppress_scroll = true;
    int pos = int(view_buffer.top_line);
    bool stopped = false;
    for (int i = 0; i < view_page_lines && !stopped; ++i) {
        pos = line_up_from(pos);
        stopped = view_state.top_reached;
    }
    view_buffer.top_line = pos;
    if (!stopped) clear_text_area();
    view_state.suppress_scroll = false;
}

void view_page_down() {
    view_state.suppress_scroll = true;
    int pos = int(view_buffer.top_line);
    for (int i = 0; i < view_page_lines && !view_state.end_reached; ++i) pos = line_down_from(pos);
    view_buffer.top_line = pos;
    view_state.suppress_scroll = false;
    clear_text_area();
}

uint64_t view_line_break_after(int line_start) {
    uint64_t start = view_file_position(line_start);
    // After a line feed the bound counts from it; after a break (or at the start of the
    // file) from the break.
    uint64_t counted_from = line_feed_before(line_start) ? start - 1 + view_line_bound : start;
    return (counted_from / view_line_bound + 1) * view_line_bound;
}

bool view_line_start_before(uint64_t at, uint64_t& line_start) {
    uint64_t end = at;
    uint64_t last_break = end / view_line_bound * view_line_bound;
    uint64_t floor = last_break >= view_line_bound ? last_break - view_line_bound : 0;
    while (end > floor) {
        uint64_t begin = std::max<uint64_t>(
            floor, end > uint64_t(view_buffer_size) ? end - view_buffer_size : 0);
        std::size_t count = std::size_t(end - begin);
        std::size_t got = 0;
        uint64_t position = 0;
        if (dos_seek(view_buffer.file, int64_t(begin), DosSeek::start, position) != DosError::ok ||
            dos_read(view_buffer.file, std::span(view_buffer.bytes).first(count), got) !=
                DosError::ok ||
            got != count)
            return false;
        if (const void* found = memrchr(view_buffer.bytes.data(), line_feed, count)) {
            line_start =
                begin + uint64_t(static_cast<const uint8_t*>(found) - view_buffer.bytes.data()) + 1;
            return true;
        }
        end = begin;
    }
    line_start = last_break;
    return true;
}

void view_load_window_at(uint64_t line_start) {
    // The line goes into the second half where it can, so that lines above it are at
    // hand; and the first half is then always full, as the backward slide expects.
    uint64_t half = line_start / view_half_size;
    view_buffer.file_offset = half == 0 ? 0 : (half - 1) * view_half_size;
    view_refill(view_buffer.file_offset, view_buffer_size, 0);
    view_buffer.top_line = int64_t(line_start - view_buffer.file_offset);
}

void viewer_reset_state() {
    view_buffer = ViewBuffer{};
    view_state = ViewState{};
}
