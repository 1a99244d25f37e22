#include "app/command_line.h"
#include "app/startup.h"

#include <cstdio>
#include <span>

int main(int argc, char** argv) {
    std::span<char* const> arguments;
    if (argc > 1) arguments = {argv + 1, std::size_t(argc - 1)};
    if (auto status = answer_command_line(arguments, stdout)) return *status;
    return program_entry();
}
