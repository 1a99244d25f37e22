#include "app/settings_error.h"

#include "core/settings.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view settings_error_text =
    "Your SET VELKDATA=  statement is not set up correctly!\r"
    "Please read T64.DOC file or the READ.ME file included,\r"
    "for easy instructions.\r"
    "Else your disk may be write-protected!\r"
    "\r"
    "Tavrel could not find the following path.\r"
    "\r\r\r"
    "Press a key.";

constexpr uint8_t text_row = 8;
constexpr uint8_t text_col = 9;
constexpr uint8_t path_row = 14;
// The path stays inside the frame; a longer one goes on over the next row.
constexpr std::size_t path_width = 72 - text_col + 1;

} // namespace

void show_settings_save_error() {
    ScopedDrawingState saved{DrawingPart::cursor};
    flush_keys();
    set_window(7, 7, 18, 73);
    current_attr = settings.color_normal;
    open_window();
    current_attr = settings.color_highlight;
    draw_frame();
    current_attr = settings.color_normal;
    window_rect.left = text_col;
    put_string_at(text_row, text_col, settings_error_text);
    std::string_view path = settings_path;
    for (uint8_t row = path_row; !path.empty(); ++row) {
        put_string_at(row, text_col, path.substr(0, path_width));
        path.remove_prefix(std::min(path.size(), path_width));
    }
    wait_key_or_click();
    close_window();
}
