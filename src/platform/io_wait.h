// Waiting on a FIFO, a device or a file that reports no size (such as those under /proc)
// together with the terminal, so that Esc always ends the wait.
//
// dos_read and dos_write wait this way on every handle of such an entry: a read returns
// as soon as some bytes are there (or at the end), a write goes at the reader's pace, and
// Esc typed meanwhile makes the call return DosError::interrupted with the count done so far;
// the Esc stays queued, so the caller's own Esc check sees it next. Code of the platform
// that holds a descriptor of its own (an output device) keeps it non-blocking, checks
// io_stop_typed before each read or write, and calls io_wait_ready (or io_wait_at_most,
// to do more between the waits) when one gives EAGAIN.
#pragma once

#include <cstdint>

enum class IoWait : uint8_t {
    ready,     // the descriptor is ready (or at its end, or failed: the next call tells)
    stopped,   // Esc was typed
    timed_out, // io_wait_at_most's time passed first
};

// Whether Esc was typed (it stays queued); for input that is always ready and so never
// waits, checked before each read or write.
[[nodiscard]] bool io_stop_typed();

// Shows the screen, then waits until the descriptor is ready for reading (for_writing
// false) or writing. The descriptor should be non-blocking, so that a read or write after
// ready never hangs.
[[nodiscard]] IoWait io_wait_ready(int fd, bool for_writing);
// The wait itself, the screen left as it is, for at most limit_ms (less when the terminal
// sent something other than Esc), for a caller that has more to do meanwhile.
[[nodiscard]] IoWait io_wait_at_most(int fd, bool for_writing, int limit_ms);
