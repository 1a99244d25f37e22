// End: the last page of the file. Paging forward through the whole file leaves the top
// line 23 lines above the start of the last line, that is just after the 24th line feed
// counted back from the end; view_end finds that line feed by reading backwards from the
// end of the file, so the cost does not grow with the file.
#include "viewer/viewer_buffer.h"

#include "core/settings.h"
#include "ui/screen.h"

#include <algorithm>
#include <span>

namespace {

struct ReadingBox {
    WindowRect rect;
    uint8_t text_row, text_col;
    std::string_view text;
};
constexpr ReadingBox reading_box{{30, 7, 50, 9},
                                 8,
                                 32,
                                 "\x01Reading \x01"
                                 "file ... "};

void show_reading_box() {
    ScopedDrawingState saved{DrawingPart::window};
    window_rect = reading_box.rect;
    clear_window();
    draw_frame();
    put_string_at(reading_box.text_row, reading_box.text_col, reading_box.text);
}

// The start of the 24th line counted back from the end of the file (the last line counts
// first, and is empty after a final line feed); false when the file has fewer lines or
// cannot be read. The window's bytes serve as the scratch space.
bool find_last_page_start(ViewSession& view, uint64_t& line_start) {
    uint64_t end = 0;
    if (dos_seek(view.buffer.file, 0, DosSeek::end, end) != DosError::ok) return false;
    for (int line = 0; line < view_page_lines; ++line) {
        if (!view_line_start_before(view, end, line_start) || line_start == 0) return false;
        end = line_start - 1;
    }
    return true;
}

} // namespace

void view_end_by_paging(ViewSession& view) {
    for (;;) {
        show_reading_box();
        uint64_t before = view_file_position(view, view.buffer.top_line);
        view.state.end_reached = false;
        view_page_down(view);
        if (view.state.end_reached || view_file_position(view, view.buffer.top_line) == before)
            break;
    }
    view_page_up(view);
    view_line_down(view);
}

void view_end(ViewSession& view) {
    show_reading_box();
    uint64_t line_start = 0;
    if (!find_last_page_start(view, line_start)) {
        // The window's bytes were used for scanning: load it again before paging.
        view_load_window_at(view, view_file_position(view, view.buffer.top_line));
        view_end_by_paging(view);
        return;
    }
    view_load_window_at(view, line_start);
    view.state.end_reached = false;
    view.state.top_reached = false;
    view.state.buffer_moved = true;
    clear_text_area();
}
