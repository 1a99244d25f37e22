#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstring>

namespace {

// A name fits NAME_MAX; the handler reads the slots without allocation or locks.
struct CleanupSlot {
    volatile std::sig_atomic_t in_use = 0;
    int dir_fd = -1;
    std::array<char, NAME_MAX + 1> name{};
};

std::array<CleanupSlot, 4> slots;

} // namespace

bool signal_cleanup_add(int dir_fd, const char* name, int& slot) {
    std::size_t length = std::strlen(name);
    if (length > NAME_MAX) return false;
    for (std::size_t i = 0; i < slots.size(); ++i) {
        CleanupSlot& s = slots[i];
        if (s.in_use) continue;
        s.dir_fd = dir_fd;
        std::memcpy(s.name.data(), name, length + 1);
        // Set after the name and directory are in place, since a handler takes a marked slot as
        // complete.
        s.in_use = 1;
        slot = int(i);
        return true;
    }
    return false;
}

void signal_cleanup_remove(int slot) {
    if (slot >= 0 && std::size_t(slot) < slots.size()) slots[std::size_t(slot)].in_use = 0;
}

void signal_cleanup_reset_state() {
    // Each slot is let go before it is cleared, as signal_cleanup_remove does, so that a
    // handler never reads a slot half cleared.
    for (CleanupSlot& s : slots) {
        s.in_use = 0;
        s.dir_fd = -1;
        s.name.fill('\0');
    }
}

void signal_cleanup_run() {
    for (CleanupSlot& s : slots) {
        if (s.in_use) unlinkat(s.dir_fd, s.name.data(), 0);
    }
}
