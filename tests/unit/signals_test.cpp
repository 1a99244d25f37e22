// The ending signals: held off for a scope, and the temporary files their handler removes.
#include "platform/signal_cleanup.h"
#include "platform/signals.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(EndingSignals, AreThoseThatEndTheProgramButNotTheIgnoredOnes) {
    std::span<const int> all = ending_signals();
    auto has = [&all](int sig) { return std::find(all.begin(), all.end(), sig) != all.end(); };
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGVTALRM,
                    SIGPROF, SIGRTMIN, SIGRTMAX})
        EXPECT_TRUE(has(sig)) << sig;
    // SIGKILL and SIGSTOP cannot be caught at all. SIGWINCH, SIGCHLD and SIGCONT do not end a
    // process by default, and SIGTSTP only stops it.
    for (int sig : {SIGPIPE, SIGXFSZ, SIGKILL, SIGSTOP, SIGWINCH, SIGCHLD, SIGTSTP, SIGCONT})
        EXPECT_FALSE(has(sig)) << sig;
}

// A signal that arrives while they are held acts only when the scope ends.
TEST(EndingSignals, HeldOnesActWhenTheScopeEnds) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    // The signal is meant to kill the process that raises it, so this runs in a child.
    pid_t child = fork();
    if (child == 0) {
        // The default action makes the signal end the child, whatever handler it inherited.
        signal(SIGUSR1, SIG_DFL);
        {
            EndingSignalsHeld held;
            raise(SIGUSR1);
            [[maybe_unused]] ssize_t n = write(pipe_fds[1], "h", 1); // still alive
        }
        [[maybe_unused]] ssize_t n = write(pipe_fds[1], "x", 1); // never reached
        _exit(0);
    }
    // With this end still open, the read below would wait forever if the child had written
    // nothing.
    close(pipe_fds[1]);
    int status = 0;
    waitpid(child, &status, 0);
    char got[4] = {};
    // There is room for more than one byte, so a child that lived past the scope would show as
    // "hx".
    ssize_t n = read(pipe_fds[0], got, sizeof got);
    close(pipe_fds[0]);
    EXPECT_EQ(std::string(got, std::size_t(std::max<ssize_t>(n, 0))), "h");
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGUSR1);
}

TEST(SignalCleanup, RemovesTheFilesStillRegisteredAndOnlyThose) {
    TempDir dir;
    dir.write("kept", "k");
    dir.write("temporary", "t");
    int fd = open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int forgotten = -1, registered = -1;
    // Each add hands back a slot number through its last argument, and the remove takes that
    // number.
    ASSERT_TRUE(signal_cleanup_add(fd, "kept", forgotten));
    signal_cleanup_remove(forgotten);
    ASSERT_TRUE(signal_cleanup_add(fd, "temporary", registered));
    signal_cleanup_run();
    EXPECT_EQ(dir.read("kept"), "k");
    EXPECT_NE(access(dir.file("temporary").c_str(), F_OK), 0);
    close(fd);
}
