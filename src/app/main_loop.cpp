#include "app/main_loop.h"

#include "app/quit_menu.h"
#include "app/settings.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"

namespace {

void draw_blank_main_screen() {
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    current_attr = settings.color_mark;
    put_string_at(0, 1, " TAVREL V6.4v ");
}

} // namespace

void main_loop() {
    menu_colour = settings.color_mark;
    draw_blank_main_screen();
    for (;;) {
        Key k = read_key();
        uint8_t ch = to_upper(key_char(k));
        if (ch != 'Q' && ch != 0x1B) continue;
        if (quit_menu() == quit_answer_yes) return;
    }
}
