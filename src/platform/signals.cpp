/*
 * Builds the list of ending signals on first use and blocks that set for the life of a scope
 * object. Nested scopes work because each one saves the mask it found and puts that back.
 */
#include "platform/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

static_assert(sizeof(sigset_t) <= sizeof(unsigned long) * 16,
              "the saved mask must hold a sigset_t");

namespace {

constexpr int fixed_ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2,   SIGALRM,
    SIGVTALRM, SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT,
};

std::vector<int> build_ending_signals() {
    std::vector<int> all(std::begin(fixed_ending_signals), std::end(fixed_ending_signals));
    // glibc works out SIGRTMIN at run time, so this range cannot join the constexpr list.
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) all.push_back(sig);
    return all;
}

sigset_t ending_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : ending_signals()) sigaddset(&set, sig);
    return set;
}

} // namespace

std::span<const int> ending_signals() {
    static const std::vector<int> all = build_ending_signals();
    return all;
}

EndingSignalsHeld::EndingSignalsHeld() {
    sigset_t set = ending_set();
    sigset_t old;
    sigprocmask(SIG_BLOCK, &set, &old);
    std::memcpy(saved_, &old, sizeof old);
}

EndingSignalsHeld::~EndingSignalsHeld() {
    sigset_t old;
    std::memcpy(&old, saved_, sizeof old);
    // Setting the old mask, not unblocking the set, leaves signals blocked that were blocked
    // before the scope.
    sigprocmask(SIG_SETMASK, &old, nullptr);
}
