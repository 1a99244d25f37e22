// Clicks as the screens take them: every click of a batch the terminal sends in one read
// acts, each once.
#include "app/main_loop.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "scripted_input.h"
#include "setup/defaults.h"
#include "test_support.h"
#include "ui/screen.h"
#include "viewer/viewer.h"

#include <filesystem>
#include <functional>
#include <string>

namespace {

// Rows of the main screen's list: 5 ROOT, 6 .., then the files.
constexpr int first_file_row = 7;

std::string numbered_lines(int count) {
    std::string s;
    for (int i = 1; i <= count; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

// The text of row 0 up to its first blank.
std::string top_row() {
    std::string s = row_text(0);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

// A press and its release of the left button on a cell, as a terminal reports them.
std::string sgr_click(int row, int col) {
    std::string at = std::to_string(col + 1) + ";" + std::to_string(row + 1);
    return "\x1B[<0;" + at + "M\x1B[<0;" + at + "m";
}

class MouseClicks : public ScriptedTest {
  protected:
    TempDir dir;
    ListModel list;
    void SetUp() override {
        ScriptedTest::SetUp();
        for (int i = 1; i <= 3; ++i) dir.write("file" + std::to_string(i) + ".txt", "text\n");
        dir.write("long.txt", numbered_lines(100));
        dos_init();
        start_state.start_drive = dos_current_drive();
        ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
        settings.sort_key_length = 12;
        settings.mouse_scroll_speed = 100;
    }
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    void view_long_file() {
        list_one_entry(list, "long.txt");
        view_file(cursor_file(list));
    }
};

// Several clicks in one read of the terminal: each acts where it was made, none is lost
// to the wait for the release of the one before.
TEST_F(MouseClicks, EveryClickOfOneReadActs) {
    struct Case {
        const char* what;
        std::string read;
        std::function<void()> check;
        std::function<void()> run; // the screen, scripted to leave after the check
    } const cases[] = {
        {"main screen: a file, then View", sgr_click(first_file_row + 1, 3) + sgr_click(3, 18),
         [] {
             EXPECT_EQ(row_text(6, 17, 11), "[V]iew file") << "the View menu is open";
             EXPECT_NE(attr_at(first_file_row + 1, 3), attr_at(first_file_row + 2, 3))
                 << "the cursor on the file clicked";
         },
         [] {
             press(key_esc);
             type("qy");
             main_loop();
         }},
        {"defaults screen: P twice", sgr_click(9, 54) + sgr_click(9, 54),
         [] { EXPECT_EQ(settings.print_mode, 2); },
         [] {
             press(key_esc);
             (void)default_settings_screen();
         }},
        {"viewer: the down arrow three times",
         sgr_click(24, 46) + sgr_click(24, 46) + sgr_click(24, 46),
         [] { EXPECT_EQ(top_row(), "line 4"); },
         [this] {
             press(key_esc);
             view_long_file();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.print_mode = 0;
        input_script_read(c.read);
        then_check(c.check);
        c.run();
        EXPECT_TRUE(input_script_done());
    }
}

} // namespace
