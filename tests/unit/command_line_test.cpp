#include "app/command_line.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The answer to a command line and what it wrote.
struct Answer {
    std::optional<int> status;
    std::string text;
};

Answer answer(std::vector<std::string> words) {
    std::vector<char*> arguments;
    for (std::string& w : words) arguments.push_back(w.data());
    std::FILE* out = std::tmpfile();
    Answer a{answer_command_line(arguments, out), {}};
    std::rewind(out);
    for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) a.text += char(ch);
    std::fclose(out);
    return a;
}

} // namespace

TEST(CommandLine, HelpAndVersionAnswerAndEveryOtherLineRunsTheProgram) {
    Answer version = answer({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.text, "tavrel " TAVREL_VERSION "\n");

    Answer help = answer({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.text.rfind("Usage: tavrel [--help | --version]\n", 0), 0u) << help.text;
    EXPECT_NE(help.text.find("tavrel(1)"), std::string::npos);

    for (const std::vector<std::string>& line :
         {std::vector<std::string>{}, {"--helpme"}, {"notes.txt"}, {"--help", "--version"}}) {
        Answer other = answer(line);
        EXPECT_FALSE(other.status.has_value()) << line.size();
        EXPECT_EQ(other.text, "");
    }
}

TEST(CommandLine, AnAnswerThatCannotBeWrittenFails) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    std::string word = "--version";
    char* arguments[] = {word.data()};
    EXPECT_EQ(answer_command_line(arguments, full), 1);
    std::fclose(full);
}
