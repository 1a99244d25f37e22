#include "app/batch_print.h"
#include "app/command_line.h"
#include "app/startup.h"

#include <cstdio>
#include <span>

int main(int argc, char** argv) {
    std::span<char* const> arguments;
    if (argc > 1) arguments = {argv + 1, std::size_t(argc - 1)};
    CommandLine line = parse_command_line(arguments);
    if (auto status = answer_command_line(line, stdout, stderr)) return *status;
    if (line.kind == CommandKind::print) return run_batch_print(line.print, stdout, stderr);
    return program_entry(line.start_path);
}
