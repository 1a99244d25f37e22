// Runs a full-screen program in an 80x25 pseudo-terminal and measures the time from
// its start to the first frame that shows a marker text, its CPU use while it then sits
// idle, its peak resident memory and what it holds resident at the end.
//
//   first_frame MARKER IDLE_SECONDS -- PROGRAM [ARGS...]
#include "pty_program.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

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

} // namespace

int main(int argc, char** argv) {
    if (argc < 5 || std::strcmp(argv[3], "--") != 0) {
        std::fprintf(stderr, "usage: %s MARKER IDLE_SECONDS -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    std::string marker = argv[1];
    double idle = std::atof(argv[2]);
    auto start = BenchClock::now();
    PtyProgram program;
    if (!pty_start(argv + 4, program)) return 2;
    bool shown = pty_read_until(program.master, marker, 10);
    double first_frame_ms =
        std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
    double cpu_before = cpu_seconds(program.pid);
    pty_drain(program.master, idle);
    double idle_cpu = idle > 0 ? 100.0 * (cpu_seconds(program.pid) - cpu_before) / idle : 0;
    long peak = peak_rss_kib(program.pid);
    long rss = status_kib(program.pid, "VmRSS:");
    pty_stop(program);
    if (!shown) {
        std::fprintf(stderr, "marker not seen: %s\n", marker.c_str());
        return 1;
    }
    std::printf("first_frame_ms=%.2f idle_cpu_percent=%.3f peak_rss_kib=%ld rss_kib=%ld\n",
                first_frame_ms, idle_cpu, peak, rss);
    return 0;
}
