#include "print/preview.h"

#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "print/job.h"
#include "print/output.h"
#include "print/page_view.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <string>

namespace {

constexpr uint8_t first_mode_row = 18;
constexpr uint8_t count_col = 45;

void draw_table(const FileRef& file) {
    put_string_at(16, 1, text_in_field(file.name, 78));
    window_rect.left = 1;
    std::string text = " In print mode   \xBA" + std::string(17, ' ') + "will print     \r";
    text += std::string(78, '\xCD') + "\r";
    for (char mode = '0'; mode <= '3'; ++mode)
        text += std::string(23, ' ') + mode + std::string(5, ' ') + "\xBA" + std::string(18, ' ') +
                "1 page(s). \r";
    put_string_at(16, 13, text);
    window_rect.left = 0;
}

// Right-aligned in 5 columns; a wider count takes the blanks on the left.
void write_count(uint8_t mode, uint32_t count) {
    // A count of 3 characters starts at column 47, one of 6 at column 44.
    std::string text = count_field(count, 5);
    set_cursor(uint8_t(first_mode_row + mode), uint8_t(count_col + 5 - int(text.size())));
    put_text(text);
}

// Counts the pages of every mode; false when Esc stopped the counting.
bool count_pages(const FileRef& file) {
    for (uint8_t mode = 0; mode < 4; ++mode) {
        settings.print_mode = mode;
        PageDisplay display{true, uint8_t(first_mode_row + mode), count_col, settings.color_today,
                            true};
        PrintJobResult counted = run_preview_job(file, display);
        if (counted.abort_status == AbortStatus::this_file) return false;
        // A last page that received no text is not counted, in any mode.
        write_count(mode, counted.last_copy_pages);
    }
    return true;
}

// On the frame below the counts: the pages themselves are a key away.
constexpr uint8_t view_pages_row = 22;
constexpr uint8_t view_pages_col = 64;
constexpr std::string_view view_pages_text = " [V]iew pages ";

// Any key or a right click closes the counts; V shows the pages of the file first.
void wait_key_or_right_click(const FileRef& file) {
    put_string_at(view_pages_row, view_pages_col, view_pages_text);
    wait_buttons_released();
    for (;;) {
        KeyOrClick answer = wait_key_or_click();
        if (answer.is_key && to_upper(key_char(answer.key)) == 'V') {
            view_pages(PrintRequest{{}, file, {}, false, {}});
            continue;
        }
        if (answer.is_key || mouse_state.right) break;
        wait_buttons_released();
    }
    wait_buttons_released();
}

} // namespace

void page_preview(const FileRef& file) {
    uint8_t saved_mode = settings.print_mode;
    ScopedDrawingState saved;
    current_attr = settings.color_today;
    open_framed_window(15, 0, 22, 79, settings.color_today);
    draw_table(file);
    if (count_pages(file)) wait_key_or_right_click(file);
    close_window();
    settings.print_mode = saved_mode;
}
