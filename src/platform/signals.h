// The signals that end the program: which they are, holding them off while a file is
// replaced, and the temporary files their handler removes before the program ends.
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

// A file that a signal ending the program removes first: a temporary file being written.
// The directory descriptor and the name must stay valid until the file is forgotten.
// Returns the slot to forget, or -1 when all slots are taken.
int signal_cleanup_add(int directory_fd, const char* name);
void signal_cleanup_forget(int slot);
// Removes the files still registered; safe inside a signal handler.
void signal_cleanup_run();

// Removes the registered file for a scope unless it was kept.
struct SignalCleanup {
    int slot = -1;
    SignalCleanup(int directory_fd, const char* name)
        : slot(signal_cleanup_add(directory_fd, name)) {}
    ~SignalCleanup() { signal_cleanup_forget(slot); }
    SignalCleanup(const SignalCleanup&) = delete;
    SignalCleanup& operator=(const SignalCleanup&) = delete;
};
