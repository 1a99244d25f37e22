// Input for tests: keys, mouse reports and checks given in advance, taken in order,
// and the virtual clock.
#pragma once

#include "platform/keys.h"

#include <cstdint>
#include <functional>
#include <string_view>

// Puts the script (empty) and the virtual clock in, with a mouse present.
void input_use_script();
void input_script_key(Key key);
// A key typed ahead while the program is busy: discarding type-ahead throws it away.
void input_script_typeahead(Key key);
void input_script_bytes(std::string_view bytes); // decoded as a terminal would send them
// Bytes the terminal sends in one write: their mouse reports reach the driver together.
void input_script_read(std::string_view bytes);
void input_script_mouse(int col, int row, uint8_t buttons);
void input_script_mouse_hold(int polls); // the state stays for that many polls
// The state stays until the virtual clock has moved on by `ms` from the report before.
void input_script_mouse_hold_ms(uint64_t ms);
// Runs `check` when the program next waits for input at this point of the script, or,
// with at_pause, already when it next pauses with the screen shown.
void input_script_call(std::function<void()> check, bool at_pause = false);
bool input_script_done();
void input_script_clear();
