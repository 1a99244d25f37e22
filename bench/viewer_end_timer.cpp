// Runs a full-screen program in an 80x25 pseudo-terminal, plays a script of "wait for
// this text, then type these bytes" steps, and measures the time from the last bytes
// typed (or from the start, without steps) until a final text shows; then the program's
// peak resident memory.
//
//   viewer_end_timer [--step TEXT BYTES]... --until TEXT -- PROGRAM [ARGS...]
//
// BYTES may hold \e (Escape) and \r; texts are matched in what the program writes
// after the previous step.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Step {
    std::string wait_for;
    std::string send;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'e' ? '\x1b' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

long peak_rss_kib(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Reads the program's output until the text shows; false after the time limit.
bool read_until(int fd, const std::string& text, double limit_seconds) {
    auto deadline = Clock::now() + std::chrono::duration<double>(limit_seconds);
    std::string seen;
    char buf[65536];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, std::size_t(n));
        if (seen.find(text) != std::string::npos) return true;
    }
    return false;
}

void drain(int fd, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buf[65536];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0 && read(fd, buf, sizeof buf) <= 0) return;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Step> steps;
    std::string until;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--step") == 0 && i + 2 < argc) {
            steps.push_back({argv[i + 1], unescape(argv[i + 2])});
            i += 2;
        } else if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            until = argv[++i];
        } else {
            break;
        }
    }
    if (until.empty() || i + 1 >= argc || std::strcmp(argv[i], "--") != 0) {
        std::fprintf(stderr, "usage: %s [--step TEXT BYTES]... --until TEXT -- PROGRAM [ARGS...]\n",
                     argv[0]);
        return 2;
    }
    winsize ws{25, 80, 0, 0};
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return 2;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    bool ok = true;
    for (const Step& s : steps) {
        if (!read_until(master, s.wait_for, 10)) {
            std::fprintf(stderr, "not seen: %s\n", s.wait_for.c_str());
            ok = false;
            break;
        }
        drain(master, 0.2); // let the screen settle before typing
        start = Clock::now();
        if (write(master, s.send.data(), s.send.size()) != ssize_t(s.send.size())) ok = false;
    }
    bool shown = ok && read_until(master, until, 60);
    double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    drain(master, 0.1);
    long rss = peak_rss_kib(pid);
    kill(pid, SIGTERM);
    drain(master, 0.2);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "not seen: %s\n", until.c_str());
        return 1;
    }
    std::printf("shown_ms=%.2f peak_rss_kib=%ld\n", ms, rss);
    return 0;
}
