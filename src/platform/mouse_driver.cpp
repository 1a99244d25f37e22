/*
 * Keeps one global driver state that terminal reports write and the program's mouse services read.
 * A report sets the position and the held buttons, and a button that goes down on the screen is
 * counted and, while there is room, queued with its place. Reads take queued presses oldest first
 * and fall back to the live state once the queue is empty, so a quick click between two reads is
 * still seen.
 */
#include "platform/mouse_driver.h"

#include "platform/video.h"

#include <algorithm>

MouseDriver mouse_driver{};

namespace {

constexpr std::array<uint8_t, 3> button_bits = {mouse_bit_left, mouse_bit_right, mouse_bit_middle};
// More presses than anyone makes between two reads of the mouse.
constexpr std::size_t max_unread_presses = 16;

// Presses beyond the 80x25 screen (a larger terminal) are nobody's.
void note_presses(uint8_t before, uint8_t after) {
    if (!mouse_driver.on_screen) return;
    for (int i = 0; i < 3; ++i) {
        uint8_t bit = button_bits[std::size_t(i)];
        // Only a change from up to down is a press: before 1 and after 3 gives one press of bit 2,
        // and the held bit 1 is skipped.
        if (!(after & bit) || (before & bit)) continue;
        uint16_t& count = mouse_driver.press_counts[std::size_t(i)];
        if (count < 0xFFFF) ++count;
        // With the queue full, the press is still counted above but has no entry of its own.
        if (mouse_driver.unread_presses.size() < max_unread_presses)
            mouse_driver.unread_presses.push_back(
                {mouse_driver.x, mouse_driver.y, mouse_driver.on_screen, bit});
    }
}

} // namespace

void mouse_driver_reset_state() {
    mouse_driver = MouseDriver{};
}

bool mouse_driver_reset(uint16_t& button_count) {
    // What is not copied back returns to its default: counts, queued presses, ranges, the
    // pointer's look and its hidden state of -1.
    MouseDriver fresh{};
    fresh.installed = mouse_driver.installed;
    // What the terminal last reported stays true: the mouse is where it is.
    fresh.reported = mouse_driver.reported;
    fresh.x = mouse_driver.x;
    fresh.y = mouse_driver.y;
    fresh.on_screen = mouse_driver.on_screen;
    fresh.buttons = mouse_driver.buttons;
    mouse_driver = fresh;
    button_count = mouse_driver.installed ? 3 : 0;
    return mouse_driver.installed;
}

void mouse_driver_show() {
    // Stops at 0, so extra shows are not saved up, while each hide needs its own show: from -2 it
    // takes two.
    if (mouse_driver.visibility < 0) ++mouse_driver.visibility;
}

void mouse_driver_hide() {
    --mouse_driver.visibility;
}

MouseStatus mouse_driver_status() {
    MouseStatus s{mouse_driver.x, mouse_driver.y, mouse_driver.on_screen, mouse_driver.buttons, 0};
    if (mouse_driver.unread_presses.empty()) return s;
    MousePress p = mouse_driver.unread_presses.front();
    mouse_driver.unread_presses.pop_front();
    return {p.x, p.y, p.on_screen, uint8_t(mouse_driver.buttons | p.button), p.button};
}

bool mouse_driver_press_waiting() {
    return !mouse_driver.unread_presses.empty();
}

bool mouse_driver_next_press_held() {
    // A later press of the same button in the queue means that it was released in between.
    const auto& queued = mouse_driver.unread_presses;
    if (queued.empty()) return false;
    uint8_t bit = queued.front().button;
    return (mouse_driver.buttons & bit) != 0 &&
           std::none_of(queued.begin() + 1, queued.end(),
                        [bit](const MousePress& p) { return p.button == bit; });
}

uint16_t mouse_driver_presses(int button) {
    if (button < 0 || button > 2) return 0;
    uint16_t n = mouse_driver.press_counts[std::size_t(button)];
    mouse_driver.press_counts[std::size_t(button)] = 0;
    uint8_t bit = button_bits[std::size_t(button)];
    // Drops this button's queued presses, or the status service would hand them over a second
    // time.
    std::erase_if(mouse_driver.unread_presses,
                  [bit](const MousePress& p) { return p.button == bit; });
    return n;
}

void mouse_driver_set_x_range(int min, int max) {
    mouse_driver.x_min = std::min(min, max);
    mouse_driver.x_max = std::max(min, max);
}

void mouse_driver_set_y_range(int min, int max) {
    mouse_driver.y_min = std::min(min, max);
    mouse_driver.y_max = std::max(min, max);
}

void mouse_driver_set_text_pointer(uint8_t pointer_char, uint8_t pointer_attr) {
    mouse_driver.pointer_char = pointer_char;
    mouse_driver.pointer_attr = pointer_attr;
}

void mouse_driver_apply(const MouseReport& report) {
    if (!mouse_driver.installed) return;
    mouse_driver.reported = true;
    mouse_driver.on_screen =
        report.col >= 0 && report.col < screen_cols && report.row >= 0 && report.row < screen_rows;
    mouse_driver.x = std::clamp(report.col, 0, screen_cols - 1) * 8;
    mouse_driver.y = std::clamp(report.row, 0, screen_rows - 1) * 8;
    // Runs after the position is set, which each press records, and before the old buttons are
    // overwritten, which it compares.
    note_presses(mouse_driver.buttons, report.buttons);
    mouse_driver.buttons = report.buttons;
}

bool mouse_pointer_shown(int& row, int& col) {
    if (!mouse_driver.installed || mouse_driver.visibility != 0) return false;
    if (!mouse_driver.reported || !mouse_driver.on_screen) return false;
    row = mouse_driver.y / 8;
    col = mouse_driver.x / 8;
    return true;
}
