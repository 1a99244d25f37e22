// A mouse driver over the terminal's mouse reports, with the services and the units
// (8 per text cell in both directions) of the PC mouse driver. The terminal's mouse is
// absolute: the driver reports where the terminal last saw it, and nothing can move it.
#pragma once

#include "platform/key_decoder.h"

#include <array>
#include <cstdint>
#include <deque>

// A press not yet handed to the program, with the place it was made.
struct MousePress {
    int x = 0, y = 0;
    bool on_screen = true;
    uint8_t button = 0; // one mouse_bit_*
};

struct MouseDriver {
    bool installed = false; // the terminal reports the mouse
    bool reported = false;  // a report has arrived, so the position is known
    int x = 0, y = 0;       // driver units, where the terminal last saw the mouse
    bool on_screen = true;  // within the 80x25 screen (a larger terminal reports beyond it)
    uint8_t buttons = 0;    // mouse_bit_* of the buttons held
    std::array<uint16_t, 3> press_counts{}; // left, right, middle since the last query
    std::deque<MousePress> unread_presses;  // every press counts, however reports are split
    int x_min = 0, x_max = 632, y_min = 0, y_max = 192;
    int visibility = -1; // the pointer shows while this is 0
    uint8_t pointer_char = 0x08;
    uint8_t pointer_attr = 0x4E;
};

extern MouseDriver mouse_driver;

// What a read of the mouse sees: the next press not yet read (at the place it was made,
// with the buttons held now added), else the mouse as it is now.
struct MouseStatus {
    int x = 0, y = 0;
    bool on_screen = true;
    uint8_t buttons = 0;
    uint8_t pressed = 0; // the button whose press this read hands over, or 0
};

// Back to the state at start: no mouse installed, nothing reported.
void mouse_driver_reset_state();

// Service 0: resets the driver; returns whether a mouse is there and its button count.
bool mouse_driver_reset(uint16_t& button_count);
void mouse_driver_show();
void mouse_driver_hide();
// Service 3, with the press queue described above.
[[nodiscard]] MouseStatus mouse_driver_status();
// Whether a press is queued that the status service has not handed over yet.
[[nodiscard]] bool mouse_driver_press_waiting();
// Whether the press handed over next is still held: its button is down, and not pressed
// again since.
[[nodiscard]] bool mouse_driver_next_press_held();
// Service 5: presses of one button (0 left, 1 right, 2 middle) since the last query;
// those not read yet by the status service count as read now.
uint16_t mouse_driver_presses(int button);
void mouse_driver_set_x_range(int min, int max);
void mouse_driver_set_y_range(int min, int max);
void mouse_driver_set_text_pointer(uint8_t pointer_char, uint8_t pointer_attr);

// A report from the terminal.
void mouse_driver_apply(const MouseReport& report);

// Whether the software pointer is drawn, and on which cell: where the terminal last
// reported the mouse, and nowhere before its first report.
bool mouse_pointer_shown(int& row, int& col);
