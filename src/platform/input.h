// Where keys and mouse reports come from. Keys queue up as the BIOS buffer would;
// mouse reports reach the mouse driver. The program reads one InputSource: the
// terminal's, or one a test puts in.
#pragma once

#include "platform/keys.h"

#include <cstdint>

class InputSource {
  public:
    virtual ~InputSource() = default;
    // Whether a key can be taken now.
    virtual bool key_available() = 0;
    // The next key; 0 when none is waiting.
    virtual Key take_key() = 0;
    // Throws away up to `limit` keys typed ahead, and a key still being typed; returns
    // how many keys went.
    virtual int discard_typeahead(int limit) = 0;
    // Brings the mouse driver up to date with the reports that have come.
    virtual void poll_mouse() = 0;
    // Whether a mouse report has arrived that the driver has not taken yet.
    virtual bool mouse_report_waiting() = 0;
    // Shows the screen, then waits until a key or a mouse report arrives.
    virtual void wait() = 0;
    // The same wait, for at most `limit_ms`.
    virtual void wait_at_most(uint64_t limit_ms) = 0;
    // Shows the screen now (before a pause, for instance).
    virtual void present() = 0;
    // Whether an Esc is among the keys typed and not yet taken (they stay queued).
    virtual bool escape_waiting() = 0;
};

// The source every routine below reads from now on.
void input_install(InputSource& source);
// Back to the state at start: the terminal is the source, not yet started.
void input_source_reset_state();

// The terminal as the source: its bytes decoded with its own key sequences as well.
void input_use_terminal();
// What runs when the user quits from the size notice (Esc then Y, or Ctrl-C); it ends
// the program.
void input_on_quit_request(void (*handler)());

bool input_key_available();
Key input_take_key();
int input_discard_typeahead(int limit);
void input_poll_mouse();
bool input_mouse_report_waiting();
void input_wait();
void input_wait_at_most(uint64_t limit_ms);
void input_present();

// Whether Esc is among the keys typed so far; it stays queued for whoever reads keys
// next. Reads what the terminal sent first. Long waits on a FIFO or a device end on it.
bool input_escape_typed();
