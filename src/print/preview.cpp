#include "print/preview.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/job.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <string>

namespace {

constexpr uint8_t first_mode_row = 18;
constexpr uint8_t count_col = 45;

void draw_table() {
    put_string_at(16, 1, current_name_in_field(78));
    window_rect.left = 1;
    std::string text = " In print mode   \xBA" + std::string(17, ' ') + "will print     \r";
    text += std::string(78, '\xCD') + "\r";
    for (char mode = '0'; mode <= '3'; ++mode)
        text += std::string(23, ' ') + mode + std::string(5, ' ') + "\xBA" + std::string(18, ' ') +
                "1 page(s). \r";
    put_string_at(16, 13, text);
    window_rect.left = 0;
}

void write_count(uint8_t mode, uint16_t count) {
    set_cursor(uint8_t(first_mode_row + mode), count_col);
    put_decimal(count, 5);
}

// Counts the pages of every mode; false when Esc stopped the counting.
bool count_pages() {
    for (uint8_t mode = 0; mode < 4; ++mode) {
        settings.print_mode = mode;
        formatter.page_number = 1;
        formatter.start_page = 1;
        formatter.abort_status = abort_none;
        page_display = {true, uint8_t(first_mode_row + mode), count_col, settings.color_today};
        run_print_job();
        if (formatter.abort_status == abort_this_file) return false;
        if (mode == 0 && formatter.page_empty && last_copy_pages > 1)
            write_count(0, uint16_t(last_copy_pages - 1));
    }
    return true;
}

void wait_key_or_right_click() {
    wait_buttons_released();
    for (;;) {
        KeyOrClick answer = wait_key_or_click();
        if (answer.is_key || mouse_state.right) break;
        wait_buttons_released();
    }
    wait_buttons_released();
}

} // namespace

void page_preview() {
    read_cell_name_into_current();
    uint8_t saved_mode = settings.print_mode;
    TextCursor saved_cursor = text_cursor;
    WindowRect saved_window = window_rect;
    uint8_t saved_attr = current_attr;
    bool saved_range = formatter.range_active;
    formatter.range_active = false;
    formatter.preview = true;
    formatter.range_done = false;
    current_attr = settings.color_today;
    open_framed_window(15, 0, 22, 79, settings.color_today);
    draw_table();
    if (count_pages()) wait_key_or_right_click();
    close_window();
    page_display.enabled = false;
    formatter.preview = false;
    formatter.range_active = saved_range;
    formatter.page_number = 1;
    settings.print_mode = saved_mode;
    window_rect = saved_window;
    current_attr = saved_attr;
    text_cursor = saved_cursor;
}
