// Keyboard and mouse as every screen uses them: keys, the mouse in driver units
// (8 per text cell), pointer confinement, and the waits dialogs share.
#pragma once

#include "platform/keys.h"

#include <cstdint>
#include <string_view>

struct MouseState {
    uint16_t present = 0;
    uint16_t button_count = 0;
    uint16_t x = 0, y = 0;
    uint16_t left = 0, right = 0;
    uint16_t any = 0;
    uint16_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};

// The mouse as the screens read it: a part of the one record of this layer.
extern MouseState& mouse_state;

Key read_key();

// A look at the terminal costs a system call, and printing asks often: the waiting
// flag is renewed when key_look_interval_ms have passed since the last look, and always
// after a key was read or the program waited, however often or seldom it is asked.
constexpr uint64_t key_look_interval_ms = 5;
bool key_waiting();
void flush_keys();
uint8_t to_upper(uint8_t ch);
// Num Lock belongs to the terminal here; the keypad always sends cursor keys.
void numlock_off();

void mouse_reset();
void mouse_show();
void mouse_hide();
void mouse_set_pointer_look();
void mouse_read();
void mouse_presses();
// The click held is this screen's: no other screen sees it, though the button is down.
void mouse_take_click();
// Counts the presses mouse_read() has handed over: a new count is a new click.
uint16_t mouse_press_serial();
// Whether the last press handed over lay inside the pointer area.
bool mouse_press_in_area();
// The terminal's mouse is absolute: these leave the pointer where the mouse is. The area
// is where left clicks count; the position reads within it.
void mouse_set_position(uint16_t x, uint16_t y);
void mouse_set_area(uint16_t x_min, uint16_t x_max, uint16_t y_min, uint16_t y_max);
void mouse_main_area();
void mouse_home_to_list();
void mouse_to_cell();
void cell_to_mouse();

// A key, or none when a mouse button was pressed (MouseState tells which).
struct KeyOrClick {
    bool is_key = false;
    Key key = 0;
};
KeyOrClick wait_key_or_click();
// Reads keys until one whose upper-cased character is in `keys`; returns that character.
uint8_t read_one_of(std::string_view keys);
// Ends the click held for every screen, taking the reports that have come.
void wait_buttons_released();
// A button held acts at its press, and again only once it has been held this long, as a
// key held down repeats; the repeats then go at mouse_pace().
constexpr uint64_t hold_repeat_delay_ms = 400;
// For a screen whose buttons act while held, after a read found one down: whether it acts
// now. False for a press that acted already while the delay runs; the call then waits for
// the rest of it, less when the mouse or a key sends something.
[[nodiscard]] bool mouse_hold_step();
void mouse_pace();
void delay_hundredths(unsigned n);
// How long a short notice stays.
constexpr unsigned notice_hundredths = 90;

// Blocks until something new may have arrived: the idle step of every polling loop.
void wait_for_input();

// Back to the state at start: no mouse state, the next key check looks.
void input_reset_state();
