/*
 * Writes a buffer to a descriptor piece by piece and, when the device takes nothing, waits in
 * short slices that Esc or the hook can end. `written` counts what went out, whatever the result.
 */
#include "platform/paced_write.h"

#include "platform/clock.h"
#include "platform/io_wait.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// A slow device takes its bytes in pieces of at most this many.
constexpr std::size_t slow_piece = 4096;

} // namespace

WriteEnd write_paced(int fd, std::span<const uint8_t> bytes, std::size_t& written,
                     const DeviceWaitHook& hook) {
    written = 0;
    uint64_t asked_ms = clock_steady_ms();
    while (written < bytes.size()) {
        std::size_t piece = std::min(slow_piece, bytes.size() - written);
        ssize_t n = ::write(fd, bytes.data() + written, piece);
        IoWait waited = IoWait::ready;
        if (n > 0) {
            written += std::size_t(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            waited = io_wait_at_most(fd, true, device_wait_slice_ms);
        } else if (!(n < 0 && errno == EINTR)) {
            // A write that returns 0 also ends here; an interrupted one is simply tried again.
            return WriteEnd::failed;
        }
        bool escape = waited == IoWait::stopped;
        if (!hook) {
            if (escape) return WriteEnd::stopped;
            continue;
        }
        // The clock test covers a device that keeps taking bytes, where no wait ever times out.
        if (escape || waited == IoWait::timed_out ||
            clock_steady_ms() - asked_ms >= uint64_t(device_wait_slice_ms)) {
            asked_ms = clock_steady_ms();
            if (!hook()) return WriteEnd::stopped;
        }
    }
    return WriteEnd::done;
}
