#include "platform/mouse_driver.h"

#include "platform/video.h"

#include <algorithm>

MouseDriver mouse_driver{};

namespace {

void confine() {
    mouse_driver.x = std::clamp(mouse_driver.x, mouse_driver.x_min, mouse_driver.x_max);
    mouse_driver.y = std::clamp(mouse_driver.y, mouse_driver.y_min, mouse_driver.y_max);
}

void count_presses(uint8_t before, uint8_t after) {
    const uint8_t bits[3] = {mouse_bit_left, mouse_bit_right, mouse_bit_middle};
    for (int i = 0; i < 3; ++i)
        if ((after & bits[i]) && !(before & bits[i]) && mouse_driver.press_counts[i] < 0xFFFF)
            ++mouse_driver.press_counts[i];
}

} // namespace

bool mouse_driver_reset(uint16_t& button_count) {
    bool installed = mouse_driver.installed;
    mouse_driver = MouseDriver{};
    mouse_driver.installed = installed;
    // The reset centres the pointer, as the PC driver does.
    mouse_driver.x = 320;
    mouse_driver.y = 96;
    button_count = installed ? 3 : 0;
    return installed;
}

void mouse_driver_show() {
    if (mouse_driver.visibility < 0) ++mouse_driver.visibility;
}

void mouse_driver_hide() { --mouse_driver.visibility; }

void mouse_driver_status(int& x, int& y, uint8_t& buttons) {
    x = mouse_driver.x;
    y = mouse_driver.y;
    buttons = mouse_driver.buttons;
}

void mouse_driver_set_position(int x, int y) {
    mouse_driver.x = x;
    mouse_driver.y = y;
    confine();
}

uint16_t mouse_driver_presses(int button) {
    if (button < 0 || button > 2) return 0;
    uint16_t n = mouse_driver.press_counts[button];
    mouse_driver.press_counts[button] = 0;
    return n;
}

void mouse_driver_set_x_range(int min, int max) {
    mouse_driver.x_min = std::min(min, max);
    mouse_driver.x_max = std::max(min, max);
    confine();
}

void mouse_driver_set_y_range(int min, int max) {
    mouse_driver.y_min = std::min(min, max);
    mouse_driver.y_max = std::max(min, max);
    confine();
}

void mouse_driver_set_text_pointer(uint8_t pointer_char, uint8_t pointer_attr) {
    mouse_driver.pointer_char = pointer_char;
    mouse_driver.pointer_attr = pointer_attr;
}

void mouse_driver_apply(const MouseReport& report) {
    if (!mouse_driver.installed) return;
    // The terminal reports where the mouse is; the pointer goes there, within its area.
    mouse_driver.x = std::min(report.col, screen_cols - 1) * 8;
    mouse_driver.y = std::min(report.row, screen_rows - 1) * 8;
    confine();
    count_presses(mouse_driver.buttons, report.buttons);
    mouse_driver.buttons = report.buttons;
}

bool mouse_pointer_shown(int& row, int& col) {
    if (!mouse_driver.installed || mouse_driver.visibility != 0) return false;
    row = std::clamp(mouse_driver.y / 8, 0, screen_rows - 1);
    col = std::clamp(mouse_driver.x / 8, 0, screen_cols - 1);
    return true;
}
