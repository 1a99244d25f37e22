// What the command line asks of the program before its screen starts.
#pragma once

#include <cstdio>
#include <optional>
#include <span>

// --help and --version write their text to `out` and give the exit status (0), also
// outside a terminal; any other command line gives nothing, and the full-screen program
// runs.
[[nodiscard]] std::optional<int> answer_command_line(std::span<char* const> arguments,
                                                     std::FILE* out);
