// A program run in an 80x25 pseudo-terminal for the measuring tools: start it, read what
// it writes until a text shows, keep its output drained, read its peak memory, stop it.
#pragma once

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

using BenchClock = std::chrono::steady_clock;

struct PtyProgram {
    pid_t pid = -1;
    int master = -1;
};

inline bool pty_start(char** argv, PtyProgram& program) {
    winsize ws{25, 80, 0, 0};
    program.pid = forkpty(&program.master, nullptr, nullptr, &ws);
    if (program.pid < 0) return false;
    if (program.pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[0], argv);
        _exit(127);
    }
    return true;
}

// Reads the program's output until the text shows; false after the time limit.
inline bool pty_read_until(int fd, const std::string& text, double limit_seconds) {
    auto deadline = BenchClock::now() + std::chrono::duration<double>(limit_seconds);
    std::string seen;
    char buf[65536];
    while (BenchClock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, std::size_t(n));
        if (seen.find(text) != std::string::npos) return true;
    }
    return false;
}

// Keeps the terminal side drained so the program never blocks on output.
inline void pty_drain(int fd, double seconds) {
    auto end = BenchClock::now() + std::chrono::duration<double>(seconds);
    char buf[65536];
    while (BenchClock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(fd, buf, sizeof buf) <= 0) return;
    }
}

// A figure of /proc/PID/status in KiB, such as "VmHWM:" (the peak resident memory) or
// "VmRSS:" (the resident memory now).
inline long status_kib(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + field.size());
    return -1;
}

inline long peak_rss_kib(pid_t pid) {
    return status_kib(pid, "VmHWM:");
}

inline void pty_stop(PtyProgram& program) {
    kill(program.pid, SIGTERM);
    pty_drain(program.master, 0.2);
    kill(program.pid, SIGKILL);
    waitpid(program.pid, nullptr, 0);
}
