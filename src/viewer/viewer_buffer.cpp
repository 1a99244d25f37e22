#include "viewer/viewer_buffer.h"

#include "ui/screen.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace {

constexpr uint8_t line_feed = 0x0A;

void slide_forward(ViewSession& view, int& pos) {
    std::memmove(view.buffer.bytes.data(), view.buffer.bytes.data() + view_half_size,
                 view_half_size);
    view.buffer.top_line -= view_half_size;
    pos = view_half_size;
    view.buffer.file_offset += view_half_size;
    view_refill(view, view.buffer.file_offset + view_half_size, view_half_size, view_half_size);
    view.state.buffer_moved = true;
}

void slide_backward(ViewSession& view) {
    view.state.buffer_moved = true;
    std::memmove(view.buffer.bytes.data() + view_half_size, view.buffer.bytes.data(),
                 view_half_size);
    view.buffer.top_line += view_half_size;
    view.buffer.file_offset -= view_half_size;
    view_refill(view, view.buffer.file_offset, view_half_size, 0);
    clear_text_area();
}

bool line_feed_before(ViewSession& view, int pos) {
    if (pos > 0) return view.buffer.bytes[std::size_t(pos - 1)] == line_feed;
    if (view.buffer.file_offset == 0 || view.buffer.file_offset == view_no_offset) return false;
    uint8_t byte = 0;
    std::size_t got = 0;
    uint64_t position = 0;
    return dos_seek(view.buffer.file, int64_t(view.buffer.file_offset - 1), DosSeek::start,
                    position) == DosError::ok &&
           dos_read(view.buffer.file, std::span(&byte, 1), got) == DosError::ok && got == 1 &&
           byte == line_feed;
}

// Steps pos back to a file offset at most two bounds behind it, a window at a time.
void back_to(ViewSession& view, int& pos, uint64_t offset) {
    while (view_file_position(view, pos) > offset) {
        uint64_t behind = view_file_position(view, pos) - offset;
        if (pos > 0) {
            pos -= int(std::min<uint64_t>(behind, uint64_t(pos)));
        } else if (view_prev_char(view, pos) == view_no_char) {
            return;
        }
    }
}

// Steps pos on to a file offset at most two bounds ahead, a window at a time.
void forward_to(ViewSession& view, int& pos, uint64_t offset) {
    while (view_file_position(view, pos) < offset) {
        uint64_t ahead = offset - view_file_position(view, pos);
        int end =
            view.buffer.data_end == view_no_data_end ? view_buffer_size : view.buffer.data_end;
        if (pos < end - 1) {
            pos += int(std::min<uint64_t>(ahead, uint64_t(end - 1 - pos)));
        } else if (view_next_char(view, pos) == view_no_char) {
            return;
        }
    }
}

// Reads on from pos to just after the next line feed, or to the break offset, or to the
// end of the file, whichever comes first; the bytes in between are passed over a window
// at a time. Returns the line feed, or view_no_char.
int next_line_feed(ViewSession& view, int& pos, uint64_t break_at) {
    for (;;) {
        if (view_file_position(view, pos) >= break_at) return view_no_char;
        int c = view_next_char(view, pos);
        if (c == view_no_char || c == line_feed) return c;
        int end =
            view.buffer.data_end == view_no_data_end ? view_buffer_size : view.buffer.data_end;
        uint64_t room = break_at - view_file_position(view, pos);
        end = int(std::min<uint64_t>(uint64_t(end), uint64_t(pos) + room));
        const uint8_t* from = view.buffer.bytes.data() + pos;
        const void* found = std::memchr(from, line_feed, std::size_t(std::max(0, end - pos)));
        pos = found ? int(static_cast<const uint8_t*>(found) - view.buffer.bytes.data()) : end;
    }
}

// Reads back from pos, which is past the byte at offset `floor`, to the last line feed at or
// above `floor`; pos is left on it (as view_prev_char leaves it) and true returned, or on
// `floor` when there is none there, or at the start of the file.
bool previous_line_feed(ViewSession& view, int& pos, uint64_t floor) {
    for (;;) {
        int c = view_prev_char(view, pos);
        if (c == view_no_char) return false;
        if (c == line_feed) return true;
        if (view_file_position(view, pos) <= floor) return false;
        int low = int(std::max<int64_t>(0, int64_t(floor) - int64_t(view.buffer.file_offset)));
        const uint8_t* base = view.buffer.bytes.data();
        const void* found =
            pos > low ? memrchr(base + low, line_feed, std::size_t(pos - low)) : nullptr;
        if (found) {
            pos = int(static_cast<const uint8_t*>(found) - base);
            return true;
        }
        pos = low;
        if (view_file_position(view, pos) <= floor) return false;
    }
}

int line_up_from(ViewSession& view, int pos) {
    view.state.end_reached = false;
    if (view_prev_char(view, pos) == view_no_char) {
        view.state.top_reached = true;
        return pos;
    }
    // The line holds the byte at pos: it starts after the last line feed before it, or at
    // the last break, when a whole bound before that break holds no line feed.
    uint64_t last_break = view_file_position(view, pos) / view_line_bound * view_line_bound;
    uint64_t floor = last_break >= view_line_bound ? last_break - view_line_bound : 0;
    if (!previous_line_feed(view, pos, floor)) {
        if (last_break == 0) {
            // The previous line is the first line of the file.
            view.state.top_reached = true;
            view_home(view);
            return 0;
        }
        forward_to(view, pos, last_break);
        if (!view.state.suppress_scroll) scroll_text_down_once();
        return pos;
    }
    if (!view.state.suppress_scroll) scroll_text_down_once();
    view_next_char(view, pos);
    return pos;
}

int line_down_from(ViewSession& view, int pos) {
    view.state.top_reached = false;
    if (view.state.end_reached) return pos;
    uint64_t start = view_file_position(view, pos);
    uint64_t break_at = view_line_break_after(view, pos);
    int c = next_line_feed(view, pos, break_at);
    if (c == view_no_char && view.state.end_reached) {
        // The last line has no line feed: it stays the top line.
        back_to(view, pos, start);
        return pos;
    }
    if (!view.state.suppress_scroll) scroll_text_up_once();
    return pos;
}

} // namespace

void view_start(ViewSession& view, DosHandle file) {
    view.buffer.file = file;
    view.buffer.file_offset = view_no_offset;
    view.buffer.data_end = view_no_data_end;
    view.buffer.top_line = 0;
    view.state = ViewState{};
}

void view_refill(ViewSession& view, uint64_t file_offset, int count, int buffer_index) {
    view.buffer.data_end = view_no_data_end;
    std::size_t got = 0;
    uint64_t position = 0;
    if (dos_seek(view.buffer.file, int64_t(file_offset), DosSeek::start, position) !=
            DosError::ok ||
        dos_read(
            view.buffer.file,
            std::span(view.buffer.bytes).subspan(std::size_t(buffer_index), std::size_t(count)),
            got) != DosError::ok)
        got = 0;
    if (got < std::size_t(count)) view.buffer.data_end = buffer_index + int(got);
}

int view_next_char(ViewSession& view, int& pos) {
    for (;;) {
        if (view.buffer.data_end != view_no_data_end && pos >= view.buffer.data_end) {
            view.state.end_reached = true;
            return view_no_char;
        }
        if (pos < view_buffer_size) return view.buffer.bytes[std::size_t(pos++)];
        slide_forward(view, pos);
    }
}

int view_prev_char(ViewSession& view, int& pos) {
    if (pos > 0) return view.buffer.bytes[std::size_t(--pos)];
    if (view.buffer.file_offset == 0) return view_no_char;
    slide_backward(view);
    pos = view_half_size - 1;
    return view.buffer.bytes[std::size_t(pos)];
}

void view_home(ViewSession& view) {
    view.state.end_reached = false;
    view.state.top_reached = false;
    view.state.lines_met = 1;
    if (view.buffer.file_offset != 0) {
        view.buffer.file_offset = 0;
        view_refill(view, 0, view_buffer_size, 0);
    }
    view.buffer.top_line = 0;
    clear_text_area();
}

void view_line_up(ViewSession& view) {
    view.buffer.top_line = line_up_from(view, int(view.buffer.top_line));
}

void view_line_down(ViewSession& view) {
    view.buffer.top_line = line_down_from(view, int(view.buffer.top_line));
}

void view_page_up(ViewSession& view) {
    view.state.suppress_scroll = true;
    int pos = int(view.buffer.top_line);
    bool stopped = false;
    for (int i = 0; i < view_page_lines && !stopped; ++i) {
        pos = line_up_from(view, pos);
        stopped = view.state.top_reached;
    }
    view.buffer.top_line = pos;
    if (!stopped) clear_text_area();
    view.state.suppress_scroll = false;
}

void view_page_down(ViewSession& view) {
    view.state.suppress_scroll = true;
    int pos = int(view.buffer.top_line);
    for (int i = 0; i < view_page_lines && !view.state.end_reached; ++i)
        pos = line_down_from(view, pos);
    view.buffer.top_line = pos;
    view.state.suppress_scroll = false;
    clear_text_area();
}

uint64_t view_line_break_after(ViewSession& view, int line_start) {
    uint64_t start = view_file_position(view, line_start);
    // After a line feed the bound counts from it; after a break (or at the start of the
    // file) from the break.
    uint64_t counted_from =
        line_feed_before(view, line_start) ? start - 1 + view_line_bound : start;
    return (counted_from / view_line_bound + 1) * view_line_bound;
}

bool view_line_start_before(ViewSession& view, uint64_t at, uint64_t& line_start) {
    uint64_t end = at;
    uint64_t last_break = end / view_line_bound * view_line_bound;
    uint64_t floor = last_break >= view_line_bound ? last_break - view_line_bound : 0;
    while (end > floor) {
        uint64_t begin = std::max<uint64_t>(
            floor, end > uint64_t(view_buffer_size) ? end - view_buffer_size : 0);
        std::size_t count = std::size_t(end - begin);
        std::size_t got = 0;
        uint64_t position = 0;
        if (dos_seek(view.buffer.file, int64_t(begin), DosSeek::start, position) != DosError::ok ||
            dos_read(view.buffer.file, std::span(view.buffer.bytes).first(count), got) !=
                DosError::ok ||
            got != count)
            return false;
        if (const void* found = memrchr(view.buffer.bytes.data(), line_feed, count)) {
            line_start =
                begin + uint64_t(static_cast<const uint8_t*>(found) - view.buffer.bytes.data()) + 1;
            return true;
        }
        end = begin;
    }
    line_start = last_break;
    return true;
}

void view_load_window_at(ViewSession& view, uint64_t line_start) {
    // The line goes into the second half where it can, so that lines above it are at
    // hand; and the first half is then always full, as the backward slide expects.
    uint64_t half = line_start / view_half_size;
    view.buffer.file_offset = half == 0 ? 0 : (half - 1) * view_half_size;
    view_refill(view, view.buffer.file_offset, view_buffer_size, 0);
    view.buffer.top_line = int64_t(line_start - view.buffer.file_offset);
}
