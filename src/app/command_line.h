// The command line: the full-screen program (in a directory, or on a file), --help,
// --version, and the batch print of --print.
#pragma once

#include "print/formatter.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum class CommandKind : uint8_t { screen, help, version, print, usage_error };

// What --print was asked for; what is not given comes from the saved settings.
struct BatchPrintRequest {
    std::vector<std::string> files;     // "-" is standard input
    std::optional<std::string> printer; // -P: a device name of the program or a CUPS queue
    std::optional<std::string> output;  // -o: a file ("-": standard output)
    PageRange pages;
    uint16_t copies = 1;
    std::optional<bool> header;
};

struct CommandLine {
    CommandKind kind = CommandKind::screen;
    std::string start_path; // the screen's directory, or a file to start on ("" for none)
    BatchPrintRequest print;
    std::string error; // what is wrong with a usage error
};

// The arguments after the program's name.
[[nodiscard]] CommandLine parse_command_line(std::span<char* const> arguments);

// --help and --version write their text to `out`, a usage error its message to `err`;
// the exit status (0, 2 for a usage error, 1 when the text cannot be written). Nothing for
// the screen and the batch print.
[[nodiscard]] std::optional<int> answer_command_line(const CommandLine& line, std::FILE* out,
                                                     std::FILE* err);
