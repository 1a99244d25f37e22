/*
 * Checks the title screen, the window shown when the settings cannot be saved, and the text
 * printed for the shell about the same failure. Both screens wait for input inside the call, so a
 * test queues its checks and keys first and the checks run while the screen is up. The error
 * window and the printed text take the path and the cause from start_state, which a test fills
 * either by a save that really fails or by hand. Several tests have no EXPECT and rely on the
 * fixture's check that the script was used up.
 */
#include "app/settings_error.h"
#include "app/title.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

class TitleScreen : public ScriptedTest {};

int count_of(uint8_t ch) {
    int n = 0;
    for (const Cell& c : video.cells) n += c.ch == ch;
    return n;
}

// These keys wait in the buffer before the program asks for any, unlike those of type(). The cast
// keeps bytes from 0x80 up from turning negative.
void type_ahead(std::string_view keys) {
    for (char c : keys) input_script_typeahead(make_key(0, uint8_t(c)));
}

} // namespace

TEST_F(TitleScreen, ModeOneDrawsTheTitleAndWaitsForAKey) {
    settings.title_screen_mode = 1;
    // Queued ahead of the key, this runs while the title waits, with the finished screen in video
    // memory.
    then_check([] {
        EXPECT_EQ(char_at(0, 0), 0xB1) << "the shaded backdrop";
        EXPECT_EQ(attr_at(0, 0), settings.color_normal);
        EXPECT_EQ(char_at(24, 79), 0xB1);
        EXPECT_EQ(char_at(2, 3), 0xC9) << "the logo box";
        EXPECT_EQ(char_at(19, 50), 0xBC);
        EXPECT_EQ(attr_at(10, 20), settings.color_highlight);
        EXPECT_EQ(char_at(3, 4), 0xDB) << "the logo starts inside the box";
        EXPECT_GT(count_of(0xDB), 150);
        EXPECT_GT(count_of(0xC4), 20);
        // The box spans rows 2 to 19 and columns 3 to 50, so the logo has rows 3 to 18 and columns
        // 4 to 49, which is 46 cells a row.
        for (int row = 3; row <= 18; ++row) {
            EXPECT_NE(char_at(row, 3), 0xDB);
            EXPECT_EQ(char_at(row, 50), 0xBA) << "the logo keeps inside the frame";
            EXPECT_EQ(char_at(row, 2), 0xB1) << "blanks of the logo leave the backdrop";
        }
        EXPECT_EQ(row_text(9, 4, 46), std::string(46, ' ')) << "the empty rows between the words";
        EXPECT_EQ(char_at(0, 57), 0xC9) << "the version box";
        EXPECT_EQ(char_at(5, 79), 0xBC);
        EXPECT_EQ(row_text(1, 59, 6), "V6.4v ");
        // Between the frame columns 57 and 79 lie 21 cells.
        EXPECT_EQ(row_text(2, 58, 21), std::string(21, ' '));
        EXPECT_EQ(row_text(22, 55, 13), " Press a key ");
        EXPECT_EQ(attr_at(22, 55), settings.color_cursor);
        EXPECT_EQ(char_at(22, 54), 0xB1);
    });
    type("x");
    show_title_screen();
    // The drawing state is global, so whatever the title leaves set would change what is drawn
    // next.
    EXPECT_FALSE(transparent_spaces);
    EXPECT_EQ(current_attr, 0x30);
}

TEST_F(TitleScreen, OtherModesDoNotWait) {
    for (uint8_t mode : {2, 7, 255}) {
        settings.title_screen_mode = mode;
        show_title_screen(); // a wait here would find no input in the script
        EXPECT_EQ(row_text(22, 55, 13), " Press a key ");
    }
}

TEST_F(TitleScreen, AMonochromeDisplayHasNoBackdrop) {
    // Set after the fixture's reset, which would undo it. Mode 2 does not wait, so no key is
    // needed.
    start_state.display.video_segment = mono_video_segment;
    settings.title_screen_mode = 2;
    show_title_screen();
    EXPECT_EQ(count_of(0xB1), 0);
    EXPECT_EQ(char_at(3, 4), 0xDB);
}

TEST_F(TitleScreen, AButtonPressedBeforeTheTitleEndsTheWait) {
    settings.title_screen_mode = 1;
    // Both steps stand in the script before the title is drawn, and no key follows, so the button
    // alone has to end the wait.
    input_script_mouse(40, 12, mouse_bit_left);
    input_script_mouse(40, 12, 0);
    show_title_screen();
}

TEST_F(TitleScreen, KeysTypedBeforeTheTitleAreDropped) {
    settings.title_screen_mode = 1;
    // If one of these letters ended the wait, the x would stay unread and TearDown would fail the
    // test.
    type_ahead("abc");
    type("x");
    show_title_screen();
}

TEST_F(TitleScreen, AClickEndsTheWait) {
    settings.title_screen_mode = 1;
    then_check([] { EXPECT_EQ(row_text(1, 59, 6), "V6.4v "); });
    click(12, 40);
    show_title_screen();
}

TEST_F(TitleScreen, WithoutAMouseAKeyEndsTheWait) {
    settings.title_screen_mode = 1;
    // This has to follow SetUp, which resets and shows the mouse.
    mouse_state.present = 0;
    type("\r");
    show_title_screen();
}

namespace {

class SettingsErrorWindow : public ScriptedTest {
  protected:
    void TearDown() override {
        // A TempDir local to the test is already gone here, so the path may name a directory that
        // no longer exists.
        start_state.settings_path.clear();
        ScriptedTest::TearDown();
    }
};

} // namespace

// The path and the cause: a file stands where the directory would be made.
TEST_F(SettingsErrorWindow, NamesThePathAndTheCauseAndWaitsForAKey) {
    TempDir dir;
    dir.write("file", "");
    VideoMemory before = video.cells;
    // "file" is a regular file, so no directory can be made below it and the system answers "Not a
    // directory". The backslash parts the directory from the file name, and the window shows it as
    // a slash.
    start_state.settings_path = dir.file("file") + "/cfg\\velk6.dat";
    // The save has to come before the window, because it leaves the cause in start_state for the
    // window to show.
    EXPECT_FALSE(save_settings());
    type_ahead("typed ahead");
    input_script_mouse_hold(1); // the check below comes after the emptying of the keyboard buffer
    std::string shown = dir.file("file") + "/cfg/velk6.dat"; // with this system's separator
    then_check([&shown] {
        EXPECT_EQ(row_text(8, 9, 54), "Your SET VELKDATA=  statement is not set up correctly!");
        EXPECT_EQ(row_text(9, 9, 58), "Please read the manual (man tavrel) for easy instructions.");
        EXPECT_EQ(row_text(10, 9, 38), "Else your disk may be write-protected!");
        EXPECT_EQ(row_text(11, 9, 64), std::string(64, ' '));
        EXPECT_EQ(row_text(12, 9, 41), "Tavrel could not find the following path.");
        EXPECT_EQ(rows_text(13, 9, 64, 3), shown_in_field(shown, 3 * 64));
        EXPECT_EQ(row_text(16, 9, 15), "Not a directory");
        EXPECT_EQ(row_text(17, 9, 12), "Press a key.");
        EXPECT_EQ(attr_at(8, 9), settings.color_normal);
        EXPECT_EQ(attr_at(7, 7), settings.color_highlight);
        EXPECT_EQ(char_at(18, 73), 0xBC);
    });
    type("k");
    show_settings_save_error();
    EXPECT_EQ(video.cells, before);
}

TEST_F(SettingsErrorWindow, ALongPathGoesOnOverTheNextRow) {
    start_state.settings_path = std::string(65, 'p') + "\\velk6.dat";
    input_script_mouse_hold(1); // the check below comes after the emptying of the keyboard buffer
    then_check([] {
        // The first 64 letters fill columns 9 to 72, right up to the frame in column 73. The 65th
        // starts the next row, ahead of the file name.
        EXPECT_EQ(row_text(13, 9, 64), std::string(64, 'p'));
        EXPECT_EQ(char_at(13, 73), 0xBA);
        EXPECT_EQ(row_text(14, 9, 11), "p/velk6.dat");
    });
    input_script_mouse(12, 12, mouse_bit_left); // the program ends while it is held
    show_settings_save_error();
}

// However long the path, the window keeps to its rows 7 to 18 and columns 7 to 73: the
// path fills the three rows below the cause and is cut with a closing 0xAF when it needs
// more; every cell comes back when the window closes.
TEST_F(SettingsErrorWindow, APathOfAnyLengthStaysInsideTheWindow) {
    // The lengths lie around the row ends: 64 fills one row, 128 two and 192 all three, while 193
    // is the first to be cut.
    for (std::size_t length : {20u, 64u, 65u, 128u, 190u, 192u, 193u, 256u, 330u, 3050u}) {
        SCOPED_TRACE(length);
        // One slash, length - 11 letters and the ten bytes of "/velk6.dat" add up to `length`, so
        // a length must be at least 11. The stored path is the same text with a backslash before
        // the file name.
        std::string shown = "/" + std::string(length - 11, 'p') + "/velk6.dat";
        start_state.settings_path = shown.substr(0, length - 10) + "\\velk6.dat";
        // Filled again in each round, so that a cell the window did not give back cannot pass for
        // the blank screen.
        fill_screen_with_pattern();
        VideoMemory before = video.cells;
        then_check([&] {
            expect_framed_window_over(before, 7, 7, 18, 73);
            EXPECT_EQ(row_text(17, 9, 64), shown_in_field("Press a key.", 64));
            EXPECT_EQ(rows_text(13, 9, 64, 3), shown_in_field(shown, 3 * 64));
        });
        type("k");
        show_settings_save_error();
        EXPECT_EQ(video.cells, before);
    }
}

// The line above the path says what stopped the save, as the save found it.
TEST_F(SettingsErrorWindow, NamesTheCauseTheSaveMet) {
    TempDir dir;
    struct Case {
        const char* what;
        std::function<bool()> save; // true when the save failed as the case means
        std::string line;
    } cases[] = {
        {"a directory that cannot be made",
         [&dir] {
             dir.write("file", "");
             start_state.settings_path = dir.file("file") + "/none\\velk6.dat";
             bool failed = !save_settings();
             // Removed so that the count of files at the end of the test finds just what the saves
             // left.
             std::filesystem::remove(dir.file("file"));
             return failed;
         },
         "Tavrel could not find the following path."},
        {"directory and file that take no writes",
         [&dir] {
             start_state.settings_path = dir.file("velk6.dat");
             dir.write("velk6.dat", "old");
             // With the directory closed no new file can be made in it, and with the file closed
             // the old one cannot be written in place. If either ban cannot be set, the chain
             // gives false and the case fails instead of passing untested.
             bool failed = forbid_new_entries(dir.path, true) &&
                           forbid_changes(dir.file("velk6.dat"), true) && !save_settings();
             // Both bans are lifted whatever the save did, or the directory could not be removed
             // afterwards.
             forbid_changes(dir.file("velk6.dat"), false);
             forbid_new_entries(dir.path, false);
             return failed;
         },
         "Tavrel may not write to the following path."},
        {"no room",
         [&dir] {
             start_state.settings_path = dir.file("full.dat");
             // The size limit and the ignored signal hold for a whole process, so a child takes
             // them and the other tests keep writing files.
             pid_t child = fork();
             if (child == 0) {
                 // By default this signal ends the process; ignored, it lets the write return an
                 // error that save_settings can report.
                 signal(SIGXFSZ, SIG_IGN);
                 rlimit limit{0, 0};
                 setrlimit(RLIMIT_FSIZE, &limit);
                 // _exit runs no destructors and no exit handlers, so the child does not remove
                 // the directory that the parent still uses.
                 _exit(!save_settings() &&
                               start_state.settings_save_result == ReplaceResult::disk_full
                           ? 0
                           : 1);
             }
             // If fork or waitpid fails, the status stays 1, which WIFEXITED does not take for a
             // normal exit, and the case fails.
             int status = 1;
             waitpid(child, &status, 0);
             // The child set the result in its own copy of the memory, so the parent repeats it
             // for the window.
             start_state.settings_save_result = ReplaceResult::disk_full;
             return WIFEXITED(status) && WEXITSTATUS(status) == 0 && dir.read("full.dat").empty();
         },
         "The disk of the following path is full."},
    };
    for (const Case& c : cases) {
        // Each save runs right before its window, since the next one overwrites the result. A
        // setup that failed stops the test here.
        ASSERT_TRUE(c.save()) << c.what;
        then_check([&c] { EXPECT_EQ(row_text(12, 9, int(c.line.size())), c.line) << c.what; });
        type("k");
        show_settings_save_error();
    }
    std::string left;
    // The second case put velk6.dat there itself; full.dat must not remain even as an empty file.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        left += entry.path().filename().string() + " ";
    EXPECT_EQ(left, "velk6.dat ") << "no temporary file stays";
}

// After the exit the shell shows the same message, the path as the window shows it, and
// the system's text for the error when one was kept.
TEST_F(SettingsErrorWindow, TheMessageIsPrintedForTheShell) {
    // A case without an error keeps the defaults, and then no line may follow the path.
    struct Case {
        const char* path;
        const char* shown;
        int error = 0;
        const char* error_text = "";
    } const cases[] = {
        {"/no/such/dir\\velk6.dat", "/no/such/dir/velk6.dat", ENOENT,
         "No such file or directory\n"},
        {"cfg\\velk6.mon", "cfg/velk6.mon"},
        {"C:\\CFG\\velk6.dat", "C:\\CFG\\velk6.dat", ENOTDIR, "Not a directory\n"},
        // No escape reaches the terminal: control characters (C0, DEL, C1) and bytes that
        // are not UTF-8 show as '?'; other characters as they are.
        {"/caf\xC3\xA9/\x1B]2;title\x07\x1B[2J\x7F\xC2\x9B\xFF\xC3\\velk6.dat",
         "/caf\xC3\xA9/?]2;title??[2J???\x3F/velk6.dat"},
    };
    start_state.settings_save_result = ReplaceResult::no_directory;
    for (const Case& c : cases) {
        start_state.settings_path = c.path;
        start_state.settings_save_error = c.error;
        std::FILE* out = std::tmpfile();
        ASSERT_NE(out, nullptr);
        print_settings_save_error(out);
        // A stream open for both needs a reposition between writing and reading; this also goes
        // back to the first byte.
        std::rewind(out);
        std::string text;
        // The int keeps EOF apart from a byte of 0xFF.
        for (int ch = std::fgetc(out); ch != EOF; ch = std::fgetc(out)) text += char(ch);
        std::fclose(out);
        EXPECT_EQ(text, std::string("Your SET VELKDATA=  statement is not set up correctly!\n"
                                    "Please read the manual (man tavrel) for easy instructions.\n"
                                    "Else your disk may be write-protected!\n"
                                    "\n"
                                    "Tavrel could not find the following path.\n") +
                            c.shown + "\n" + c.error_text);
    }
}
