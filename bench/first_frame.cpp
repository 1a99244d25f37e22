// Runs a full-screen program in an 80x25 pseudo-terminal and measures the time from
// its start to the first frame that shows a marker text, its CPU use while it then sits
// idle, and its peak resident memory.
//
//   first_frame MARKER IDLE_SECONDS -- PROGRAM [ARGS...]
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
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

double cpu_seconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 2));
    std::string f;
    unsigned long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stoul(f);
        if (i == 15) stime = std::stoul(f);
    }
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long peak_rss_kb(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Reads what the program writes until the marker shows; false after 10 seconds.
bool read_until(int fd, const std::string& marker, std::string& seen) {
    auto deadline = Clock::now() + std::chrono::seconds(10);
    char buf[65536];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        seen.append(buf, std::size_t(n));
        if (seen.find(marker) != std::string::npos) return true;
    }
    return false;
}

// Keeps the terminal side drained so the program never blocks on output.
void drain(int fd, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    char buf[65536];
    while (Clock::now() < end) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0 && read(fd, buf, sizeof buf) <= 0) return;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s MARKER IDLE_SECONDS -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    std::string marker = argv[1];
    double idle = std::atof(argv[2]);
    winsize ws{25, 80, 0, 0};
    int master = -1;
    auto start = Clock::now();
    pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return 2;
    if (pid == 0) {
        setenv("TERM", "xterm-256color", 1);
        execvp(argv[4], argv + 4);
        _exit(127);
    }
    std::string seen;
    bool shown = read_until(master, marker, seen);
    double first_frame_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double cpu_before = cpu_seconds(pid);
    drain(master, idle);
    double idle_cpu = idle > 0 ? 100.0 * (cpu_seconds(pid) - cpu_before) / idle : 0;
    long rss = peak_rss_kb(pid);
    kill(pid, SIGTERM);
    drain(master, 0.2);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    if (!shown) {
        std::fprintf(stderr, "marker not seen: %s\n", marker.c_str());
        return 1;
    }
    std::printf("first_frame_ms=%.2f idle_cpu_percent=%.3f peak_rss_kib=%ld\n", first_frame_ms, idle_cpu, rss);
    return 0;
}
