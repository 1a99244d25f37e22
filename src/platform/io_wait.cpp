#include "platform/io_wait.h"

#include "platform/input.h"
#include "platform/terminal.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Short enough to settle a lone Esc (the decoder's delay) and to show progress.
constexpr int poll_slice_ms = 30;

} // namespace

bool io_stop_typed() {
    return input_escape_typed();
}

IoWait io_wait_ready(int fd, bool for_writing) {
    // What the program drew before the wait (a copy's progress line) is seen while it lasts.
    terminal_present();
    for (;;) {
        IoWait waited = io_wait_at_most(fd, for_writing, poll_slice_ms);
        if (waited != IoWait::timed_out) return waited;
    }
}

IoWait io_wait_at_most(int fd, bool for_writing, int limit_ms) {
    if (input_escape_typed()) return IoWait::stopped;
    pollfd fds[2] = {{fd, short(for_writing ? POLLOUT : POLLIN), 0}, {STDIN_FILENO, POLLIN, 0}};
    nfds_t count = terminal_info().active ? 2 : 1;
    int ready = poll(fds, count, limit_ms);
    if (ready < 0 && errno != EINTR) return IoWait::ready; // the call itself reports
    if (ready > 0 && fds[0].revents != 0) return IoWait::ready;
    // What the terminal sent is read now, so that it never makes the next poll return at once.
    if (ready > 0 && input_escape_typed()) return IoWait::stopped;
    return IoWait::timed_out;
}
