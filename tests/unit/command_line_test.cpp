/*
 * Checks command line handling in its two steps: parse_command_line() turns the words into a
 * CommandLine, and answer_command_line() writes help, version or an error to the streams it is
 * given and returns an exit status. For a line that starts the screen it returns no status. The
 * helpers run these steps on plain word lists, without a program name in front, and collect the
 * output in temporary files.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Taken by value so the words are writable, as char* requires. The pointers are good only until
// this returns, so the CommandLine must not refer to the words' storage.
CommandLine parse(std::vector<std::string> words) {
    std::vector<char*> arguments;
    for (std::string& w : words) arguments.push_back(w.data());
    return parse_command_line(arguments);
}

// Rewinding is also what the C library requires between writing a stream and reading it. The int
// keeps a 0xFF byte apart from EOF.
std::string text_of(std::FILE* f) {
    std::string text;
    std::rewind(f);
    for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f)) text += char(ch);
    return text;
}

// The answer to a command line: its status and what went to standard output and error.
struct Answer {
    // Empty when the command line calls for the screen and there is nothing to answer.
    std::optional<int> status;
    std::string out;
    std::string err;
};

Answer answer(std::vector<std::string> words) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The answer is written while this object is built, so both files are complete before they are
    // read back.
    Answer a{answer_command_line(parse(std::move(words)), out, err), {}, {}};
    a.out = text_of(out);
    a.err = text_of(err);
    std::fclose(out);
    std::fclose(err);
    return a;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    Answer version = answer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "tavrel " TAVREL_VERSION "\n");
    EXPECT_EQ(version.err, "");

    // Help wins over an incomplete request: --print alone, with no file, is a usage error.
    Answer help = answer({"--print", "--help"});
    EXPECT_EQ(help.status, 0);
    // A search from the end limited to position 0 matches only if the text starts with the usage
    // line.
    EXPECT_EQ(help.out.rfind("Usage: tavrel [DIRECTORY | FILE]\n", 0), 0u) << help.out;
    for (std::string_view option : {"--print", "-P PRINTER", "-o OUTPUT", "--pages A-B",
                                    "--copies N", "--no-header", "tavrel(1)", "128 + N"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}

TEST(CommandLine, WrongLinesAreUsageErrorsOnStandardErrorWithStatus2) {
    struct Case {
        std::vector<std::string> words;
        std::string message;
    };
    // Only the middle of the message stands here; the program name before it and the hint after it
    // are the same for every case.
    const Case cases[] = {
        {{"--helpme"}, "unknown option '--helpme'"},
        {{"-x", "notes.txt"}, "unknown option '-x'"},
        {{"--print"}, "--print needs a file to print (- for standard input)"},
        {{"--print", "-o"}, "option '-o' needs a value"},
        {{"--print", "--pages", "5-2", "a"}, "invalid page range '5-2' (A-B, from page 1)"},
        {{"--print", "--pages=0-2", "a"}, "invalid page range '0-2' (A-B, from page 1)"},
        {{"--print", "--pages", "x", "a"}, "invalid page range 'x' (A-B, from page 1)"},
        {{"--print", "--copies", "0", "a"}, "invalid number of copies '0'"},
        {{"--print", "--copies", "70000", "a"}, "invalid number of copies '70000'"},
        {{"--print", "--copies", "2x", "a"}, "invalid number of copies '2x'"},
        {{"--print", "-P", "q", "-o", "f", "a"}, "-P and -o exclude each other"},
        {{"-o", "out.txt", "a"}, "printing options need --print"},
        {{"--no-header", "a"}, "printing options need --print"},
        {{"one", "two"}, "only one directory or file to start in"},
        {{"-"}, "standard input can only be printed (--print -)"},
    };
    for (const Case& c : cases) {
        Answer a = answer(c.words);
        EXPECT_EQ(a.status, 2) << c.message;
        EXPECT_EQ(a.out, "") << c.message;
        EXPECT_EQ(a.err, "tavrel: " + c.message + "\nTry 'tavrel --help' for more information.\n");
    }
}

TEST(CommandLine, TheScreenStartsInADirectoryOrOnAFile) {
    struct Case {
        std::vector<std::string> words;
        std::string start_path;
    };
    // With no words the path is empty. After "--" a word is a name even if it starts with a dash.
    const Case cases[] = {
        {{}, ""},
        {{"notes"}, "notes"},
        {{"--", "-notes.txt"}, "-notes.txt"},
    };
    for (const Case& c : cases) {
        CommandLine line = parse(c.words);
        EXPECT_EQ(line.kind, CommandKind::screen) << c.start_path;
        EXPECT_EQ(line.start_path, c.start_path);
        EXPECT_FALSE(answer(c.words).status.has_value());
    }
}

TEST(CommandLine, PrintOptionsAreReadInEitherSpelling) {
    // Covers a value joined to a short option, one after '=', and one in the next word. A lone "-"
    // counts as a file, as does "-b.txt" after "--", and the files keep their order.
    CommandLine line = parse({"--print", "-Pquarterly", "--pages=3-7", "--copies", "2",
                              "--no-header", "a.txt", "-", "--", "-b.txt"});
    ASSERT_EQ(line.kind, CommandKind::print);
    const BatchPrintRequest& p = line.print;
    EXPECT_EQ(p.files, (std::vector<std::string>{"a.txt", "-", "-b.txt"}));
    EXPECT_EQ(p.printer, "quarterly");
    EXPECT_FALSE(p.output.has_value());
    EXPECT_TRUE(p.pages.active);
    EXPECT_EQ(p.pages.start_page, 3u);
    EXPECT_EQ(p.pages.last_page, 7u);
    EXPECT_EQ(p.copies, 2u);
    EXPECT_EQ(p.header, false);

    struct Range {
        std::string text;
        uint32_t start;
        uint32_t last;
    };
    // A single number is both first and last page, an open end becomes UINT32_MAX, and an open
    // start becomes page 1.
    for (const Range& r : {Range{"4", 4, 4}, Range{"4-", 4, UINT32_MAX}, Range{"-9", 1, 9}}) {
        // Here "-9" and "-" are taken as option values despite the dash. As --print comes after
        // the printing options, whether it is missing can be judged only once the whole line is
        // read.
        CommandLine ranged = parse({"--pages", r.text, "-o", "-", "--header", "--print", "x"});
        ASSERT_EQ(ranged.kind, CommandKind::print) << r.text;
        EXPECT_EQ(ranged.print.pages.start_page, r.start) << r.text;
        EXPECT_EQ(ranged.print.pages.last_page, r.last) << r.text;
        EXPECT_EQ(ranged.print.output, "-");
        EXPECT_EQ(ranged.print.header, true);
        EXPECT_EQ(ranged.print.copies, 1u);
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    // Opening this Linux device succeeds but writing to it fails for lack of space. The stream is
    // buffered, so the error may appear only on flushing, which must happen before the status is
    // chosen. Status 1 keeps this apart from the 2 of a usage error.
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(answer_command_line(parse({"--version"}), full, full), 1);
    std::fclose(full);
}
