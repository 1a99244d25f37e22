// The viewer: the file under the list cursor, full screen, moved through by keys and
// by the status line's buttons.
#include "viewer/viewer.h"

#include "browser/file_info.h"
#include "core/file_encoding.h"
#include "core/settings.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>

namespace {

constexpr int end_rule_max_lines = 12;

struct Notice {
    uint8_t row, col;
    std::string_view text;
};
constexpr Notice empty_file_notice{12, 35, "EMPTY FILE!"};
constexpr unsigned empty_file_wait = 200;

// Mouse buttons of the status line: inclusive column ranges.
struct ButtonColumns {
    int first, last;
    bool holds(int col) const { return col >= first && col <= last; }
};
constexpr ButtonColumns esc_button{19, 26};
constexpr ButtonColumns page_up_button{29, 39};
constexpr ButtonColumns line_up_button{41, 43};
constexpr ButtonColumns line_down_button{45, 47};
constexpr ButtonColumns page_down_button{49, 59};
constexpr ButtonColumns home_button{64, 71};
constexpr ButtonColumns end_button{73, 79};

// The pointer stays on the status row while the viewer runs.
constexpr uint16_t pointer_x_min = 8, pointer_x_max = 616, pointer_y = 192, pointer_x_start = 352;

// The viewer's keys, shown on ?: the status line has room for the buttons only.
constexpr std::string_view viewer_keys_title = "VIEWER-KEYS";
constexpr std::array<std::string_view, 7> viewer_key_lines = {
    "[PgUp] [PgDn] [Home] [End] [\x18] [\x19]  Move",
    "[V]    Toggle line-end marks \x11",
    "[F1]   Characters as the file holds them",
    "[F2]   Characters as the printout translates them",
    "[U]    Read as: automatic \x1A CP437 \x1A UTF-8; the",
    "       encoding U chose shows in the cursor colour",
    "[Esc]  Leave the viewer",
};
constexpr WindowRect viewer_keys_box{10, 8, 67, 18};
constexpr uint8_t viewer_keys_text_col = 12;

// What an input leaves to do: nothing, the page to draw after a move, or leaving.
enum class Outcome : uint8_t { nothing, redraw, leave };

// Steps after a move: the page, and the last page at once when a move has left no more
// than 12 lines of the end of the file on the screen.
void show_moved_page(ViewSession& view) {
    bool end_met = view_draw_page(view);
    // After End the page shows 23 line feeds, so one pass of the rule is enough; a file
    // changed meanwhile must not keep it going.
    if (end_met && view.state.lines_drawn <= end_rule_max_lines) {
        view_end(view);
        end_met = view_draw_page(view);
    }
    if (!end_met) draw_view_status_line(view);
}

void pace(int times) {
    for (int i = 0; i < times; ++i) mouse_pace();
}

Outcome act_on_click(ViewSession& view, int col) {
    if (esc_button.holds(col)) {
        wait_buttons_released();
        return Outcome::leave;
    }
    if (view.state.fits_on_one_screen) return Outcome::nothing;
    if (page_up_button.holds(col)) {
        pace(2);
        view_page_up(view);
    } else if (line_up_button.holds(col)) {
        view_line_up(view);
        pace(1);
    } else if (line_down_button.holds(col)) {
        if (view.state.end_reached) return Outcome::nothing;
        view_line_down(view);
        pace(1);
    } else if (page_down_button.holds(col)) {
        if (view.state.end_reached) return Outcome::nothing;
        pace(2);
        view_page_down(view);
    } else if (home_button.holds(col)) {
        view_home(view);
        pace(1); // held down, Home and End repeat; paced so that they do not spin
    } else if (end_button.holds(col)) {
        view_end(view);
        pace(1);
    } else {
        wait_buttons_released();
        return Outcome::nothing;
    }
    return Outcome::redraw;
}

// The next of automatic, code page 437 and UTF-8, kept in the settings.
void change_encoding(ViewSession& view) {
    settings.text_encoding = uint8_t(next_encoding_choice(current_encoding_choice()));
    view.state.encoding = chosen_encoding(view.state.detected);
    draw_view_status_line(view);
}

void show_viewer_keys() {
    ScopedDrawingState saved;
    mouse_hide();
    const WindowRect& box = viewer_keys_box;
    open_framed_window(box.top, box.left, box.bottom, box.right, settings.color_normal,
                       settings.color_highlight);
    current_attr = settings.color_normal;
    std::string title;
    for (char c : viewer_keys_title) title += {text_highlight_next, c};
    put_string_at(box.top, viewer_keys_text_col, title);
    uint8_t row = uint8_t(box.top + 2);
    for (std::string_view line : viewer_key_lines) put_string_at(row++, viewer_keys_text_col, line);
    mouse_show();
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    mouse_hide();
    close_window();
    mouse_show();
}

// V, F1, F2 and U: line-end marks, translation and encoding; false for other keys.
bool change_display(ViewSession& view, Key key) {
    if (to_upper(key_char(key)) == 'V')
        view.state.line_end_marks = !view.state.line_end_marks;
    else if (to_upper(key_char(key)) == 'U')
        change_encoding(view);
    else if (key_scan(key) == scan_f1)
        view.state.translate = false;
    else if (key_scan(key) == scan_f2)
        view.state.translate = true;
    else
        return false;
    return true;
}

Outcome act_on_key(ViewSession& view, Key key) {
    if (key_char(key) == 0x1B) return Outcome::leave;
    if (key_char(key) == '?') {
        show_viewer_keys();
        return Outcome::nothing;
    }
    if (change_display(view, key)) {
        view_redraw_in_place(view);
        return view.state.fits_on_one_screen ? Outcome::nothing : Outcome::redraw;
    }
    if (view.state.fits_on_one_screen) return Outcome::nothing;
    switch (key_scan(key)) {
    case scan_pgdn:
        if (!view.state.end_reached) view_page_down(view);
        break;
    case scan_pgup:
        view_page_up(view);
        break;
    case scan_home:
        view_home(view);
        break;
    case scan_down:
        view_line_down(view);
        break;
    case scan_up:
        view_line_up(view);
        if (view.state.top_reached) view_home(view);
        break;
    case scan_end:
        view_end(view);
        break;
    default:
        break;
    }
    return Outcome::redraw;
}

// Polls the mouse first, then the keys, until the user leaves.
void run_view_commands(ViewSession& view) {
    for (;;) {
        mouse_read();
        Outcome outcome = Outcome::nothing;
        if (mouse_state.present && mouse_state.right) {
            wait_buttons_released();
            return;
        }
        if (mouse_state.present && mouse_state.left) {
            if (!mouse_hold_step()) continue;
            outcome = act_on_click(view, mouse_state.x / 8);
        } else if (key_waiting()) {
            outcome = act_on_key(view, read_key());
        } else {
            wait_for_input();
            continue;
        }
        if (outcome == Outcome::leave) return;
        if (outcome == Outcome::redraw)
            show_moved_page(view);
        else if (mouse_state.left)
            wait_for_input(); // an ignored button held down
    }
}

void show_empty_file_notice() {
    current_attr = settings.color_normal;
    put_string_at(empty_file_notice.row, empty_file_notice.col, empty_file_notice.text);
    beep(tone_error);
    delay_hundredths(empty_file_wait);
}

void show_first_page(ViewSession& view) {
    view.state.end_reached = false;
    view.state.fits_on_one_screen = false;
    view.state.lines_met = 0;
    view_home(view);
    view_draw_page(view);
    if (view.state.lines_met <= view_page_lines) {
        view.state.fits_on_one_screen = true;
        view.state.end_reached = false;
    }
    draw_view_status_line(view);
}

void open_viewer_screen(ViewSession& view) {
    current_attr = settings.color_normal;
    set_window(0, 0, 24, 79);
    open_window();
    mouse_set_area(pointer_x_min, pointer_x_max, pointer_y, pointer_y);
    mouse_set_position(pointer_x_start, pointer_y);
    draw_view_status_line(view);
}

void close_viewer_screen(TextCursor saved_cursor) {
    close_window();
    text_cursor = saved_cursor;
    move_hw_cursor();
    mouse_main_area();
    cell_to_mouse();
    mouse_set_position(mouse_state.x, mouse_state.y);
}

// A file the size check could open and found empty; one it could not open is left to
// the open below, which then fails without a message. A plain file that reports no size
// may still have content (those under /proc): it is empty only when a first read finds
// nothing. Devices and FIFOs show as empty.
bool file_is_empty(const FileRef& file) {
    FileSize size = size_of_file(file);
    if (!size.opened || !size.empty) return false;
    DosHandle handle = dos_no_handle;
    if (dos_open(file.name, DosAccess::read, handle) != DosError::ok) return true;
    DosFile opened(handle);
    if (!dos_is_plain_file(handle)) return true;
    std::array<uint8_t, 1> first{};
    std::size_t got = 0;
    return dos_read(handle, first, got) != DosError::ok || got == 0;
}

void view_opened_file(ViewSession& view, const FileRef& file) {
    if (file_is_empty(file)) {
        show_empty_file_notice();
        return;
    }
    set_cursor(0, 0);
    DosHandle handle = dos_no_handle;
    if (dos_open(file.path, DosAccess::read, handle) != DosError::ok) return;
    DosFile opened(handle);
    view_start(view, handle);
    view.state.detected = detect_file_encoding(handle);
    view.state.encoding = chosen_encoding(view.state.detected);
    show_first_page(view);
    run_view_commands(view);
}

} // namespace

void view_file(const FileRef& file) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    auto view = std::make_unique<ViewSession>();
    view->name = file.name;
    // Until the file is read the status line names the user's choice.
    view->state.encoding = chosen_encoding(TextEncoding::cp437);
    open_viewer_screen(*view);
    view_opened_file(*view, file);
    close_viewer_screen(saved.cursor);
}
