#include "ui/input.h"

#include "core/settings.h"
#include "platform/clock.h"
#include "platform/input.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "ui/screen.h"

#include <algorithm>
#include <utility>

namespace {

struct KeyCheck {
    bool look_due = true;
    uint64_t looked_ms = 0;
};

// A press and its release are one click, for the screen that received it: once that
// screen has taken it, or a window has opened or closed since, the button reads as up.
struct Click {
    uint8_t live = 0;        // buttons held whose presses the current screen may act on
    uint8_t held = 0;        // buttons held as the driver last reported them
    unsigned generation = 0; // window generation of the screen that received the press
    uint16_t serial = 0;     // counts the presses handed to the program
    bool in_area = false;    // the last press taken was made inside the pointer area
};

// The press a held button last acted for, and when it first did.
struct HoldRepeat {
    bool acted = false;
    uint16_t serial = 0;
    uint64_t pressed_ms = 0;
};

// Everything the keyboard and mouse layer keeps; input_reset_state() puts a fresh one in.
struct InputState {
    MouseState mouse{};
    bool key_waiting = false; // what the last look at the terminal found
    KeyCheck key_check{};
    Click click{};
    HoldRepeat hold{};
    // A wait for any click takes one anywhere on the screen.
    bool click_anywhere = false;
};

InputState ui_input;

} // namespace

MouseState& mouse_state = ui_input.mouse;

namespace {

void force_key_check() {
    ui_input.key_check.look_due = true;
}

bool mouse_present() {
    return mouse_state.present != 0;
}

// Within the pointer area the screen has set, on the 80x25 screen.
bool in_pointer_area(const MouseStatus& s) {
    return s.on_screen && s.x >= mouse_state.x_min && s.x <= mouse_state.x_max &&
           s.y >= mouse_state.y_min && s.y <= mouse_state.y_max;
}

// A left click acts where it was made, so it counts only inside the area. The right
// button cancels or tags wherever it is pressed on the screen.
bool press_counts(const MouseStatus& s) {
    if (!s.on_screen) return false;
    bool right = (s.pressed & mouse_bit_left) == 0;
    if (settings.mouse_buttons_swapped) right = !right;
    return ui_input.click_anywhere || right || in_pointer_area(s);
}

uint8_t live_buttons(const MouseStatus& s) {
    ui_input.click.held = s.buttons;
    if (ui_input.click.live && ui_input.click.generation != window_generation())
        ui_input.click.live = 0;
    ui_input.click.live &= s.buttons;
    if (s.pressed && press_counts(s)) {
        if (!ui_input.click.live) ui_input.click.generation = window_generation();
        ui_input.click.live |= s.pressed;
        ui_input.click.in_area = in_pointer_area(s);
        ++ui_input.click.serial;
    }
    return ui_input.click.live;
}

void take_click() {
    ui_input.click.live = 0;
    mouse_state.left = mouse_state.right = mouse_state.any = 0;
}

uint16_t clamped(int v, uint16_t lo, uint16_t hi) {
    return uint16_t(std::clamp<int>(v, lo, std::max(lo, hi)));
}

void set_buttons(uint16_t left, uint16_t right) {
    mouse_state.left = left;
    mouse_state.right = right;
    if (settings.mouse_buttons_swapped) std::swap(mouse_state.left, mouse_state.right);
    mouse_state.any = uint16_t(mouse_state.left + mouse_state.right);
}

// What a read of the driver found, as the screens see it.
void take_status(const MouseStatus& s) {
    // Within the pointer area, as the program's confinement has it; where the mouse
    // really is shows in the pointer drawn.
    mouse_state.x = clamped(s.x, mouse_state.x_min, mouse_state.x_max);
    mouse_state.y = clamped(s.y, mouse_state.y_min, mouse_state.y_max);
    uint8_t buttons = live_buttons(s);
    set_buttons(buttons & mouse_bit_left, uint16_t(buttons >> 1));
}

// Blocks until the terminal sends something, presses read or not.
void wait_for_terminal() {
    input_wait();
    screen_shown();
    force_key_check();
}

} // namespace

Key read_key() {
    while (!input_key_available()) wait_for_terminal();
    force_key_check();
    ui_input.key_waiting = false;
    return input_take_key();
}

bool key_waiting() {
    uint64_t now = clock_steady_ms();
    if (!ui_input.key_check.look_due && now - ui_input.key_check.looked_ms < key_look_interval_ms)
        return ui_input.key_waiting;
    ui_input.key_check = KeyCheck{false, now};
    // Work that asks for keys shows its progress too.
    screen_refresh_if_due();
    ui_input.key_waiting = input_key_available();
    return ui_input.key_waiting;
}

void flush_keys() {
    input_discard_typeahead(120);
    force_key_check();
    ui_input.key_waiting = false;
}

uint8_t to_upper(uint8_t ch) {
    return (ch >= 'a' && ch <= 'z') ? uint8_t(ch - 0x20) : ch;
}

void numlock_off() {}

void mouse_reset() {
    uint16_t buttons = 0;
    bool present = mouse_driver_reset(buttons);
    mouse_state = MouseState{};
    mouse_state.present = present ? 1 : 0;
    mouse_state.button_count = buttons;
    // The reset lets the pointer go anywhere on the screen.
    mouse_state.x_max = (screen_cols - 1) * 8;
    mouse_state.y_max = (screen_rows - 1) * 8;
    ui_input.click = Click{};
}

void mouse_show() {
    if (mouse_present()) mouse_driver_show();
}

void mouse_hide() {
    if (mouse_present()) mouse_driver_hide();
}

void mouse_set_pointer_look() {
    if (mouse_present())
        mouse_driver_set_text_pointer(settings.mouse_pointer_char, settings.mouse_pointer_attr);
}

void mouse_read() {
    if (!mouse_present()) return;
    input_poll_mouse();
    take_status(mouse_driver_status());
}

uint16_t mouse_press_serial() {
    return ui_input.click.serial;
}

bool mouse_press_in_area() {
    return ui_input.click.in_area;
}

void mouse_take_click() {
    take_click();
}

void mouse_presses() {
    if (!mouse_present()) return;
    input_poll_mouse();
    uint16_t left = mouse_driver_presses(0);
    uint16_t right = mouse_driver_presses(1);
    right = uint16_t(right + mouse_driver_presses(2)); // the middle button counts as right
    // Counted here, those presses are this screen's clicks.
    if (left || right) ui_input.click.live = 0;
    set_buttons(left ? 1 : 0, right ? 1 : 0);
}

// The terminal's mouse is where the user's hand put it: the program cannot move it, so
// the pointer stays, and the position reads as the mouse's within the pointer area.
void mouse_set_position(uint16_t, uint16_t) {
    if (!mouse_present()) return;
    mouse_state.x = clamped(mouse_driver.x, mouse_state.x_min, mouse_state.x_max);
    mouse_state.y = clamped(mouse_driver.y, mouse_state.y_min, mouse_state.y_max);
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
    mouse_set_position(0, 0);
    mouse_show();
}

void mouse_main_area() {
    mouse_set_area(8, 624, 24, 192);
}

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
            ui_input.click_anywhere = true;
            mouse_read();
            ui_input.click_anywhere = false;
            if (mouse_state.any) {
                // The click is the caller's, who looks at MouseState for its button.
                ui_input.click.live = 0;
                return {};
            }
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

// The click held is over for every screen, so nothing waits for its release (which the
// terminal may never send): the reports that have come are taken, up to the release.
void wait_buttons_released() {
    if (mouse_present()) {
        do {
            bool holding = ui_input.click.held != 0;
            input_poll_mouse();
            // A press not handed over yet is a later click, for the next read of the mouse:
            // behind the click held, or, with nothing held, once it is over. A press still
            // held with nothing held before is the click under way while the screen changed.
            if (mouse_driver_press_waiting() && (holding || !mouse_driver_next_press_held())) break;
            take_status(mouse_driver_status());
        } while (ui_input.click.held && !key_waiting() && input_mouse_report_waiting());
    }
    take_click();
}

bool mouse_hold_step() {
    HoldRepeat& hold = ui_input.hold;
    uint64_t now = clock_steady_ms();
    if (!hold.acted || hold.serial != ui_input.click.serial) {
        hold = {true, ui_input.click.serial, now};
        return true;
    }
    uint64_t due = hold.pressed_ms + hold_repeat_delay_ms;
    if (now >= due) return true;
    input_wait_at_most(due - now);
    screen_shown();
    force_key_check();
    return false;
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
    // A press the terminal sent with the last one is there to read already.
    if (mouse_present() && mouse_driver_press_waiting()) return;
    wait_for_terminal();
}

void input_reset_state() {
    ui_input = InputState{};
}
