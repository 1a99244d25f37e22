// The page view: rows 0 to 23 show a page from its row `top` and its column `left`, row
// 24 the file, the page, the pitch of the print and the mouse buttons. A page is the
// formatter's own output for a redirect of the file, drawn as a printer prints it: a line
// feed starts the next row, a carriage return goes back to the first column, a backspace
// one column back.
#include "print/page_view.h"

#include "core/settings.h"
#include "core/utf8.h"
#include "platform/clock.h"
#include "print/page_renderer.h"
#include "print/paged_file.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int text_rows = 24;
constexpr int text_cols = 80;
constexpr uint8_t status_row = 24;
constexpr uint32_t side_step = 10;
// A file is counted whole when it opens if it is no longer than this many reads; a longer
// one as its pages are reached.
constexpr int reads_counted_at_open = 16;
// Long work shows where it is once it has lasted this long.
constexpr uint64_t reading_box_after_ms = 100;
constexpr std::size_t typed_limit = 12;

struct Field {
    uint8_t col, width;
};
constexpr Field name_field{1, 12};
constexpr Field page_field{14, 20};
constexpr Field pitch_field{35, 17};

enum class Action : uint8_t {
    none,
    leave,
    page_up,
    page_down,
    home,
    end,
    row_up,
    row_down,
    left,
    right,
    print
};

// The mouse buttons of the status line: their labels and columns.
struct Button {
    uint8_t first, last;
    Action action;
};
constexpr uint8_t buttons_col = 53;
constexpr std::string_view buttons_text = "[Esc] [PgUp] [PgDn] [P]rint";
constexpr std::array<Button, 4> buttons = {{
    {53, 57, Action::leave},
    {59, 64, Action::page_up},
    {66, 71, Action::page_down},
    {73, 79, Action::print},
}};

struct ReadingBox {
    WindowRect rect;
    uint8_t text_row, text_col;
};
constexpr ReadingBox reading_box{{26, 7, 53, 9}, 8, 28};

struct PageViewSession {
    std::vector<FileRef> files;
    std::size_t file_index = 0;
    std::unique_ptr<PagedFile> paged;
    uint32_t page = 1;
    uint64_t top = 0;
    uint32_t left = 0;
    std::string typed;       // a page or a range being typed
    bool more_below = false; // the page goes on below the screen
    uint32_t widest = 0;     // columns of the widest row shown
    std::string pitch;
};

// ---- Drawing.

void put_cell(int row, int64_t col, uint8_t ch) {
    if (col < 0 || col >= text_cols) return;
    output_offset = uint16_t((row * text_cols + int(col)) * 2);
    put_char(ch);
}

// The controls a printer moves by, alike in both encodings; false for other characters.
bool moves_head(char32_t ch, int64_t& col) {
    if (ch == '\r') {
        col = 0;
    } else if (ch == '\b') {
        if (col > 0) --col;
    } else {
        return false;
    }
    return true;
}

// A row of code page 437 bytes; the columns it reaches.
int64_t draw_cp437_row(int row, const std::string& bytes, int64_t shift) {
    int64_t col = 0, reached = 0;
    for (char c : bytes) {
        auto b = uint8_t(c);
        if (moves_head(b, col)) continue;
        put_cell(row, col - shift, b);
        reached = std::max(reached, ++col);
    }
    return reached;
}

void put_utf8_cell(int row, int64_t col, char32_t ch, int columns) {
    if (columns == 0) {
        if (col >= 1 && col - 1 < text_cols) {
            output_offset = uint16_t((row * text_cols + int(col)) * 2);
            put_combining_mark(ch);
        }
        return;
    }
    if (col < 0 || col + columns > text_cols) return;
    output_offset = uint16_t((row * text_cols + int(col)) * 2);
    put_unicode_char(ch);
}

// A row of UTF-8 text (the formatter's own, so valid); the columns it reaches.
int64_t draw_utf8_row(int row, const std::string& bytes, int64_t shift) {
    int64_t col = 0, reached = 0;
    Utf8Decoder decoder;
    for (char c : bytes) {
        Utf8Step step = utf8_feed(decoder, uint8_t(c));
        for (uint8_t bad = 0; bad < step.bad; ++bad) {
            put_utf8_cell(row, col - shift, substitute_char, 1);
            reached = std::max(reached, ++col);
        }
        if (!step.has_char || moves_head(step.ch, col)) continue;
        int columns = step.ch < 0x20 ? 1 : char_columns(step.ch);
        if (step.ch < 0x20)
            put_cell(row, col - shift, uint8_t(step.ch));
        else
            put_utf8_cell(row, col - shift, step.ch, columns);
        col += columns;
        reached = std::max(reached, col);
    }
    return reached;
}

void draw_text_area(PageViewSession& v) {
    std::vector<std::string> rows = v.paged->rows(v.page, v.top, text_rows + 1);
    v.more_below = rows.size() > std::size_t(text_rows);
    ScopedDrawingState saved;
    mouse_hide();
    clear_area(0, 0, text_rows - 1, text_cols - 1, settings.color_normal);
    bool utf8 = v.paged->options().utf8_text;
    int64_t widest = 0;
    for (int r = 0; r < text_rows && std::size_t(r) < rows.size(); ++r) {
        const std::string& bytes = rows[std::size_t(r)];
        widest = std::max(widest, utf8 ? draw_utf8_row(r, bytes, v.left)
                                       : draw_cp437_row(r, bytes, v.left));
    }
    v.widest = uint32_t(std::min<int64_t>(widest, UINT32_MAX));
    mouse_show();
}

std::string page_text(const PageViewSession& v) {
    std::string text =
        "Page " + std::to_string(v.page) + " of " + std::to_string(v.paged->pages_found());
    return v.paged->all_found() ? text : text + "+";
}

void put_field(Field f, std::string_view text) {
    set_cursor(status_row, f.col);
    put_text(std::string(text.substr(0, f.width)) +
             std::string(f.width - std::min<std::size_t>(f.width, text.size()), ' '));
}

void draw_status_line(const PageViewSession& v) {
    mouse_hide();
    ScopedDrawingState saved;
    clear_area(status_row, 0, status_row, 79, settings.color_mark);
    set_cursor(status_row, name_field.col);
    put_host_text(v.files[v.file_index].name, name_field.width);
    put_field(page_field, page_text(v));
    if (v.typed.empty()) {
        put_field(pitch_field, v.pitch);
    } else {
        current_attr = settings.color_highlight;
        put_field(pitch_field, "Pages: " + v.typed);
    }
    current_attr = settings.color_highlight;
    transparent_spaces = true;
    put_string_at(status_row, buttons_col, buttons_text);
    transparent_spaces = false;
    mouse_show();
}

void show(PageViewSession& v) {
    draw_text_area(v);
    draw_status_line(v);
}

// "Pica 10 cpi", "Elite 12 cpi", "Compress 17.1 cpi": the pitch the job's codes leave the
// printer model at.
std::string pitch_text() {
    double cpi = printer_pitch(settings.printer_codes, job_start_codes(settings));
    std::string name = std::fabs(cpi - 10) < 0.05   ? "Pica "
                       : std::fabs(cpi - 12) < 0.05 ? "Elite "
                       : cpi > 16 && cpi < 18       ? "Compress "
                                                    : "";
    std::array<char, 16> figure{};
    bool whole = std::fabs(cpi - std::round(cpi)) < 0.05;
    std::snprintf(figure.data(), figure.size(), whole ? "%.0f" : "%.1f", cpi);
    return name + figure.data() + " cpi";
}

// ---- Long work: the box that tells where it is, and Esc.

class LongWork {
  public:
    explicit LongWork(const PagedFile& paged) : paged_(paged), started_ms_(clock_steady_ms()) {}
    [[nodiscard]] bool stopped() const { return stopped_; }

    // Asked between pieces of the work: false once Esc was typed.
    bool operator()() {
        show_progress();
        while (key_waiting()) {
            if (key_char(read_key()) != 0x1B) continue;
            stopped_ = true;
            return false;
        }
        return true;
    }

  private:
    const PagedFile& paged_;
    uint64_t started_ms_;
    uint64_t shown_ms_ = 0;
    bool stopped_ = false;

    void show_progress() {
        uint64_t now = clock_steady_ms();
        if (now - started_ms_ < reading_box_after_ms || now - shown_ms_ < redraw_interval_ms)
            return;
        shown_ms_ = now;
        ScopedDrawingState saved;
        window_rect = reading_box.rect;
        current_attr = settings.color_normal;
        clear_window();
        draw_frame();
        put_string_at(reading_box.text_row, reading_box.text_col,
                      "\x01Reading page " + std::to_string(paged_.pages_found()));
    }
};

// ---- Moves.

bool open_file(PageViewSession& v, std::size_t index) {
    auto paged = std::make_unique<PagedFile>();
    if (!paged->open(v.files[index])) {
        beep(tone_error);
        return false;
    }
    int reads = reads_counted_at_open;
    (void)paged->find_all([&reads] { return reads-- > 0; });
    v.paged = std::move(paged);
    v.file_index = index;
    v.page = 1;
    v.top = 0;
    v.left = 0;
    return true;
}

void to_page(PageViewSession& v, uint32_t page) {
    v.page = page;
    v.top = 0;
}

// To page `page` of the file shown, or as near as the file or an Esc allows.
void go_to_page(PageViewSession& v, uint32_t page) {
    LongWork work(*v.paged);
    bool found = v.paged->find(std::max<uint32_t>(page, 1), std::ref(work));
    if (found) {
        to_page(v, std::max<uint32_t>(page, 1));
        return;
    }
    if (!work.stopped()) beep(tone_error);
    to_page(v, std::max(v.page, v.paged->pages_found()));
}

void go_to_last_page(PageViewSession& v) {
    LongWork work(*v.paged);
    (void)v.paged->find_all(std::ref(work));
    to_page(v, v.paged->pages_found());
}

void next_page(PageViewSession& v) {
    LongWork work(*v.paged);
    if (v.paged->find(v.page + 1, std::ref(work))) {
        to_page(v, v.page + 1);
        return;
    }
    if (work.stopped()) return;
    for (std::size_t i = v.file_index + 1; i < v.files.size(); ++i)
        if (open_file(v, i)) return;
}

void previous_page(PageViewSession& v) {
    if (v.page > 1) {
        to_page(v, v.page - 1);
        return;
    }
    for (std::size_t i = v.file_index; i-- > 0;) {
        if (!open_file(v, i)) continue;
        go_to_last_page(v);
        return;
    }
}

// ---- Typed pages and printing.

struct TypedRange {
    std::optional<uint32_t> first, last;
    bool dash = false;
};

std::optional<uint32_t> number_in(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    uint64_t n = 0;
    for (char c : digits) n = std::min<uint64_t>(n * 10 + uint64_t(c - '0'), UINT32_MAX);
    return uint32_t(n);
}

TypedRange typed_range(std::string_view typed) {
    std::size_t dash = typed.find('-');
    if (dash == std::string_view::npos) return {number_in(typed), std::nullopt, false};
    return {number_in(typed.substr(0, dash)), number_in(typed.substr(dash + 1)), true};
}

// "N" is page N, "N-M" pages N to M, "N-" page N to the end, "-M" the page shown to M;
// nothing typed, the page shown to the end.
PageRange pages_to_print(const PageViewSession& v) {
    TypedRange t = typed_range(v.typed);
    uint32_t first = t.first.value_or(v.page);
    uint32_t last = t.dash || v.typed.empty() ? t.last.value_or(UINT32_MAX) : first;
    return {true, std::max<uint32_t>(first, 1), std::max(last, std::max<uint32_t>(first, 1))};
}

void print_shown_file(PageViewSession& v) {
    PageRange pages = pages_to_print(v);
    v.typed.clear();
    print_pages(v.files[v.file_index], pages);
}

// A digit or a dash goes into the pages typed; Backspace takes the last one back.
bool type_page_key(PageViewSession& v, Key k) {
    uint8_t ch = key_char(k);
    if (ch == 0x08) {
        if (!v.typed.empty()) v.typed.pop_back();
        return true;
    }
    bool digit = ch >= '0' && ch <= '9';
    bool dash = ch == '-' && v.typed.find('-') == std::string::npos;
    if (!digit && !dash) return false;
    if (v.typed.size() < typed_limit) v.typed += char(ch);
    return true;
}

void jump_to_typed(PageViewSession& v) {
    std::optional<uint32_t> page = typed_range(v.typed).first;
    v.typed.clear();
    if (page) go_to_page(v, *page);
}

// ---- Input.

void carry_out(PageViewSession& v, Action a) {
    switch (a) {
    case Action::page_up:
        previous_page(v);
        break;
    case Action::page_down:
        next_page(v);
        break;
    case Action::home:
        to_page(v, 1);
        break;
    case Action::end:
        go_to_last_page(v);
        break;
    case Action::row_up:
        if (v.top > 0) --v.top;
        break;
    case Action::row_down:
        if (v.more_below) ++v.top;
        break;
    case Action::left:
        v.left -= std::min(v.left, side_step);
        break;
    case Action::right: {
        // Up to the last column of the widest row shown, or of the margin.
        uint32_t width = std::max<uint32_t>(v.widest, v.paged->options().right_margin);
        if (width > text_cols) v.left = std::min(v.left + side_step, width - text_cols);
        break;
    }
    case Action::print:
        print_shown_file(v);
        break;
    case Action::none:
    case Action::leave:
        break;
    }
}

Action key_action(PageViewSession& v, Key k) {
    uint8_t ch = key_char(k);
    if (ch == 0x1B) {
        if (v.typed.empty()) return Action::leave;
        v.typed.clear();
        return Action::none;
    }
    if (ch == 0x0D) {
        jump_to_typed(v);
        return Action::none;
    }
    if (to_upper(ch) == 'P') return Action::print;
    if (type_page_key(v, k)) return Action::none;
    switch (key_scan(k)) {
    case scan_pgup:
        return Action::page_up;
    case scan_pgdn:
        return Action::page_down;
    case scan_home:
        return Action::home;
    case scan_end:
        return Action::end;
    case scan_up:
        return Action::row_up;
    case scan_down:
        return Action::row_down;
    case scan_left:
        return Action::left;
    case scan_right:
        return Action::right;
    default:
        return Action::none;
    }
}

Action click_action() {
    int col = mouse_state.x / 8;
    for (const Button& b : buttons)
        if (col >= b.first && col <= b.last) return b.action;
    return Action::none;
}

void run_page_view(PageViewSession& v) {
    for (;;) {
        mouse_read();
        Action a = Action::none;
        if (mouse_state.present && mouse_state.right) {
            wait_buttons_released();
            return;
        }
        if (mouse_state.present && mouse_state.left) {
            if (!mouse_hold_step()) continue;
            a = click_action();
            // The page buttons repeat while held; the others act once.
            if (a != Action::page_up && a != Action::page_down) wait_buttons_released();
            if (a == Action::page_up || a == Action::page_down) mouse_pace();
        } else if (key_waiting()) {
            a = key_action(v, read_key());
        } else {
            wait_for_input();
            continue;
        }
        if (a == Action::leave) return;
        carry_out(v, a);
        show(v);
    }
}

std::vector<FileRef> files_of(const PrintRequest& request) {
    std::vector<FileRef> files;
    for (const SelectedFile& f : request.files) files.push_back(f.file);
    if (files.empty() && !request.under_cursor.empty()) files.push_back(request.under_cursor);
    return files;
}

} // namespace

void view_pages(const PrintRequest& request) {
    PageViewSession v;
    v.files = files_of(request);
    std::size_t first = 0;
    while (first < v.files.size() && !open_file(v, first)) ++first;
    if (!v.paged) return;
    ScopedDrawingState saved;
    MouseState saved_mouse = mouse_state;
    v.pitch = pitch_text();
    current_attr = settings.color_normal;
    set_window(0, 0, 24, 79);
    open_window();
    mouse_set_area(0, 632, status_row * 8, status_row * 8);
    show(v);
    run_page_view(v);
    close_window();
    mouse_set_area(saved_mouse.x_min, saved_mouse.x_max, saved_mouse.y_min, saved_mouse.y_max);
}
