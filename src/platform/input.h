// The source of keys and mouse reports: the terminal, or a script for tests.
// Keys queue up as the BIOS buffer would; mouse reports reach the mouse driver.
#pragma once

#include "platform/key_decoder.h"

#include <functional>
#include <string_view>

// Tests: input comes from the script below and the clock is virtual.
void input_use_script();
bool input_is_scripted();
void input_script_key(Key key);
// A key typed ahead while the program is busy: discarding type-ahead throws it away.
void input_script_typeahead(Key key);
void input_script_bytes(std::string_view bytes); // decoded as a terminal would send them
// Bytes the terminal sends in one write: their mouse reports reach the driver together.
void input_script_read(std::string_view bytes);
void input_script_mouse(int col, int row, uint8_t buttons);
void input_script_mouse_hold(int polls); // the state stays for that many polls
// Runs `check` when the program next waits for input at this point of the script, or,
// with at_pause, already when it next pauses with the screen shown.
void input_script_call(std::function<void()> check, bool at_pause = false);
bool input_script_done();
void input_script_clear();

// Terminal: decode its bytes with its own key sequences as well.
void input_use_terminal();
// What runs when the user quits from the size notice (Esc then Y, or Ctrl-C); it ends
// the program.
void input_on_quit_request(void (*handler)());

bool input_key_available();
Key input_take_key(); // 0 when none is waiting
// Throws away up to `limit` keys typed ahead; returns how many.
int input_discard_typeahead(int limit);
// Moves the mouse driver on to the next change of a button, taking moves on the way.
void input_poll_mouse();
// Whether a mouse report has arrived that the driver has not taken yet.
bool input_mouse_report_waiting();
// Shows the screen, then waits until a key or a mouse report arrives.
void input_wait();
// Shows the screen now (before a pause, for instance).
void input_present();

// Whether Esc is among the keys typed so far; it stays queued for whoever reads keys
// next. Reads what the terminal sent first. Long waits on a FIFO or a device end on it.
bool input_escape_typed();
