#include "app/command_line.h"

#include <string_view>

namespace {

constexpr std::string_view help_text =
    "Usage: tavrel [--help | --version]\n"
    "Prints plain text files well, from a full-screen file list of the current directory\n"
    "in an 80x25 terminal: page header, line numbers, margins, print modes, copies.\n"
    "\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n"
    "\n"
    "See tavrel(1).\n";

constexpr std::string_view version_text = "tavrel " TAVREL_VERSION "\n";

} // namespace

std::optional<int> answer_command_line(std::span<char* const> arguments, std::FILE* out) {
    if (arguments.size() != 1) return std::nullopt;
    std::string_view argument = arguments[0];
    std::string_view text;
    if (argument == "--help")
        text = help_text;
    else if (argument == "--version")
        text = version_text;
    else
        return std::nullopt;
    std::fwrite(text.data(), 1, text.size(), out);
    return std::fflush(out) == 0 && !std::ferror(out) ? 0 : 1;
}
