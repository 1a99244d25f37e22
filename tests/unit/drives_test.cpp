/*
 * Builds a cursor path from each directory name in a table, changes to it, and compares the
 * process's working directory with the expected place. Each round starts again from the same
 * parent, because the previous one ended elsewhere.
 */
#include "browser/drives.h"
#include "browser/file_table.h"
#include "dosfs/dosfs.h"
#include "test_support.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

class Drives : public ScriptedTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ScriptedTest::SetUp();
        dos_init();
    }
    // The working directory belongs to the whole process, so it is moved out of the temporary tree
    // before the next test starts.
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
};

} // namespace

// Only "." and ".." are special: a directory whose second character is a dot is entered.
TEST_F(Drives, TheCursorPathOfADottedNameIsThatDirectory) {
    const std::string top = dir.file("top");
    struct Case {
        const char* name;
        std::string reached;
    };
    const Case cases[] = {
        {"v.2", top + "/v.2"},    {"a.d", top + "/a.d"}, {"1.0", top + "/1.0"},
        {".hid", top + "/.hid"},  {"..", dir.path},      {".", "/"},
    };
    for (const Case& c : cases) {
        // For ".." and "." this creates nothing, since both already exist by then.
        fs::create_directories(top + "/" + c.name);
        ASSERT_EQ(dos_change_directory(top), DosError::ok);
        ASSERT_EQ(dos_change_directory(build_cursor_path(typed_file(c.name))), DosError::ok)
            << c.name;
        EXPECT_EQ(fs::current_path(), fs::canonical(c.reached)) << c.name;
    }
}
