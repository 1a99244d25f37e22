// The fixture's reset puts every module back as the program starts, whatever a test left
// behind: open handles, searches, cached listings, files registered for the ending
// signals, the settings path and the drives' current directories.
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "dosfs/dosfs_listing.h"
#include "platform/signal_cleanup.h"
#include "test_support.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace {

// The directory is a member, so it is removed when the fixture object goes, after TearDown has led
// the process back out of it.
class StateReset : public ScriptedTest {
  protected:
    TempDir dir;
    int saved_cwd = -1;

    void SetUp() override {
        ScriptedTest::SetUp();
        // An O_PATH descriptor cannot read the directory, but fchdir accepts it, and it still
        // leads back when the working directory has changed.
        saved_cwd = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        dir.write("one.txt", "1");
        dir.write("two.txt", "2");
    }

    void TearDown() override {
        if (saved_cwd >= 0) {
            EXPECT_EQ(fchdir(saved_cwd), 0);
            close(saved_cwd);
        }
        ScriptedTest::TearDown();
    }
};

// One kind of leftover: `leave` makes it and `expect_as_at_start` runs after the reset. Both
// return void because the ASSERT macros need that; a failed ASSERT ends just the lambda, not the
// whole test.
struct Leftover {
    const char* what;
    std::function<void(const TempDir&)> leave;
    std::function<void(const TempDir&)> expect_as_at_start;
};

} // namespace

TEST_F(StateReset, NothingATestLeavesSurvivesTheReset) {
    static constexpr DosHandle first_handle = 5;
    // Declared outside the cases because both lambdas of the search case use the same record: it
    // is filled before the reset and continued after it. Two files match *.TXT, so one match is
    // still due when the reset comes.
    DosFindRecord left_search;
    const Leftover cases[] = {
        {"a handle left open",
         [](const TempDir& d) {
             DosHandle h = dos_no_handle;
             ASSERT_EQ(dos_open(d.file("one.txt"), DosAccess::read, h), DosError::ok);
         },
         [](const TempDir& d) {
             DosHandle h = dos_no_handle;
             ASSERT_EQ(dos_open(d.file("two.txt"), DosAccess::read, h), DosError::ok);
             EXPECT_EQ(h, first_handle);
             EXPECT_FALSE(dos_handle_open(first_handle + 1));
             EXPECT_EQ(dos_close(h), DosError::ok);
         }},
        {"a search not run to its end",
         [&left_search](const TempDir& d) {
             ASSERT_EQ(dos_find_first(d.file("*.TXT"), 0, left_search), DosError::ok);
         },
         [&left_search](const TempDir&) {
             EXPECT_EQ(dos_find_next(left_search), DosError::no_more_files);
         }},
        {"listings read",
         [](const TempDir& d) {
             DosFindRecord record;
             ASSERT_EQ(dos_find_first(d.file("*.*"), 0, record), DosError::ok);
             ASSERT_GT(listing_read_count(), 0u);
         },
         [](const TempDir&) { EXPECT_EQ(listing_read_count(), 0u); }},
        {"files registered for the ending signals",
         [](const TempDir&) {
             int slot = -1;
             // Adds until no slot is free, so the single add in the check can succeed only if the
             // reset freed them.
             while (signal_cleanup_add(AT_FDCWD, "left-behind", slot)) {
             }
         },
         [](const TempDir&) {
             int slot = -1;
             EXPECT_TRUE(signal_cleanup_add(AT_FDCWD, "new", slot));
             signal_cleanup_remove(slot);
         }},
        {"the settings path", [](const TempDir& d) { start_state.settings_path = d.file("velk6.dat"); },
         [](const TempDir&) { EXPECT_EQ(start_state.settings_path, ""); }},
        {"a drive's current directory",
         [this](const TempDir& d) {
             ASSERT_EQ(dos_change_directory(d.path), DosError::ok);
             // Back in the starting directory, the process gives dos_init in the check the right
             // place to map from. Otherwise both paths compared there could agree on the temporary
             // directory.
             ASSERT_EQ(fchdir(saved_cwd), 0);
         },
         [](const TempDir&) {
             // Mapped afresh, the drives start in the working directory.
             std::string after_reset = dos_current_path_display();
             dos_init();
             EXPECT_EQ(after_reset, dos_current_path_display());
         }},
    };
    for (const Leftover& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave(dir);
        reset_program_state();
        c.expect_as_at_start(dir);
        // The checks open handles and add registrations of their own; this second reset keeps them
        // from the next case.
        reset_program_state();
    }
}
