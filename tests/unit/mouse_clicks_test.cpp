// Clicks as the screens take them: every click of a batch the terminal sends in one read
// acts, each once.
#include "app/main_loop.h"
#include "browser/file_list.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/mouse_driver.h"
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
        for (int i = 1; i <= 3; ++i) dir.write("file" + std::to_string(i) + ".txt", "text\n");
        dir.write("long.txt", numbered_lines(100));
        start_afresh();
    }
    // The program as at start, in the directory of the files.
    void start_afresh() {
        ScriptedTest::SetUp();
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

// A button held acts once at its press, and again only while it is held past the delay, as
// a key repeats; then at the pace of the scroll speed (40 ms a delay at 80). Hold times on
// the virtual clock, from the press to the release.
TEST_F(MouseClicks, AHeldButtonRepeatsOnlyPastTheDelay) {
    struct Screen {
        const char* what;
        int row, col;
        bool right;
        std::function<void()> run;
        std::function<int()> steps;
    };
    const Screen viewer_down{"viewer: the down arrow",
                             24,
                             46,
                             false,
                             [this] { view_long_file(); },
                             [] { return std::stoi(top_row().substr(5)) - 1; }};
    const Screen viewer_page_down{"viewer: Page Down",
                                  24,
                                  52,
                                  false,
                                  [this] { view_long_file(); },
                                  [] { return (std::stoi(top_row().substr(5)) - 1) / 24; }};
    const Screen main_right_tag{"main screen: the right button, tags advancing",
                                first_file_row,
                                3,
                                true,
                                [] {
                                    type("qy");
                                    main_loop();
                                },
                                [] {
                                    int tagged = 0;
                                    for (int row = first_file_row; row < first_file_row + 4; ++row)
                                        tagged += char_at(row, 13) == marker_tagged ||
                                                  char_at(row, 13) == marker_tagged_today;
                                    return tagged;
                                }};
    struct Case {
        const Screen& screen;
        uint64_t held_ms;
        int steps;
    } const cases[] = {
        {viewer_down, 100, 1},      {viewer_down, 399, 1},      {viewer_down, 400, 1},
        {viewer_down, 480, 3},      {viewer_down, 1000, 16},    {viewer_page_down, 100, 1},
        {viewer_page_down, 399, 1}, {viewer_page_down, 600, 3}, {main_right_tag, 100, 1},
        {main_right_tag, 300, 1},   {main_right_tag, 480, 3},
    };
    for (const Case& c : cases) {
        start_afresh();
        settings.mouse_scroll_speed = 80;
        settings.auto_tag_advance = 1;
        SCOPED_TRACE(std::string(c.screen.what) + ", held " + std::to_string(c.held_ms) + " ms");
        input_script_mouse(c.screen.col, c.screen.row, 0);
        input_script_mouse(c.screen.col, c.screen.row,
                           c.screen.right ? mouse_bit_right : mouse_bit_left);
        input_script_mouse_hold_ms(c.held_ms);
        input_script_mouse(c.screen.col, c.screen.row, 0);
        int steps = -1;
        then_check([&c, &steps] { steps = c.screen.steps(); });
        if (!c.screen.right) press(key_esc);
        c.screen.run();
        EXPECT_EQ(steps, c.steps);
        EXPECT_TRUE(input_script_done());
    }
}

} // namespace
