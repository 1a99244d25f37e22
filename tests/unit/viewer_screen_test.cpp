// The viewer as the user meets it: the View menu, the screen, the keys, the status-line
// buttons, the files that fit on one screen, and the files it cannot show.
#include "core/settings.h"
#include "core/utf8.h"
#include "dosfs/dosfs.h"
#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"
#include "viewer/viewer.h"
#include "viewer/viewer_buffer.h"

#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// With the final line feed the viewer counts one more, empty line: 100 numbered lines are then
// 101, which moves the page that End shows by one.
std::string numbered_lines(int count, bool final_line_feed) {
    std::string s;
    for (int i = 1; i <= count; ++i) {
        s += "line " + std::to_string(i);
        if (i < count || final_line_feed) s += "\n";
    }
    return s;
}

// Fills up to the 80 columns of a row, so a comparison also requires the rest of the row to be
// blank.
std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

// The text of row 0 up to its first blank: the line the viewer shows on top.
std::string top_row() {
    std::string s = row_text(0);
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

Key letter(char c) {
    return make_key(scan_code_of_char(uint8_t(c)), uint8_t(c));
}

class Viewer : public ScriptedTest {
  protected:
    ListModel list;
    TempDir dir;
    void SetUp() override {
        ScriptedTest::SetUp();
        dos_init();
        ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
        settings.mouse_scroll_speed = 100;
    }
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    // The file list's cell under the cursor names the file, as on the main screen.
    void put_list_cell(const std::string& name) {
        current_attr = settings.color_normal;
        for (int col = 0; col < 80; ++col)
            video_cell(5, col) = Cell{uint8_t(col > 13 ? '.' : ' '), 0x07};
        put_string_at(5, 1, name);
        list_one_entry(list, name);
    }
    void view(const std::string& content, const std::string& name = "view.txt") {
        dir.write(name, content);
        put_list_cell(name);
        view_file(cursor_file(list));
    }
};

} // namespace

TEST_F(Viewer, StatusLineShowsTheButtonsAndTheFileNameAndLeavingRestoresEverything) {
    dir.write("view.txt", numbered_lines(100, true));
    put_list_cell("view.txt");
    VideoMemory before = video.cells;
    then_check([] {
        EXPECT_EQ(row_text(24),
                  padded(" view.txt     CP437[~Esc~~]  [~Page\xF9Up~] [\x18] [\x19] [~Page\xF9"
                         "Dn~]    [~Home~] [~End~]"));
        EXPECT_EQ(attr_at(24, 0), settings.color_mark);
        EXPECT_EQ(attr_at(24, 1), settings.color_mark) << "the name";
        EXPECT_EQ(attr_at(24, 14), settings.color_highlight) << "how the file is read";
        EXPECT_EQ(attr_at(24, 19), settings.color_highlight) << "the labels";
        EXPECT_EQ(attr_at(24, 27), settings.color_mark)
            << "spaces between labels keep the bar colour";
        EXPECT_EQ(attr_at(24, 79), settings.color_highlight);
        EXPECT_EQ(row_text(0), padded("line 1"));
        EXPECT_EQ(row_text(23), padded("line 24"));
        EXPECT_EQ(attr_at(0, 0), settings.color_normal);
        EXPECT_EQ(mouse_state.y_min, 192);
        EXPECT_EQ(mouse_state.y_max, 192);
        EXPECT_EQ(mouse_state.x_min, 8);
        EXPECT_EQ(mouse_state.x_max, 616);
        int pointer_row = 0, pointer_col = 0;
        EXPECT_FALSE(mouse_pointer_shown(pointer_row, pointer_col))
            << "the program puts no pointer anywhere";
    });
    // The first free handle, which the viewer takes for the file.
    DosHandle first_free = dos_no_handle;
    ASSERT_EQ(dos_open("view.txt", DosAccess::read, first_free), DosError::ok);
    ASSERT_EQ(dos_close(first_free), DosError::ok);
    press(key_esc);
    view_file(cursor_file(list));
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(text_cursor.row, 5);
    EXPECT_EQ(text_cursor.col, 1);
    EXPECT_EQ(mouse_state.y_min, 24) << "the main screen's pointer area";
    EXPECT_EQ(mouse_state.x_max, 624);
    int pointer_row = 0, pointer_col = 0;
    EXPECT_FALSE(mouse_pointer_shown(pointer_row, pointer_col))
        << "the program puts no pointer anywhere";
    EXPECT_EQ(saved_window_count(), 0);
    EXPECT_FALSE(dos_handle_open(first_free)) << "the viewer closed the file";
}

TEST_F(Viewer, AnEmptyFileShowsItsNoticeWithTheErrorToneForTwoSeconds) {
    DosTime start = clock_time();
    put_list_cell("empty.txt");
    VideoMemory before = video.cells;
    dir.write("empty.txt", "");
    view_file(cursor_file(list));
    DosTime end = clock_time();
    EXPECT_EQ(tones_sounded.error, 1u);
    int waited = (end.second - start.second) * 100 + end.hundredths - start.hundredths;
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 260);
    EXPECT_EQ(video.cells, before);
}

TEST_F(Viewer, FilesItCannotOpenOrReadReturnAtOnceWithoutHanging) {
    ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    dir.write("locked.txt", "secret\n");
    chmod(dir.file("locked.txt").c_str(), 0);
    struct Case {
        const char* name;
        unsigned error_tones;
    } cases[] = {
        {"missing.txt", 0},
        {"sub", 0},
        {"pipe", 1}, // a FIFO has no length: it shows as empty and is never read
    };
    for (const Case& c : cases) {
        tones_sounded = ToneCounts{};
        put_list_cell(c.name);
        VideoMemory before = video.cells;
        view_file(cursor_file(list));
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.name;
        EXPECT_EQ(video.cells, before) << c.name;
        EXPECT_EQ(saved_window_count(), 0) << c.name;
    }
    if (geteuid() != 0) {
        put_list_cell("locked.txt");
        view_file(cursor_file(list));
        EXPECT_EQ(saved_window_count(), 0);
    }
}

TEST_F(Viewer, DevicesShowAsEmpty) {
    ASSERT_EQ(dos_change_directory("/dev"), DosError::ok);
    for (const char* device : {"null", "zero", "urandom"}) {
        tones_sounded = ToneCounts{};
        put_list_cell(device);
        view_file(cursor_file(list));
        EXPECT_EQ(tones_sounded.error, 1u) << device;
    }
}

// A file that reports size 0 but has content is read to its end; one that is truly empty
// still shows the notice.
TEST_F(Viewer, FilesThatReportNoSizeButHaveContentAreShown) {
    ASSERT_EQ(dos_change_directory("/proc"), DosError::ok);
    then_check([] {
        EXPECT_EQ(row_text(0, 0, 9), "MemTotal:");
        EXPECT_EQ(tones_sounded.error, 0u);
    });
    press(key_esc);
    put_list_cell("meminfo");
    view_file(cursor_file(list));
    ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
    tones_sounded = ToneCounts{};
    dir.write("empty.txt", "");
    put_list_cell("empty.txt");
    view_file(cursor_file(list));
    EXPECT_EQ(tones_sounded.error, 1u);
}

TEST_F(Viewer, AFileOfTwentyThreeLineFeedsFitsAndOnlyVF1F2AndEscAct) {
    std::string content = numbered_lines(23, true) + "\xC9";
    auto shown = std::make_shared<VideoMemory>();
    then_check([shown] {
        *shown = video.cells;
        EXPECT_EQ(row_text(23), padded("\xC9"));
    });
    for (Key k : {key_pgdn, key_down, key_end, key_up, key_pgup, key_home, letter('x')}) press(k);
    for (int col : {30, 42, 46, 50, 65, 75, 5}) click(24, col);
    then_check([shown] { EXPECT_TRUE(video.cells == *shown) << "nothing moved"; });
    press(letter('v'));
    then_check([] {
        EXPECT_EQ(row_text(0), padded("line 1\x11"));
        EXPECT_EQ(row_text(22), padded("line 23\x11"));
    });
    press(key_f(2));
    then_check([] { EXPECT_EQ(row_text(23), padded("+")); });
    press(key_f(1));
    then_check([] { EXPECT_EQ(row_text(23), padded("\xC9")); });
    press(key_esc);
    view(content);
}

TEST_F(Viewer, AFileOfTwentyFourLineFeedsDoesNotFit) {
    press(key_pgdn);
    then_check([] {
        EXPECT_EQ(top_row(), "line 2") << "the page after the 24th line feed is empty: End follows";
        EXPECT_EQ(row_text(22), padded("line 24"));
        EXPECT_EQ(row_text(23), padded(""));
    });
    press(key_esc);
    view(numbered_lines(24, true));
}

// Page Down that leaves 12 lines or fewer of the end on the screen goes on to End.
TEST_F(Viewer, PageDownNearTheEndGoesOnToEndOnlyWithTwelveLinesOrFewer) {
    struct Case {
        int lines;
        const char* top;
    } cases[] = {{37, "line 14"}, {38, "line 25"}, {40, "line 25"}, {36, "line 13"}};
    for (const Case& c : cases) {
        press(key_pgdn);
        then_check([c] { EXPECT_EQ(top_row(), c.top) << c.lines; });
        press(key_esc);
        view(numbered_lines(c.lines, false));
    }
}

TEST_F(Viewer, KeysMoveThroughTheFile) {
    struct Step {
        Key key;
        const char* top;
    } steps[] = {
        {key_down, "line 2"},
        {key_up, "line 1"},
        {key_up, "line 1"},
        {key_pgdn, "line 25"},
        {key_pgdn, "line 49"},
        {key_pgup, "line 25"},
        {key_end, "line 78"},
        {key_down, "line 78"},
        {key_pgdn, "line 78"},
        {key_up, "line 77"},
        {key_home, "line 1"},
        {letter('x'), "line 1"},
        {make_key(scan_end, '1'), "line 78"}, // the keypad's End with Num Lock: by its scan code
    };
    // Each key gets its own check right behind it in the script, so a wrong page is reported at
    // the key that caused it.
    for (const Step& s : steps) {
        press(s.key);
        then_check([s] { EXPECT_EQ(top_row(), s.top); });
    }
    then_check([] {
        EXPECT_EQ(row_text(22), padded("line 100"));
        EXPECT_EQ(row_text(23), padded(""));
    });
    press(key_esc);
    view(numbered_lines(100, true));
}

TEST_F(Viewer, LineEndMarksAndTranslationRedrawTheSamePage) {
    std::string content = numbered_lines(60, true);
    content.insert(content.find("line 6\n") + 6, "\xCD");
    for (int i = 0; i < 5; ++i) press(key_down);
    press(letter('V'));
    then_check([] {
        EXPECT_EQ(row_text(0), padded("line 6\xCD\x11")) << "the top line stays";
        EXPECT_EQ(row_text(1), padded("line 7\x11"));
    });
    press(key_f(2));
    then_check([] { EXPECT_EQ(row_text(0), padded("line 6-\x11")); });
    press(letter('v'));
    press(key_f(1));
    then_check([] { EXPECT_EQ(row_text(0), padded("line 6\xCD")); });
    press(key_esc);
    view(content);
}

// Brackets belong to their button: column 59 closes Page Down and still pages, and 64 and 71
// enclose Home. Column 10 beside the name and column 44 between two buttons do nothing.
TEST_F(Viewer, StatusLineButtonsMoveAndLeave) {
    struct Step {
        int col;
        const char* top;
    } steps[] = {
        {50, "line 25"}, {59, "line 49"}, {46, "line 50"}, {42, "line 49"}, {30, "line 25"},
        {39, "line 1"},  {43, "line 1"},  {75, "line 78"}, {46, "line 78"}, {55, "line 78"},
        {79, "line 78"}, {64, "line 1"},  {71, "line 1"},  {10, "line 1"},  {44, "line 1"},
    };
    for (const Step& s : steps) {
        click(24, s.col);
        then_check([s] { EXPECT_EQ(top_row(), s.top) << "after a click at column " << s.col; });
    }
    // A left click on the Esc label closes the first view. In the second a right click does so,
    // even though column 5 lies on the file name and not on a button.
    click(24, 20);
    view(numbered_lines(100, true));
    click(24, 5, true);
    view(numbered_lines(100, true));
}

// Held past the repeat delay, the button goes on at the scroll speed's pace (40 ms at 80):
// at the press, at 400 ms and at 440 ms.
TEST_F(Viewer, HoldingTheLineDownButtonRepeats) {
    settings.mouse_scroll_speed = 80;
    input_script_mouse(46, 24, 0);
    input_script_mouse(46, 24, 1);
    input_script_mouse_hold_ms(hold_repeat_delay_ms + 80);
    input_script_mouse(46, 24, 0);
    then_check([] { EXPECT_EQ(top_row(), "line 4"); });
    press(key_esc);
    view(numbered_lines(100, true));
}

namespace {

// The file's lines as a list, the last one being the empty line after a final line feed.
struct Lines {
    std::vector<std::string> text;
    int count() const { return int(text.size()); }
};

// Drops each CR and adds what follows the last line feed as a line of its own, even when it is
// empty. "a\n" therefore gives two lines, which is how the viewer counts them.
Lines split_lines(const std::string& s) {
    Lines l;
    std::string line;
    for (char c : s) {
        if (c == '\n') {
            l.text.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    l.text.push_back(line);
    return l;
}

// Where a key leaves the top line (1-based), by the lines alone.
int model_move(const Lines& l, int top, Key key) {
    int last = l.count();
    // The last line is on the screen when at most 23 lines follow the top one; Down and Page Down
    // then stay where they are.
    bool end_shown = last - top <= 23;
    switch (key_scan(key)) {
    case scan_down:
        top = end_shown ? top : top + 1;
        break;
    case scan_up:
        top = std::max(top - 1, 1);
        break;
    case scan_pgdn:
        // A page down stops at the last line. The rule below then turns a page with too little on
        // it into End.
        top = end_shown ? top : std::min(top + 24, last);
        break;
    case scan_pgup:
        top = std::max(top - 24, 1);
        break;
    case scan_home:
        top = 1;
        break;
    case scan_end:
        top = last - 23;
        break;
    default:
        break;
    }
    // With 12 lines or fewer after the top, the page becomes the one End shows. Of 40 lines, top
    // 25 leaves 15 and stays; of 36 it leaves 11 and becomes 13. This needs at least 24 lines, or
    // the top would fall below 1, and the caller makes no fewer than 25.
    if (last - top <= 12) top = last - 23;
    return top;
}

// Rows past the last line must be blank, so remains of an earlier page are caught as well.
void expect_page(const Lines& l, int top, bool marks) {
    for (int row = 0; row < 24; ++row) {
        int line = top + row;
        std::string expected;
        if (line <= l.count()) {
            expected = l.text[std::size_t(line - 1)];
            // The mark is added before the cut to 80 columns, so a line of 80 characters or more
            // shows none. The last line has no line feed and gets no mark.
            if (marks && line < l.count()) expected += '\x11';
            if (expected.size() > 80) expected.resize(80);
        }
        ASSERT_EQ(row_text(row), padded(expected)) << "row " << row << ", top line " << top;
    }
}

} // namespace

// Random keys on text files of every shape; the page must always be the one the lines
// alone give: paging, lines, Home, End and the End rule, with lines longer than the screen
// and pages longer than the window.
TEST_F(Viewer, RandomKeysShowThePagesTheLinesGive) {
    std::mt19937 rng(1992);
    const Key keys[] = {key_down, key_up,  key_pgdn,    key_pgup,
                        key_home, key_end, letter('x'), letter('v')};
    std::uniform_int_distribution<int> pick(0, 7);
    std::uniform_int_distribution<int> letter_of('!', '~');
    for (int file = 0; file < 16; ++file) {
        // Every fourth file has lines of up to 9000 bytes, so a page of 24 takes many slides of
        // the window; the others stay near the width of the screen.
        std::uniform_int_distribution<int> length(0, file % 4 == 3 ? 9000 : 120);
        int lines = 25 + int(rng() % 300);
        std::string content;
        for (int i = 0; i < lines; ++i) {
            int n = length(rng);
            for (int k = 0; k < n; ++k) content += char(letter_of(rng));
            // Even files end with a line feed, which adds an empty last line, and files 1, 6 and
            // 11 use CR LF.
            if (i + 1 < lines || file % 2 == 0) content += file % 5 == 1 ? "\r\n" : "\n";
        }
        Lines l = split_lines(content);
        int top = 1;
        bool marks = false;
        for (int step = 0; step < 120; ++step) {
            Key k = keys[pick(rng)];
            press(k);
            if (k == letter('v')) marks = !marks;
            // The model runs ahead while the script is being built, before the viewer has seen a
            // single key.
            top = model_move(l, top, k);
            // The check runs later, inside view_file, so it takes top and marks by value;
            // references would show it the values after the last step.
            then_check([l, top, marks, file, step] {
                SCOPED_TRACE("file " + std::to_string(file) + ", step " + std::to_string(step));
                expect_page(l, top, marks);
            });
        }
        press(key_esc);
        view(content);
    }
}

TEST_F(Viewer, AFileCutShortWhileViewedNeitherHangsNorShowsWhatIsGone) {
    TempDir* d = &dir;
    press(key_pgdn);
    // The file shrinks while the viewer holds it open, so End meets a file shorter than the
    // position it is leaving.
    then_check([d] { d->write("view.txt", "a\nb\nc\n"); });
    press(key_end);
    then_check([] {
        // Four lines remain, the last one empty. End is a page back followed by a line on: the
        // page back stops at the first line, and the line on puts b on top.
        EXPECT_EQ(row_text(0), padded("b"));
        EXPECT_EQ(row_text(1), padded("c"));
        for (int row = 2; row < 24; ++row) EXPECT_EQ(row_text(row), padded("")) << row;
    });
    press(key_esc);
    view(numbered_lines(100, true));
}

// A line of 2.5 GiB (a hole, so it takes no disk) between short lines: the window slides
// past it more times than a 32-bit index can count.
TEST_F(Viewer, ALineLongerThanTwoGibibytesPagesDownAndBackUp) {
    constexpr off_t hole = off_t(5) << 29;
    std::string head = numbered_lines(30, true);
    dir.write("sparse.txt", head);
    ASSERT_EQ(truncate(dir.file("sparse.txt").c_str(), off_t(head.size()) + hole), 0);
    {
        std::ofstream out(dir.file("sparse.txt"), std::ios::binary | std::ios::app);
        out << "\n" << numbered_lines(30, true);
    }
    for (Key k : {letter('v'), letter('v')}) press(k);
    press(key_pgdn);
    then_check([] {
        EXPECT_EQ(top_row(), "line 25");
        EXPECT_EQ(row_text(5), padded("line 30"));
        EXPECT_EQ(char_at(6, 0), 0) << "the long line of the hole";
    });
    press(key_pgup);
    then_check([] {
        EXPECT_EQ(top_row(), "line 1");
        EXPECT_EQ(row_text(23), padded("line 24"));
    });
    press(key_end);
    then_check([] {
        EXPECT_EQ(row_text(22), padded("line 30"));
        EXPECT_EQ(row_text(23), padded(""));
    });
    press(key_home);
    then_check([] { EXPECT_EQ(top_row(), "line 1"); });
    press(key_esc);
    put_list_cell("sparse.txt");
    view_file(cursor_file(list));
}

// U cycles how the file is read: automatic, code page 437, UTF-8; the choice is kept in
// the settings and the status line names the encoding in use, in the cursor colour when U
// chose it rather than the file's bytes.
TEST_F(Viewer, UChangesHowTheFileIsReadAndTheStatusLineSaysSo) {
    struct Step {
        uint8_t choice;
        const char* label;
        bool chosen;
        const char* row0;
    } steps[] = {
        {uint8_t(EncodingChoice::automatic), "UTF-8", false, "Grüße"},
        {uint8_t(EncodingChoice::cp437), "CP437", true, "Gr├╝├ƒe"},
        {uint8_t(EncodingChoice::utf8), "UTF-8", true, "Grüße"},
        {uint8_t(EncodingChoice::automatic), "UTF-8", false, "Grüße"},
    };
    for (const Step& s : steps) {
        then_check([s] {
            EXPECT_EQ(settings.text_encoding, s.choice);
            EXPECT_EQ(row_text(24, 14, 5), s.label);
            for (int col = 14; col < 19; ++col)
                EXPECT_EQ(attr_at(24, col),
                          s.chosen ? settings.color_cursor : settings.color_highlight)
                    << s.label << ", column " << col;
            EXPECT_EQ(row_glyphs(0), s.row0) << s.label;
        });
        type("u");
    }
    press(key_esc);
    view("Gr\xC3\xBC\xC3\x9F"
         "e\n");
}

// A name of twelve characters keeps a blank before the encoding, which ends before the
// first button.
TEST_F(Viewer, ALongNameDoesNotRunIntoTheEncoding) {
    then_check([] { EXPECT_EQ(row_text(24, 0, 27), " abcdefgh.txt CP437[~Esc~~]"); });
    press(key_esc);
    view(numbered_lines(100, true), "abcdefgh.txt");
}

// ? shows the viewer's keys, U among them, until a key; the page is as it was after.
TEST_F(Viewer, QuestionMarkShowsTheViewersKeys) {
    VideoMemory shown{};
    then_check([&shown] { shown = video.cells; });
    type("?");
    then_check([] {
        EXPECT_EQ(row_text(8, 12, 11), "VIEWER-KEYS");
        EXPECT_EQ(row_text(14, 12, 46), "[U]    Read as: automatic \x1A CP437 \x1A UTF-8; the");
        EXPECT_EQ(row_text(18, 10, 1), "\xC8") << "the frame";
    });
    type("x");
    then_check([&shown] { EXPECT_TRUE(video.cells == shown) << "the page and status line again"; });
    press(key_esc);
    view(numbered_lines(100, true));
}
