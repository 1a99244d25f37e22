// The signals that end the program: which they are, and holding them off while a file
// is replaced. The temporary files their handler removes are in signal_cleanup.h.
#pragma once

#include <span>

// Every signal whose default action ends the process and that a handler can catch,
// except SIGPIPE and SIGXFSZ, which the program ignores (a write then fails instead).
std::span<const int> ending_signals();

// Holds the ending signals for a scope: one that arrives meanwhile is acted on when the
// scope ends, so that a step such as writing a file and renaming it runs whole.
struct EndingSignalsHeld {
    EndingSignalsHeld();
    ~EndingSignalsHeld();
    EndingSignalsHeld(const EndingSignalsHeld&) = delete;
    EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  private:
    unsigned long saved_[16]{}; // the previous signal mask (a sigset_t)
};
