/*
 * Opens the information screen over set values of start_state, the display data and the mouse, and
 * reads the drawn fields while it waits for input. As the screen blocks until a key or click, each
 * test queues its checks first and the closing input after them, then makes the call. The values
 * live in globals that outlast a test, so they are set just before the screen opens and the
 * settings path is cleared afterwards.
 */
#include "core/settings.h"
#include "core/start_state.h"
#include "help/info.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/input.h"

#include <string>

namespace {

class InfoScreen : public ScriptedTest {
  protected:
    // The path and its anchored flag are global and would otherwise reach the next test. They are
    // cleared before the base class takes down the rest.
    void TearDown() override {
        start_state.settings_path.clear();
        start_state.settings_path_anchored = false;
        ScriptedTest::TearDown();
    }
};

// Checks must be queued before this call, since it queues the closing key behind them and then
// runs the screen.
void show_with_key() {
    type("x");
    show_info_screen();
}

} // namespace

TEST_F(InfoScreen, ShowsWhatStartUpFound) {
    VideoMemory before = video.cells;
    start_state.dos_major = 3;
    start_state.dos_minor = 30;
    start_state.settings_path = "C:\\DATA\\velk6.dat";
    then_check([] {
        EXPECT_EQ(row_text(8, 9, 7), "I N F O");
        EXPECT_EQ(row_text(10, 9, 59),
                  "MOUSE:  yes    DOS VERSION: 3.30        VIDEO CARD: UNKNOWN");
        EXPECT_EQ(row_text(11, 61, 5), "Color");
        EXPECT_EQ(row_text(12, 9, 41), "SET VELKDATA=     ( \x19 set up as below: \x19)");
        // Only the directory part of the settings path is shown; the blanks behind it show that
        // the file name was cut off.
        EXPECT_EQ(row_text(13, 9, 20), "C:\\DATA             ");
        EXPECT_EQ(attr_at(10, 9), settings.color_highlight);
        EXPECT_EQ(char_at(7, 7), 0xC9);
        EXPECT_EQ(char_at(18, 73), 0xBC);
    });
    show_with_key();
    EXPECT_EQ(video.cells, before);
}

TEST_F(InfoScreen, VersionsAdaptersAndDisplays) {
    // The major number is right-aligned in two columns and the minor one has two digits, so 5 and
    // 0 give " 5.00", 6 and 8 give " 6.08". The adapter name follows adapter_kind, with UNKNOWN
    // for a value outside the table, while Color or Mono follows the video segment. Names are
    // padded to seven so that leftover letters would show.
    struct Case {
        uint8_t major, minor, adapter;
        uint16_t segment;
        const char *version, *adapter_name, *display;
    } cases[] = {
        {5, 0, 0x88, colour_video_segment, " 5.00", "VGA    ", "Color"},
        {6, 8, 0x87, colour_video_segment, " 6.08", "MCGA   ", "Color"},
        {12, 45, 0x86, colour_video_segment, "12.45", "EGA    ", "Color"},
        {3, 30, 0x85, colour_video_segment, " 3.30", "CGA    ", "Color"},
        {3, 30, 0x81, mono_video_segment, " 3.30", "MDA    ", "Mono "},
        {3, 30, 0x82, mono_video_segment, " 3.30", "HGC    ", "Mono "},
        {3, 30, 0x83, mono_video_segment, " 3.30", "HGCPlus", "Mono "},
        {3, 30, 0x84, mono_video_segment, " 3.30", "InColor", "Mono "},
        {3, 30, 0x42, mono_video_segment, " 3.30", "UNKNOWN", "Mono "},
    };
    for (const Case& c : cases) {
        start_state.dos_major = c.major;
        start_state.dos_minor = c.minor;
        start_state.display.adapter_kind = c.adapter;
        start_state.display.video_segment = c.segment;
        then_check([c] {
            EXPECT_EQ(row_text(10, 36, 5), c.version);
            EXPECT_EQ(row_text(10, 61, 7), c.adapter_name);
            EXPECT_EQ(row_text(11, 61, 5), c.display);
        });
        show_with_key();
    }
}

TEST_F(InfoScreen, WithoutVelkdataTheDirectoryLineIsEmptyAndWithoutAMouseAKeyCloses) {
    start_state.settings_path = "velk6.dat";
    // Drive 2 is C, counting from A as 0, as the path checked next shows.
    anchor_settings_path(2, "\\start\\dir"); // fixed to the start directory, still not shown
    ASSERT_EQ(start_state.settings_path, "C:\\start\\dir\\velk6.dat");
    mouse_state.present = 0;
    then_check([] {
        EXPECT_EQ(row_text(13, 8, 65), std::string(65, ' '));
        EXPECT_EQ(row_text(10, 17, 3), "no ");
    });
    show_with_key();
}

// However long the directory, the window keeps to its rows 7 to 18 and columns 7 to 73:
// the directory fills rows 13 to 17 and is cut with a closing 0xAF when it needs more;
// every cell comes back when the window closes.
TEST_F(InfoScreen, ADirectoryOfAnyLengthStaysInsideTheWindow) {
    // The field holds 5 rows of 64 cells, 320 in all. The lengths sit on both sides of one full
    // row (64, 65) and of the full field (319, 320, 321), and go far beyond it.
    for (std::size_t length : {10u, 64u, 65u, 200u, 319u, 320u, 321u, 330u, 3050u}) {
        SCOPED_TRACE(length);
        // The slash counts towards the length, hence the minus one.
        std::string directory = "/" + std::string(length - 1, 'd');
        start_state.settings_path = directory + "\\velk6.dat";
        // On a patterned background, a cell written outside the window or not restored shows up as
        // a difference; on a blank screen it could pass unseen.
        fill_screen_with_pattern();
        VideoMemory before = video.cells;
        then_check([&] {
            expect_framed_window_over(before, 7, 7, 18, 73);
            EXPECT_EQ(rows_text(13, 9, 64, 5), shown_in_field(directory, 5 * 64));
        });
        show_with_key();
        EXPECT_EQ(video.cells, before);
    }
}

TEST_F(InfoScreen, ALongDirectoryStaysInsideTheWindow) {
    std::string directory(65, 'd');
    start_state.settings_path = directory + "\\velk6.dat";
    then_check([directory] {
        // The 65 letters break after 64, so the last one stands alone on row 14 and the frame at
        // column 73 stays whole.
        EXPECT_EQ(row_text(13, 9, 64), directory.substr(0, 64));
        EXPECT_EQ(row_text(14, 9, 2), "d ");
        EXPECT_EQ(char_at(13, 73), 0xBA);
    });
    click(10, 10);
    show_info_screen();
}
