// Runs a command with its output thrown away (or written to a file) and prints its wall
// time in milliseconds (from the fork to its end, with a steady clock) and its peak
// resident memory, for the peers a figure is compared with.
//
//   command_timer [-C DIR] [-o FILE] -- PROGRAM [ARGS...]
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* dir = nullptr;
    const char* output = "/dev/null";
    int i = 1;
    for (; i + 1 < argc && argv[i][0] == '-' && argv[i][1] != '-'; i += 2) {
        if (std::strcmp(argv[i], "-C") == 0) dir = argv[i + 1];
        if (std::strcmp(argv[i], "-o") == 0) output = argv[i + 1];
    }
    if (i + 1 >= argc || std::strcmp(argv[i], "--") != 0) {
        std::fprintf(stderr, "usage: %s [-C DIR] [-o FILE] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid < 0) return 2;
    if (pid == 0) {
        int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(out, 1);
        dup2(null, 2);
        if (dir && chdir(dir) != 0) _exit(126);
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return 2;
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", argv[i + 1]);
        return 1;
    }
    std::printf("ms=%.2f peak_rss_kib=%ld\n", ms, usage.ru_maxrss);
    return 0;
}
