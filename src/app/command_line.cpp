/*
 * Turns the program's arguments into one CommandLine value and answers the kinds that need neither
 * the screen nor the printer. parse_command_line walks the words once from left to right: options
 * change the line as they come, other words are gathered as operands, and finish judges the
 * combination at the end. Nothing is printed while parsing; a mistake travels as a usage_error
 * line with its message. answer_command_line then writes that message, the help or the version and
 * gives the exit status, or nothing when the program is to go on.
 */
#include "app/command_line.h"

#include <charconv>
#include <string_view>

namespace {

constexpr std::string_view help_text =
    "Usage: tavrel [DIRECTORY | FILE]\n"
    "       tavrel --print [-P PRINTER] [-o OUTPUT] [--pages A-B] [--copies N]\n"
    "                      [--header | --no-header] FILE...\n"
    "Prints plain text files well, from a full-screen file list in an 80x25 terminal\n"
    "(of DIRECTORY, of FILE's directory with FILE under the cursor, or of the current\n"
    "directory): page header, line numbers, margins, print modes, copies.\n"
    "\n"
    "  --print        print the FILEs without the screen, with the saved settings;\n"
    "                 - as a FILE is standard input\n"
    "  -P PRINTER     a device of the program (LPT1, PRN, NUL, COM1, /dev/...) or a\n"
    "                 CUPS queue; without -P and -o, the output device of the settings\n"
    "  -o OUTPUT      write a file instead (a .pdf name writes a PDF; - is standard\n"
    "                 output)\n"
    "  --pages A-B    print pages A to B of each file (A-, -B and A also do)\n"
    "  --copies N     print N copies of each file\n"
    "  --header, --no-header\n"
    "                 print the page header, or not, whatever the settings say\n"
    "  --help         show this text and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "Exit status: 0 when done, 1 when a print failed, 2 for a wrong command line,\n"
    "128 + N after signal N.  See tavrel(1).\n";

constexpr std::string_view version_text = "tavrel " TAVREL_VERSION "\n";

// The words of a command line, one at a time.
struct Words {
    // Views of the caller's argument strings; the words taken from it stay valid just as long as
    // those strings do.
    std::span<char* const> all;
    std::size_t next = 0;
    [[nodiscard]] bool done() const { return next == all.size(); }
    // Has no bounds check, so done() must be false before each call.
    std::string_view take() { return all[next++]; }
};

// Starts from a fresh CommandLine, so whatever earlier options had set is dropped with the error.
CommandLine usage_error(std::string message) {
    CommandLine line;
    line.kind = CommandKind::usage_error;
    line.error = std::move(message);
    return line;
}

// Accepts plain decimal digits that fill the whole text: "12x", "+3", " 3" and a number beyond 32
// bits all give false. The value may already be changed when false comes back, as "12x" stores 12.
bool parse_number(std::string_view text, uint32_t& value) {
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc{} && end == text.data() + text.size();
}

// "A-B", "A-", "-B" or "A"; pages count from 1.
bool parse_pages(std::string_view text, PageRange& pages) {
    // Both ends start wide open, so a missing one keeps its default: "3-" runs from 3 to
    // UINT32_MAX and "-5" from 1 to 5.
    pages = PageRange{true, 1, UINT32_MAX};
    std::size_t dash = text.find('-');
    std::string_view first = text.substr(0, dash);
    // Without a dash both ends are the same text, so "7" means 7 to 7. Just the first dash splits:
    // "3-8-9" leaves "8-9" as the last page, which parse_number refuses.
    std::string_view last = dash == std::string_view::npos ? first : text.substr(dash + 1);
    if (first.empty() && last.empty()) return false;
    if (!first.empty() && !parse_number(first, pages.start_page)) return false;
    if (!last.empty() && !parse_number(last, pages.last_page)) return false;
    // Refuses "0-3" for its page 0 and "5-2" for its order; "-0" fails too, as 1 is greater than
    // 0.
    return pages.start_page >= 1 && pages.start_page <= pages.last_page;
}

// The option's value: after "=" in the same word, else the next word.
bool option_value(Words& words, std::string_view& word, std::string_view name,
                  std::string_view& value) {
    // Tested before the joined short form, so that "-P=LPT1" gives "LPT1" and not "=LPT1". The
    // value may be empty, as in "--output=".
    if (word.size() > name.size() && word.starts_with(name) && word[name.size()] == '=') {
        value = word.substr(name.size() + 1);
        return true;
    }
    // A short option takes its value joined to it too (-Pname, -oout.txt).
    if (name.size() == 2 && word.size() > 2 && word.starts_with(name)) {
        value = word.substr(2);
        return true;
    }
    if (word != name) return false;
    if (words.done()) return false;
    // The next word is taken whatever it looks like, which lets "--pages -5" and "-o -" work; it
    // is then no longer seen as an option or operand.
    value = words.take();
    return true;
}

constexpr std::string_view option_names[] = {"-P",       "-o",      "--printer",
                                             "--output", "--pages", "--copies"};

// One option of the batch print; false with `error` set when it is wrong.
bool parse_print_option(Words& words, std::string_view word, CommandLine& line,
                        std::string& error) {
    BatchPrintRequest& print = line.print;
    if (word == "--header" || word == "--no-header") {
        // Stays unset when neither word is given, and then run_batch_print leaves the header
        // setting alone; of several, the last one counts.
        print.header = word == "--header";
        return true;
    }
    for (std::string_view name : option_names) {
        std::string_view value;
        // A long name must match whole or be followed by "=", so "--pagesX" falls through to the
        // unknown option message.
        bool named = word == name || word.starts_with(std::string(name) + "=") ||
                     (name.size() == 2 && word.starts_with(name));
        if (!named) continue;
        if (!option_value(words, word, name, value)) {
            error = "option '" + std::string(name) + "' needs a value";
            return false;
        }
        if (name == "-P" || name == "--printer") print.printer = std::string(value);
        if (name == "-o" || name == "--output") print.output = std::string(value);
        if (name == "--pages" && !parse_pages(value, print.pages)) {
            error = "invalid page range '" + std::string(value) + "' (A-B, from page 1)";
            return false;
        }
        uint32_t copies = 0;
        if (name == "--copies") {
            // The range is checked before the narrowing to 16 bits, where 65536 would turn into 0
            // copies.
            if (!parse_number(value, copies) || copies < 1 || copies > UINT16_MAX) {
                error = "invalid number of copies '" + std::string(value) + "'";
                return false;
            }
            print.copies = uint16_t(copies);
        }
        return true;
    }
    error = "unknown option '" + std::string(word) + "'";
    return false;
}

bool is_option(std::string_view word) {
    // A lone "-" is an operand, as it stands for standard input, and so is an empty word.
    return word.size() > 1 && word.starts_with('-');
}

// After the words: what the line as a whole asks.
CommandLine finish(CommandLine line, bool printing, bool print_options,
                   std::vector<std::string> operands) {
    // Judged after the last word, so --print may come after the options and files that belong to
    // it.
    if (printing) {
        if (operands.empty())
            return usage_error("--print needs a file to print (- for standard input)");
        if (line.print.printer && line.print.output)
            return usage_error("-P and -o exclude each other");
        line.kind = CommandKind::print;
        line.print.files = std::move(operands);
        return line;
    }
    if (print_options) return usage_error("printing options need --print");
    if (operands.size() > 1) return usage_error("only one directory or file to start in");
    if (!operands.empty()) {
        if (operands[0] == "-")
            return usage_error("standard input can only be printed (--print -)");
        line.start_path = operands[0];
    }
    return line;
}

} // namespace

CommandLine parse_command_line(std::span<char* const> arguments) {
    Words words{arguments};
    CommandLine line;
    std::vector<std::string> operands;
    bool printing = false;
    bool print_options = false;
    bool options_end = false;
    while (!words.done()) {
        std::string_view word = words.take();
        if (options_end || !is_option(word)) {
            operands.emplace_back(word);
            continue;
        }
        if (word == "--") {
            // From here on each word is an operand, even one that starts with a dash or a second
            // "--".
            options_end = true;
        } else if (word == "--help" || word == "--version") {
            line.kind = word == "--help" ? CommandKind::help : CommandKind::version;
            // Returns at once, leaving later words unread: "--help --bogus" shows the help, while
            // "--bogus --help" is a usage error.
            return line;
        } else if (word == "--print") {
            printing = true;
        } else {
            std::string error;
            if (!parse_print_option(words, word, line, error)) return usage_error(error);
            print_options = true;
        }
    }
    return finish(std::move(line), printing, print_options, std::move(operands));
}

std::optional<int> answer_command_line(const CommandLine& line, std::FILE* out, std::FILE* err) {
    std::string text;
    std::FILE* to = out;
    switch (line.kind) {
    case CommandKind::help:
        text = help_text;
        break;
    case CommandKind::version:
        text = version_text;
        break;
    case CommandKind::usage_error:
        text = "tavrel: " + line.error + "\nTry 'tavrel --help' for more information.\n";
        to = err;
        break;
    default:
        return std::nullopt;
    }
    std::fwrite(text.data(), 1, text.size(), to);
    // Output is buffered, so a full disk may not show until the flush; ferror also catches a write
    // that failed before it.
    bool written = std::fflush(to) == 0 && !std::ferror(to);
    // The status is 2 even when the message itself could not be written.
    if (line.kind == CommandKind::usage_error) return 2;
    return written ? 0 : 1;
}
