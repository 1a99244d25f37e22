#include "viewer/viewer_buffer.h"

#include "ui/screen.h"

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

// Scans back from pos to the start of the line it lies in.
void back_to_line_start(int& pos) {
    for (;;) {
        int c = view_prev_char(pos);
        if (c == view_no_char) return;
        if (c == line_feed) {
            view_next_char(pos);
            return;
        }
    }
}

int line_up_from(int pos) {
    view_state.end_reached = false;
    if (view_prev_char(pos) == view_no_char) {
        view_state.top_reached = true;
        return pos;
    }
    for (;;) {
        int c = view_prev_char(pos);
        if (c == view_no_char) {
            // The previous line is the first line of the file.
            view_state.top_reached = true;
            view_home();
            return 0;
        }
        if (c == line_feed) break;
    }
    if (!view_state.suppress_scroll) scroll_text_down_once();
    view_next_char(pos);
    return pos;
}

int line_down_from(int pos) {
    view_state.top_reached = false;
    if (view_state.end_reached) return pos;
    int c = view_next_char(pos);
    if (c == view_no_char) return pos;
    while (c != line_feed) {
        c = view_next_char(pos);
        if (c == view_no_char) {
            // The last line has no line feed: it stays the top line.
            back_to_line_start(pos);
            return pos;
        }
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
    view_state = ViewState{};
}

void view_refill(uint64_t file_offset, int count, int buffer_index) {
    view_buffer.data_end = view_no_data_end;
    std::size_t got = 0;
    uint64_t position = 0;
    if (dos_seek(view_buffer.file, int64_t(file_offset), DosSeek::start, position) != dos_ok ||
        dos_read(
            view_buffer.file,
            std::span(view_buffer.bytes).subspan(std::size_t(buffer_index), std::size_t(count)),
            got) != dos_ok)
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
    view_buffer.top_line = line_up_from(view_buffer.top_line);
}

void view_line_down() {
    view_buffer.top_line = line_down_from(view_buffer.top_line);
}

void view_page_up() {
    view_state.suppress_scroll = true;
    int pos = view_buffer.top_line;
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
    int pos = view_buffer.top_line;
    for (int i = 0; i < view_page_lines && !view_state.end_reached; ++i) pos = line_down_from(pos);
    view_buffer.top_line = pos;
    view_state.suppress_scroll = false;
    clear_text_area();
}

void view_load_window_at(uint64_t line_start) {
    // The line goes into the second half where it can, so that lines above it are at
    // hand; and the first half is then always full, as the backward slide expects.
    uint64_t half = line_start / view_half_size;
    view_buffer.file_offset = half == 0 ? 0 : (half - 1) * view_half_size;
    view_refill(view_buffer.file_offset, view_buffer_size, 0);
    view_buffer.top_line = int(line_start - view_buffer.file_offset);
}

void viewer_reset_state() {
    view_buffer = ViewBuffer{};
    view_state = ViewState{};
}
