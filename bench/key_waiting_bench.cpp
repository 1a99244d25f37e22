// The cost of key_waiting(), which printing calls after every character, on a real
// terminal (a pseudo-terminal that nobody types into).
#include "platform/input.h"
#include "platform/terminal.h"
#include "ui/input.h"

#include <benchmark/benchmark.h>

#include <pty.h>
#include <unistd.h>

#include <iostream>
#include <thread>

namespace {

void BM_key_waiting(benchmark::State& state) {
    bool any = false;
    for (auto _ : state) {
        // The result goes into any and through DoNotOptimize, so the compiler must keep the call
        // and its answer in each round.
        any |= key_waiting();
        benchmark::DoNotOptimize(any);
    }
}
BENCHMARK(BM_key_waiting);

} // namespace

int main(int argc, char** argv) {
    int master = -1, slave = -1;
    winsize ws{25, 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) return 2;
    // Standard input and output now both lead to the pseudo-terminal, while standard error stays
    // where it was, free for the results.
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    // Reads and drops what the program writes to the terminal; without a reader the
    // pseudo-terminal's buffer could fill and a write would block.
    std::thread([master] {
        char buf[4096];
        while (read(master, buf, sizeof buf) > 0) {}
    }).detach();
    std::string error;
    if (!terminal_start(error)) {
        std::cerr << error << "\n";
        return 2;
    }
    input_use_terminal();
    benchmark::Initialize(&argc, argv);
    // Standard output ends in the draining thread, so a report written there would be lost.
    benchmark::ConsoleReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    terminal_stop();
    return 0;
}
