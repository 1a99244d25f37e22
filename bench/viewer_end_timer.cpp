// Runs a full-screen program in an 80x25 pseudo-terminal, plays a script of "wait for
// this text, then type these bytes" steps, and measures the time from the last bytes
// typed (or from the start, without steps) until a final text shows; then the program's
// peak resident memory and what it holds resident after that.
//
//   viewer_end_timer [[--touch FILE] --step TEXT BYTES]... --until TEXT -- PROGRAM [ARGS...]
//
// BYTES may hold \e (Escape), \r and \x12-style hex bytes; texts are matched in what the
// program writes after the previous step. --touch makes an empty FILE once the next
// step's text has shown, before its bytes are typed (a change for the program to see).
#include "pty_program.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
    std::string wait_for;
    std::string send;
    std::string touch;
};

std::string unescape(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            if (c == 'x' && i + 2 < s.size()) {
                out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
                i += 2;
                continue;
            }
            out += c == 'e' ? '\x1b' : c == 'r' ? '\r' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<Step> steps;
    std::string until, touch;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        if (std::strcmp(argv[i], "--step") == 0 && i + 2 < argc) {
            steps.push_back({argv[i + 1], unescape(argv[i + 2]), touch});
            touch.clear();
            i += 2;
        } else if (std::strcmp(argv[i], "--touch") == 0 && i + 1 < argc) {
            touch = argv[++i];
        } else if (std::strcmp(argv[i], "--until") == 0 && i + 1 < argc) {
            until = argv[++i];
        } else {
            break;
        }
    }
    if (until.empty() || i + 1 >= argc || std::strcmp(argv[i], "--") != 0) {
        std::fprintf(
            stderr,
            "usage: %s [[--touch FILE] --step TEXT BYTES]... --until TEXT -- PROGRAM [ARGS...]\n",
            argv[0]);
        return 2;
    }
    auto start = BenchClock::now();
    PtyProgram program;
    if (!pty_start(argv + i + 1, program)) return 2;
    int master = program.master;
    bool ok = true;
    for (const Step& s : steps) {
        if (!pty_read_until(master, s.wait_for, 10)) {
            std::fprintf(stderr, "not seen: %s\n", s.wait_for.c_str());
            ok = false;
            break;
        }
        pty_drain(master, 0.2); // let the screen settle before typing
        if (!s.touch.empty()) {
            std::FILE* f = std::fopen(s.touch.c_str(), "w");
            if (f)
                std::fclose(f);
            else
                ok = false;
        }
        start = BenchClock::now();
        if (write(master, s.send.data(), s.send.size()) != ssize_t(s.send.size())) ok = false;
    }
    bool shown = ok && pty_read_until(master, until, 60);
    double ms = std::chrono::duration<double, std::milli>(BenchClock::now() - start).count();
    pty_drain(master, 0.1);
    long peak = peak_rss_kib(program.pid);
    long rss = status_kib(program.pid, "VmRSS:");
    pty_stop(program);
    if (!shown) {
        std::fprintf(stderr, "not seen: %s\n", until.c_str());
        return 1;
    }
    std::printf("shown_ms=%.2f peak_rss_kib=%ld rss_kib=%ld\n", ms, peak, rss);
    return 0;
}
