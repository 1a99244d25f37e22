// Inputs the fuzzers once found faults with, replayed on every run.
#include "fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// `name` is also the name of the directory that holds the target's kept inputs, so renaming one
// without the other would silently skip them.
struct Target {
    const char* name;
    int (*entry)(const uint8_t*, std::size_t);
};

constexpr Target targets[] = {
    {"key_decoder", fuzz_key_decoder},
    {"settings_loader", fuzz_settings_loader},
    {"alias_builder", fuzz_alias_builder},
    {"dos_path", fuzz_dos_path},
    {"formatter", fuzz_formatter},
    {"viewer", fuzz_viewer},
    {"utf8", fuzz_utf8},
    {"page_renderer", fuzz_page_renderer},
};

} // namespace

TEST(FuzzRegressions, KeptInputsPass) {
    std::filesystem::path root = std::filesystem::path(TAVREL_FUZZ_REGRESSIONS);
    for (const Target& t : targets) {
        std::filesystem::path dir = root / t.name;
        // A target without kept inputs has no directory, and that is not a failure.
        if (!std::filesystem::exists(dir)) continue;
        for (const auto& file : std::filesystem::directory_iterator(dir)) {
            // Binary mode, so that the target gets the stored bytes unchanged on any platform.
            std::ifstream in(file.path(), std::ios::binary);
            std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                       std::istreambuf_iterator<char>());
            SCOPED_TRACE(file.path().string());
            EXPECT_EQ(t.entry(bytes.data(), bytes.size()), 0);
        }
    }
}

TEST(FuzzRegressions, TargetsTakeEmptyAndSmallInputs) {
    const std::vector<std::vector<uint8_t>> inputs = {
        {}, {0}, {0x1B}, {'a', '/', 'A'}, {0x1B, '[', '<', '0', ';'}};
    // The first input is an empty vector, whose `data()` may be null, so each target must cope
    // with a null pointer and size 0. The last one is an escape sequence broken off in the middle.
    for (const Target& t : targets)
        for (const auto& input : inputs)
            EXPECT_EQ(t.entry(input.data(), input.size()), 0) << t.name;
}

// Two fuzzer processes at once each keep to their own files: neither sees the other's
// settings file and reports a false fault.
TEST(FuzzTargets, ProcessesSideBySideShareNoFiles) {
    std::vector<pid_t> children;
    // Both children are started before either is waited for, so they overlap. Their different fill
    // bytes make a file read from the wrong process differ from the one written.
    for (uint8_t fill : {uint8_t(0x11), uint8_t(0x22)}) {
        pid_t child = fork();
        if (child == 0) {
            std::vector<uint8_t> data(362, fill);
            for (int i = 0; i < 3000; ++i) fuzz_settings_loader(data.data(), data.size());
            std::error_code ignored; // _exit runs no destructors: the directory goes here
            std::filesystem::remove_all(std::filesystem::path(fuzz_temp_path("x")).parent_path(),
                                        ignored);
            // Leaves at once, so the child does not go on to run the remaining tests and report
            // results of its own.
            _exit(0);
        }
        children.push_back(child);
    }
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // The target's return value is not looked at in the child, so a fault shows only as an end
        // by signal or a nonzero exit code.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}
