// A mouse driver over the terminal's mouse reports, with the services and the units
// (8 per text cell in both directions) of the PC mouse driver.
#pragma once

#include "platform/key_decoder.h"

#include <array>
#include <cstdint>

struct MouseDriver {
    bool installed = false;  // the terminal reports the mouse
    int x = 0, y = 0;        // driver units
    uint8_t buttons = 0;     // mouse_bit_* of the buttons held
    std::array<uint16_t, 3> press_counts{}; // left, right, middle since the last query
    int x_min = 0, x_max = 632, y_min = 0, y_max = 192;
    int visibility = -1;     // the pointer shows while this is 0
    uint8_t pointer_char = 0x08;
    uint8_t pointer_attr = 0x4E;
};

extern MouseDriver mouse_driver;

// Service 0: resets the driver; returns whether a mouse is there and its button count.
bool mouse_driver_reset(uint16_t& button_count);
void mouse_driver_show();
void mouse_driver_hide();
// Service 3.
void mouse_driver_status(int& x, int& y, uint8_t& buttons);
void mouse_driver_set_position(int x, int y);
// Service 5: presses of one button (0 left, 1 right, 2 middle) since the last query.
uint16_t mouse_driver_presses(int button);
void mouse_driver_set_x_range(int min, int max);
void mouse_driver_set_y_range(int min, int max);
void mouse_driver_set_text_pointer(uint8_t pointer_char, uint8_t pointer_attr);

// A report from the terminal; the pointer follows it within the confinement.
void mouse_driver_apply(const MouseReport& report);

// Whether the software pointer is drawn, and on which cell.
bool mouse_pointer_shown(int& row, int& col);
