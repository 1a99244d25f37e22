#include "ui/input.h"

#include "core/settings.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/mouse_driver.h"
#include "ui/screen.h"

#include <utility>

MouseState mouse_state{};
bool key_waiting_flag = false;

namespace {

struct KeyCheck {
    bool look_due = true;
    uint64_t looked_ms = 0;
};
KeyCheck key_check;

void force_key_check() {
    key_check.look_due = true;
}

bool mouse_present() { return mouse_state.present != 0; }

} // namespace

Key read_key() {
    while (!input_key_available()) wait_for_input();
    force_key_check();
    key_waiting_flag = false;
    return input_take_key();
}

bool key_waiting() {
    uint64_t now = clock_steady_ms();
    if (!key_check.look_due && now - key_check.looked_ms < key_look_interval_ms)
        return key_waiting_flag;
    key_check = KeyCheck{false, now};
    // Work that asks for keys shows its progress too.
    screen_refresh_if_due();
    key_waiting_flag = input_key_available();
    return key_waiting_flag;
}

void flush_keys() {
    input_discard_typeahead(120);
    force_key_check();
    key_waiting_flag = false;
}

uint8_t to_upper(uint8_t ch) { return (ch >= 'a' && ch <= 'z') ? uint8_t(ch - 0x20) : ch; }

void numlock_off() {}

void mouse_reset() {
    uint16_t buttons = 0;
    bool present = mouse_driver_reset(buttons);
    mouse_state = MouseState{};
    mouse_state.present = present ? 1 : 0;
    mouse_state.button_count = buttons;
}

void mouse_show() {
    if (mouse_present()) mouse_driver_show();
}

void mouse_hide() {
    if (mouse_present()) mouse_driver_hide();
}

void mouse_set_pointer_look() {
    if (mouse_present()) mouse_driver_set_text_pointer(settings.mouse_pointer_char, settings.mouse_pointer_attr);
}

void mouse_read() {
    if (!mouse_present()) return;
    input_poll_mouse();
    int x = 0, y = 0;
    uint8_t buttons = 0;
    mouse_driver_status(x, y, buttons);
    mouse_state.x = uint16_t(x);
    mouse_state.y = uint16_t(y);
    mouse_state.left = buttons & mouse_bit_left;
    mouse_state.right = uint16_t(buttons >> 1);
    if (settings.mouse_buttons_swapped) std::swap(mouse_state.left, mouse_state.right);
    mouse_state.any = uint16_t(mouse_state.left + mouse_state.right);
}

void mouse_presses() {
    if (!mouse_present()) return;
    input_poll_mouse();
    uint16_t left = mouse_driver_presses(0);
    uint16_t right = mouse_driver_presses(1);
    right = uint16_t(right + mouse_driver_presses(2)); // the middle button counts as right
    mouse_state.left = left ? 1 : 0;
    mouse_state.right = right ? 1 : 0;
    if (settings.mouse_buttons_swapped) std::swap(mouse_state.left, mouse_state.right);
    mouse_state.any = uint16_t(mouse_state.left + mouse_state.right);
}

void mouse_set_position(uint16_t x, uint16_t y) {
    if (!mouse_present()) return;
    mouse_hide();
    mouse_driver_set_position(x, y);
    mouse_state.x = uint16_t(mouse_driver.x);
    mouse_state.y = uint16_t(mouse_driver.y);
    mouse_show();
}

void mouse_set_area(uint16_t x_min, uint16_t x_max, uint16_t y_min, uint16_t y_max) {
    if (!mouse_present()) return;
    mouse_hide();
    mouse_driver_set_x_range(x_min, x_max);
    mouse_driver_set_y_range(y_min, y_max);
    mouse_state.x_min = x_min;
    mouse_state.x_max = x_max;
    mouse_state.y_min = y_min;
    mouse_state.y_max = y_max;
    mouse_driver_set_position(x_min + 8, y_min);
    mouse_state.x = uint16_t(mouse_driver.x);
    mouse_state.y = uint16_t(mouse_driver.y);
    mouse_show();
}

void mouse_main_area() { mouse_set_area(8, 624, 24, 192); }

void mouse_home_to_list() {
    mouse_main_area();
    mouse_set_position(104, 40);
}

void mouse_to_cell() {
    text_cursor.row = uint8_t((mouse_state.y + 7) / 8);
    text_cursor.col = uint8_t((mouse_state.x + 7) / 8);
}

void cell_to_mouse() {
    mouse_state.y = uint16_t(text_cursor.row * 8);
    mouse_state.x = uint16_t(text_cursor.col * 8);
}

KeyOrClick wait_key_or_click() {
    for (;;) {
        if (mouse_present()) {
            mouse_read();
            if (mouse_state.any) return {};
        }
        if (key_waiting()) return {true, read_key()};
        wait_for_input();
    }
}

uint8_t read_one_of(std::string_view keys) {
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch != 0 && keys.find(char(ch)) != std::string_view::npos) return ch;
    }
}

void wait_buttons_released() {
    if (mouse_present()) {
        for (;;) {
            mouse_read();
            if (!mouse_state.any) break;
            wait_for_input();
        }
    }
    mouse_state.any = 0;
}

void mouse_pace() {
    unsigned speed = settings.mouse_scroll_speed;
    if (speed >= 100) return;
    unsigned d = 100 - speed;
    if (d <= 5) {
        input_present();
        clock_sleep_microseconds(d * 100); // a short pause, well under a hundredth per unit
        return;
    }
    delay_hundredths(d / 5);
}

namespace {

long hundredths_of_day(const DosTime& t) {
    return ((long(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

} // namespace

void delay_hundredths(unsigned n) {
    DosTime now = clock_time();
    // The target as the clock shows it; past midnight it compares as earlier, so no wait.
    long target = hundredths_of_day(now) + long(n);
    if (target >= 24L * 60 * 60 * 100) return;
    long wait = target - hundredths_of_day(now);
    if (wait <= 0) return;
    input_present();
    clock_sleep_hundredths(unsigned(wait));
}

void wait_for_input() {
    input_wait();
    screen_shown();
    force_key_check();
}

void input_reset_state() {
    mouse_state = MouseState{};
    key_waiting_flag = false;
    key_check = KeyCheck{};
}
