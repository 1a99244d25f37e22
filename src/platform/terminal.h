// The terminal: ncurses output of video memory, raw input bytes, signals, suspend and
// restore. The only code that knows curses and termios.
#pragma once

#include "platform/key_decoder.h"

#include <cstdint>
#include <string>
#include <vector>

struct TerminalInfo {
    bool active = false;
    bool colour = false; // 8 colours or more, and NO_COLOR not set
    bool utf8 = false;
    bool mouse = false; // the terminal reports the mouse
};

const TerminalInfo& terminal_info();
// Takes the terminal, and names typed on it, as UTF-8 or not, whatever the locale said.
void terminal_assume_utf8(bool utf8);
// Back to the state before terminal_start: a session still open is ended first.
void terminal_reset_state();

// Starts full-screen mode on the controlling terminal; false (with a reason) if there is none.
bool terminal_start(std::string& error);
void terminal_stop();

// Brings the terminal up to date with video memory, the mouse pointer and the cursor.
void terminal_present();
bool terminal_too_small();
// The size notice asks whether to quit (after Esc), or not.
void terminal_ask_quit_on_size_notice(bool asking);

// Raw input: reads what is there without waiting; returns the count (0 when none).
int terminal_read(uint8_t* buffer, int capacity);
// Blocks until input or a signal arrives, or until timeout_ms (-1: no timeout).
void terminal_wait(int timeout_ms);
// Acts on resize, suspend and resume signals that arrived since the last call, and ends
// the program when an ending signal was held back.
void terminal_service_signals();
// While `cleanup` is set, SIGTERM, SIGHUP, SIGINT and SIGQUIT end the program only at its
// next look at the terminal, after `cleanup` ran; nullptr ends the holding back (and a
// signal held back meanwhile takes effect now).
void terminal_defer_ending(void (*cleanup)());
bool terminal_ending_asked();
// For work without the screen: the user's locale, and the ending signals acted on as in
// full-screen mode (temporary files removed, open print jobs cancelled, exit status 128 +
// the signal's number).
void start_without_terminal();
void terminal_end_if_asked();

void terminal_bell();

// The key sequences the terminal description names, for the decoder.
std::vector<KnownSequence> terminal_key_sequences();

// Clears the user's screen after full-screen mode has ended.
void terminal_clear_after_exit();

// Full-screen mode for a scope.
struct TerminalSession {
    bool ok = false;
    std::string error;
    TerminalSession() { ok = terminal_start(error); }
    ~TerminalSession() {
        if (ok) terminal_stop();
    }
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;
};
