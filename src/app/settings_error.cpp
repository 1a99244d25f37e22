#include "app/settings_error.h"

#include "app/settings.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace {

constexpr const char* settings_error_text =
    "Your SET VELKDATA=  statement is not set up correctly!\r"
    "Please read T64.DOC file or the READ.ME file included,\r"
    "for easy instructions.\r"
    "Else your disk may be write-protected!\r"
    "\r"
    "Tavrel could not find the following path.\r"
    "\r\r\r"
    "Press a key.";

} // namespace

void show_settings_save_error() {
    TextCursor saved = text_cursor;
    flush_keys();
    set_window(7, 7, 18, 73);
    current_attr = settings.color_normal;
    open_window();
    current_attr = settings.color_highlight;
    draw_frame();
    current_attr = settings.color_normal;
    window_rect.left = 9;
    put_string_at(8, 9, settings_error_text);
    put_string_at(14, 9, settings_path);
    wait_key_or_click();
    close_window();
    text_cursor = saved;
}
