// The viewer's window and moves on real files: the examples of lines, page and window
// boundaries, drawing of special bytes, and End read from the end of the file against
// End reached by paging through the whole file.
#include "core/settings.h"
#include "core/utf8.h"
#include "dosfs/dosfs.h"
#include "platform/cp437.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/screen.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"
#include "viewer_test_support.h"

#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

// Without the final line feed the last line ends with the file. With it, the viewer has one more
// line to show, an empty one after the last number.
std::string numbered_lines(int count, bool final_line_feed, std::string_view line_end = "\n") {
    std::string s;
    for (int i = 1; i <= count; ++i) {
        s += "line " + std::to_string(i);
        if (i < count || final_line_feed) s += line_end;
    }
    return s;
}

// row_text gives all 80 columns of a row, so the expected text is filled with blanks to match.
std::string padded(std::string s) {
    s.resize(80, ' ');
    return s;
}

class ViewerMoves : public ViewerFileTest {
  protected:
    void load(const std::string& content) {
        open_view_file(content);
        first_page();
    }
    // Starts over on the file already open, so one load can serve several runs. The encoding is
    // given directly, without detection, and must be set before the page is drawn, as drawing
    // decodes by it.
    void first_page(TextEncoding encoding = TextEncoding::cp437) {
        video.cells.fill(Cell{});
        view_start(file.handle);
        view_state.encoding = encoding;
        view_home();
        view_draw_page();
    }
    // The top line is kept as an index into the window, which changes meaning when the window
    // slides. The position in the file does not: index 80 in a window that starts at 5120 is byte
    // 5200.
    static uint64_t top() { return view_file_position(view_buffer.top_line); }
    // A move only sets the new top, and the drawing after it can still slide the window and set
    // the end flag. Later moves start from what the draw left, so the two go together as they do
    // for a key.
    static void move_and_draw(void (*move)()) {
        move();
        view_draw_page();
    }
};

} // namespace

TEST_F(ViewerMoves, EndOfHundredLinesWithAndWithoutFinalLineFeed) {
    struct Case {
        bool final_line_feed;
        std::string row0, row22, row23;
    } cases[] = {
        {true, "line 78", "line 100", ""},
        {false, "line 77", "line 99", "line 100"},
    };
    for (const Case& c : cases) {
        load(numbered_lines(100, c.final_line_feed));
        view_end();
        view_draw_page();
        EXPECT_EQ(row_text(0), padded(c.row0)) << c.final_line_feed;
        EXPECT_EQ(row_text(22), padded(c.row22)) << c.final_line_feed;
        EXPECT_EQ(row_text(23), padded(c.row23)) << c.final_line_feed;
        EXPECT_TRUE(view_state.end_reached);
    }
}

TEST_F(ViewerMoves, ReadingPastTheEndOfATenKilobyteFileSlidesOnceAndEndsAtTheSecondHalf) {
    // The file is exactly as long as the window, so the first read fills it without meeting the
    // end, and only reading on finds that nothing follows.
    load(std::string(10240, 'a'));
    ASSERT_EQ(view_buffer.data_end, view_no_data_end) << "the first read filled the window";
    // An index into the window, which view_next_char also moves back when the window slides. After
    // the slide by half a window, index 5120 stands for byte 10240, the end of the file.
    int pos = 0;
    int count = 0;
    while (view_next_char(pos) != view_no_char) ++count;
    EXPECT_EQ(count, 10240);
    EXPECT_EQ(view_buffer.file_offset, 5120u);
    EXPECT_EQ(pos, 5120);
    EXPECT_EQ(view_buffer.data_end, 5120);
    EXPECT_TRUE(view_state.end_reached);
}

TEST_F(ViewerMoves, MovingUpJustAfterAHalfBoundarySlidesBackAndClearsTheTextArea) {
    // Lines of 100 bytes: line n starts at 100 (n - 1); line 53 starts 80 bytes after 5120.
    std::string content;
    for (int i = 1; i <= 200; ++i) {
        std::string line = "line " + std::to_string(i);
        line.resize(99, '.');
        content += line + "\n";
    }
    load(content);
    for (int i = 0; i < 4; ++i) move_and_draw(view_page_down);
    ASSERT_EQ(view_buffer.file_offset, 5120u) << "the draw of line 97's page slid the window";
    for (int i = 0; i < 44; ++i) move_and_draw(view_line_up);
    ASSERT_EQ(top(), 5200u);
    ASSERT_EQ(view_buffer.top_line, 80);
    // Marks the whole text area so that the blank rows checked below can only come from the move
    // itself.
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 80; ++col) video_cell(row, col).ch = '#';
    view_line_up();
    EXPECT_EQ(view_buffer.file_offset, 0u);
    EXPECT_EQ(top(), 5100u);
    for (int row = 0; row < 24; ++row) EXPECT_EQ(row_text(row), std::string(80, ' ')) << row;
    view_draw_page();
    EXPECT_EQ(row_text(0, 0, 7), "line 52");
    EXPECT_EQ(row_text(23, 0, 7), "line 75");
}

TEST_F(ViewerMoves, UpOnTheFirstLineStaysAndSetsTopReached) {
    load(numbered_lines(50, true));
    view_line_up();
    EXPECT_EQ(top(), 0u);
    EXPECT_TRUE(view_state.top_reached);
    move_and_draw(view_line_down);
    move_and_draw(view_line_down);
    view_line_up();
    EXPECT_EQ(top(), 7u) << "back on line 2";
}

TEST_F(ViewerMoves, PageDownStopsAtTheLastLineAndDownDoesNothingThere) {
    load(numbered_lines(30, false));
    move_and_draw(view_page_down);
    EXPECT_EQ(row_text(0, 0, 7), "line 25");
    EXPECT_TRUE(view_state.end_reached) << "the page shows the end";
    uint64_t at = top();
    view_line_down();
    EXPECT_EQ(top(), at);
    move_and_draw(view_page_up);
    EXPECT_EQ(top(), 0u);
}

// Each case: the file, the switches, and the rows it must show from row 0.
TEST_F(ViewerMoves, DrawingOfTabsControlBytesMarksAndTranslation) {
    // Columns go on counting past the edge, and a backspace steps back without erasing. So 85
    // letters and 10 backspaces put "XY" at column 75 with three letters left after it. A tab at
    // column 90 goes to 96, and 20 backspaces from there reach 76. Controls count only when shown:
    // 100 letters, 30 controls and 25 backspaces end at column 75 when filtered, but at 105, out
    // of view, when not.
    struct Case {
        const char* name;
        std::string content;
        bool marks, translate, filter;
        std::vector<std::string> rows;
    } cases[] = {
        {"tab at column 5", "abcde\tX", false, false, false, {"abcde   X"}},
        {"tab at column 8", "abcdefgh\tX", false, false, false, {"abcdefgh        X"}},
        {"tab at column 0", "\tX", false, false, false, {"        X"}},
        {"CR LF line", "ab\r\ncd\r\n", false, false, false, {"ab", "cd", ""}},
        {"lone CR", "ab\rcd", false, false, false, {"abcd"}},
        {"end-of-file marks",
         "a\x1A"
         "b\n\x1A"
         "c",
         false,
         false,
         false,
         {"ab", "c"}},
        {"backspace overwrites", "abc\bX", false, false, false, {"abX"}},
        {"backspace at column 0", "\bX", false, false, false, {"X"}},
        {"line-end marks", "ab\n\nc", true, false, false, {"ab\x11", "\x11", "c"}},
        {"CR LF with marks", "ab\r\n", true, false, false, {"ab\x11", ""}},
        {"controls shown",
         "a\x01"
         "b\x1F"
         "c\td",
         false,
         false,
         false,
         {"a\x01"
          "b\x1F"
          "c   d"}},
        {"controls filtered",
         "a\x01"
         "b\x1F"
         "c\td\x08"
         "e",
         false,
         false,
         true,
         {"abc     e"}},
        {"box translated", "\xC9\xCD\xBB\xB3\xE9~\x7F", false, true, false, {"+-+|#~#"}},
        {"box shown", "\xC9\xCD\xBB", false, false, false, {"\xC9\xCD\xBB"}},
        {"long line cut",
         std::string(100, 'a') + "\nb",
         false,
         false,
         false,
         {std::string(80, 'a'), "b"}},
        {"backspaces bring a long line back",
         std::string(85, 'a') + std::string(10, '\b') + "XY",
         false,
         false,
         false,
         {std::string(75, 'a') + "XYaaa"}},
        {"mark past the edge not shown",
         std::string(80, 'a') + "\nb",
         true,
         false,
         false,
         {std::string(80, 'a'), "b"}},
        {"backspaces from far past the edge",
         std::string(200, 'a') + std::string(150, '\b') + "XY",
         false,
         false,
         false,
         {std::string(50, 'a') + "XY" + std::string(28, 'a')}},
        {"tab past the edge",
         std::string(90, 'a') + "\t" + std::string(20, '\b') + "Z",
         false,
         false,
         false,
         {std::string(76, 'a') + "Zaaa"}},
        {"filtered controls past the edge take no column",
         std::string(100, 'a') + std::string(30, '\x01') + std::string(25, '\b') + "Q",
         false,
         false,
         true,
         {std::string(75, 'a') + "Qaaaa"}},
        {"shown controls past the edge take a column",
         std::string(100, 'a') + std::string(30, '\x01') + std::string(25, '\b') + "Q",
         false,
         false,
         false,
         {std::string(80, 'a')}},
    };
    for (const Case& c : cases) {
        // The filter is a global setting and can be set before the load. The other two switches
        // belong to the view, so they are set once the load has started it, and the page is drawn
        // again.
        settings.filter_controls = c.filter;
        load(c.content);
        view_state.line_end_marks = c.marks;
        view_state.translate = c.translate;
        view_home();
        view_draw_page();
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(row_text(int(r)), padded(c.rows[r])) << c.name << ", row " << r;
    }
}

TEST_F(ViewerMoves, LongLinesAndTabsNeverWriteOutsideTheTextArea) {
    std::string content;
    // The tabs go from column 78 to 80, 88 and 96, so the two letters and the line-end mark all
    // lie past the right edge.
    for (int i = 0; i < 30; ++i) content += std::string(78, 'x') + "\t\t\tyy\n";
    load(content);
    // Row 24 is the one below the text area. A write past the last column of row 23 would land in
    // it, so it is filled with a pattern that must come through unchanged.
    for (int col = 0; col < 80; ++col) video_cell(24, col) = Cell{'=', 0x4E};
    view_state.line_end_marks = true;
    view_home();
    view_draw_page();
    for (int col = 0; col < 80; ++col) EXPECT_EQ(video_cell(24, col), (Cell{'=', 0x4E})) << col;
    EXPECT_EQ(row_text(0, 76, 4), "xx  ");
    EXPECT_EQ(row_text(23, 76, 4), "xx  ");
}

namespace {

// Everything that decides what the screen shows and what later keys do.
struct ViewSnapshot {
    uint64_t file_offset = 0;
    int data_end = 0;
    int top_line = 0;
    bool end_reached = false;
    bool top_reached = false;
    bool end_met = false;
    int lines_drawn = 0;
    std::vector<uint8_t> valid_bytes;
    VideoMemory screen{};
};

// Draws before it records, because the draw can slide the window and set the end flag; a snapshot
// taken first would miss that.
ViewSnapshot draw_and_snapshot() {
    ViewSnapshot s;
    s.end_met = view_draw_page();
    s.file_offset = view_buffer.file_offset;
    s.data_end = view_buffer.data_end;
    s.top_line = view_buffer.top_line;
    s.end_reached = view_state.end_reached;
    s.top_reached = view_state.top_reached;
    s.lines_drawn = view_state.lines_drawn;
    // While the end has not been met the whole window is valid. Otherwise the bytes after data_end
    // are leftovers of earlier reads that two equal views may not share, so they are not kept.
    int valid = s.data_end == view_no_data_end ? view_buffer_size : s.data_end;
    s.valid_bytes.assign(view_buffer.bytes.begin(), view_buffer.bytes.begin() + valid);
    s.screen = video.cells;
    return s;
}

// The bytes and screens are compared through EXPECT_TRUE so that a mismatch names the step and
// does not print the whole window.
void expect_same(const ViewSnapshot& paged, const ViewSnapshot& fast, const std::string& where) {
    EXPECT_EQ(fast.file_offset, paged.file_offset) << where;
    EXPECT_EQ(fast.data_end, paged.data_end) << where;
    EXPECT_EQ(fast.top_line, paged.top_line) << where;
    EXPECT_EQ(fast.end_reached, paged.end_reached) << where;
    EXPECT_EQ(fast.top_reached, paged.top_reached) << where;
    EXPECT_EQ(fast.end_met, paged.end_met) << where;
    EXPECT_EQ(fast.lines_drawn, paged.lines_drawn) << where;
    EXPECT_TRUE(fast.valid_bytes == paged.valid_bytes) << where << ": window contents differ";
    EXPECT_TRUE(fast.screen == paged.screen) << where << ": screens differ";
}

// End as paging gives it: page forward until the end of the file, a page back, a line on.
void end_by_paging_reference() {
    for (;;) {
        uint64_t before = view_file_position(view_buffer.top_line);
        // The flag may still be set from earlier moves. It is cleared on each pass so that only
        // the page down that follows can end the loop by it.
        view_state.end_reached = false;
        view_page_down();
        // The second condition ends the loop when the top can go no further, even if the flag was
        // not set.
        if (view_state.end_reached || view_file_position(view_buffer.top_line) == before) break;
    }
    view_page_up();
    view_line_down();
}

struct Fixture {
    std::string name;
    std::string content;
    TextEncoding encoding = TextEncoding::cp437;
};

// A row of a whole bound that goes past the right edge again and again, by tabs, letters,
// carriage returns and (in UTF-8) wide characters and combining marks, and comes back into
// view by backspaces each time, so that where its letters land depends on every column
// counted out of view.
std::string row_coming_back(std::mt19937& rng, bool utf8) {
    struct Piece {
        std::string bytes;
        int columns; // -1: to the next tab stop
    };
    std::vector<Piece> pieces = {{"\t", -1}, {"a", 1}, {"\r", 0}, {std::string(1, '\0'), 1}};
    if (utf8) {
        pieces.insert(
            pieces.end(),
            {{"\xc3\xa9", 1}, {"\xe6\x97\xa5", 2}, {"e\xcc\x81", 1}, {"\xf0\x9f\x98\x80", 2}});
    } else {
        pieces.insert(pieces.end(), {{"\x82", 1}, {"\x1a", 0}});
    }
    // A random number from 0 to n - 1, so that a container's size can be passed as it is.
    auto below = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    std::string row;
    int64_t col = 0;
    // A round starts only with more than 1000 bytes left, room for its way out, its backspaces and
    // its two letters; the rest of the row is filled with 'z' at the end.
    while (row.size() + 1000 < view_line_bound) {
        // The goal is at least the width of the text area, so each round really leaves the view
        // before it comes back, by up to 299 columns more.
        int64_t goal = view_text_cols + below(300);
        while (col < goal) {
            const Piece& p = pieces[std::size_t(below(int(pieces.size())))];
            row += p.bytes;
            // Must follow the viewer's own counting, or the backspaces below would land elsewhere:
            // a tab goes to the next multiple of 8 and by at least one column, from 5 to 8 but
            // from 8 to 16.
            col = p.columns < 0 ? (col / 8 + 1) * 8 : col + p.columns;
        }
        // At most column 77, so that both letters fall inside the view, where a wrong count of the
        // hidden columns shows as letters in the wrong place.
        int64_t target = below(view_text_cols - 2);
        row += std::string(std::size_t(col - target), '\b');
        row += "QR";
        col = target + 2;
    }
    row.resize(view_line_bound, 'z');
    return row;
}

// Lines of `rows` bounds: of one piece each (tabs, "é", carriage returns, "a" and
// backspace), and rows that come back from past the right edge.
std::vector<Fixture> long_line_fixtures(std::size_t rows) {
    // A fixed seed gives the same content on every run, so a failure can be repeated.
    std::mt19937 rng(2028);
    // Each row is filled to exactly one bound and holds no line feed, so the viewer breaks the
    // line just where the next row starts, and the piece begins afresh there.
    auto repeated = [rows](const std::string& piece) {
        std::string row;
        while (row.size() < view_line_bound) row += piece;
        row.resize(view_line_bound);
        std::string s;
        for (std::size_t r = 0; r < rows; ++r) s += row;
        return s;
    };
    auto coming_back = [&rng, rows](bool utf8) {
        std::string s;
        for (std::size_t r = 0; r < rows; ++r) s += row_coming_back(rng, utf8);
        return s;
    };
    const TextEncoding utf8 = TextEncoding::utf8, cp437 = TextEncoding::cp437;
    // The values in a braced list are evaluated from left to right, so the two sets of random rows
    // draw from the shared generator in a fixed order.
    return {{"a line of tabs", repeated("\t"), cp437},
            {"a line of \xc3\xa9", repeated("\xc3\xa9"), utf8},
            {"a line of CR", repeated("\r"), cp437},
            {"a line of a and backspace", repeated("a\b"), cp437},
            {"rows coming back from past the edge", coming_back(false), cp437},
            {"UTF-8 rows coming back from past the edge", coming_back(true), utf8}};
}

std::string random_text(std::mt19937& rng, int lines, int max_length, bool final_line_feed,
                        std::string_view line_end = "\n") {
    std::uniform_int_distribution<int> length(0, max_length);
    // The letters run from '!' to '~', so no blank, control or line feed can get into a line and
    // alter its length or its columns.
    std::uniform_int_distribution<int> letter('!', '~');
    std::string s;
    for (int i = 0; i < lines; ++i) {
        int n = length(rng);
        for (int k = 0; k < n; ++k) s += char(letter(rng));
        if (i + 1 < lines || final_line_feed) s += line_end;
    }
    return s;
}

std::string random_binary(std::mt19937& rng, std::size_t size, unsigned line_feed_one_in) {
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<unsigned> chance(0, line_feed_one_in - 1);
    std::string s(size, '\0');
    for (char& c : s) {
        c = char(byte(rng));
        // Random bytes alone would give a line feed about every 256 bytes. Nearly all of those
        // become 'n', and the next step puts in line feeds at about the rate asked for, which
        // makes long lines possible.
        if (c == '\n' && chance(rng) != 0) c = 'n';
        if (chance(rng) == 0) c = '\n';
    }
    return s;
}

std::vector<Fixture> end_fixtures() {
    // The fixtures below share this generator, so one added in the middle that draws from it
    // changes the random content of those after it.
    std::mt19937 rng(20240601);
    std::vector<Fixture> f;
    // The counts lie around one page of 24 lines and two pages of 48, where the last page is just
    // full, one line short or one line over, with two larger ones besides.
    for (int lines : {24, 25, 26, 36, 37, 47, 48, 49, 100, 1000})
        for (bool final_lf : {true, false}) {
            f.push_back({std::to_string(lines) + " lines, final LF " + std::to_string(final_lf),
                         numbered_lines(lines, final_lf)});
            f.push_back(
                {std::to_string(lines) + " CR LF lines, final LF " + std::to_string(final_lf),
                 numbered_lines(lines, final_lf, "\r\n")});
        }
    f.push_back({"5 lines", numbered_lines(5, true)});
    f.push_back({"23 line feeds", numbered_lines(23, true)});
    f.push_back({"no line feed", std::string(30000, 'q')});
    // Sizes at the window's boundaries, with line feeds on them.
    for (std::size_t size : {10239u, 10240u, 10241u, 15359u, 15360u, 15361u, 20480u, 25600u}) {
        std::string s(size, 'b');
        // Line feeds at bytes 79, 159 and so on make lines of 80 bytes with their line feed
        // counted.
        for (std::size_t i = 79; i < size; i += 80) s[i] = '\n';
        f.push_back({"size " + std::to_string(size) + ", 80-byte lines", s});
        for (std::size_t i = 5119; i < size; i += 5120) s[i] = '\n';
        f.push_back({"size " + std::to_string(size) + ", line feeds at half ends", s});
    }
    // Pages longer than the window's halves, and a last page longer than the window.
    for (int length : {3000, 6000, 12000}) {
        std::string s;
        for (int i = 0; i < 40; ++i)
            s += std::string(std::size_t(length - 1), char('a' + i % 26)) + "\n";
        f.push_back({std::to_string(length) + "-byte lines", s});
    }
    f.push_back({"short lines then a long last page",
                 numbered_lines(100, true) + random_text(rng, 24, 1000, false)});
    // The index varies several things at once: the number of lines from 30 to 470, long lines in
    // each third case, a final line feed in each second, and CR LF in each fourth.
    for (int i = 0; i < 12; ++i) {
        f.push_back({"random text " + std::to_string(i),
                     random_text(rng, 30 + 40 * i, i % 3 == 0 ? 2000 : 120, i % 2 == 0,
                                 i % 4 == 1 ? "\r\n" : "\n")});
    }
    // Lines over the bound, which are broken at its multiples.
    const std::size_t bound = view_line_bound;
    // More bounds than a page has rows, so End has to find its top at a break well inside the
    // line, and the last row is only partly filled.
    f.push_back({"one line of NUL bytes over 26 bounds", std::string(26 * bound + 777, '\0')});
    // The file ends exactly on a multiple of the bound, where a break and the end of the file fall
    // together.
    f.push_back({"exactly two bounds without a line feed", std::string(2 * bound, 'x')});
    f.push_back({"short lines, a line of three bounds, short lines",
                 numbered_lines(30, true) + std::string(3 * bound, 'y') + "\n" +
                     numbered_lines(30, false)});
    // With the line feed as the bound's last byte, the next line starts on the multiple itself.
    // The start after a line feed and the break must count as one, not two.
    std::string feed_before_bound(bound - 1, 'z');
    f.push_back({"a line feed just before a bound, then a long line",
                 feed_before_bound + "\n" + std::string(bound + bound / 2, 'w') + "\n" +
                     numbered_lines(5, true)});
    std::string many_long;
    // The lines grow by 1000 bytes each, so their starts shift against the multiples of the bound,
    // which are counted from the start of the file.
    for (int i = 0; i < 26; ++i)
        many_long += std::string(bound + std::size_t(i) * 1000, char('a' + i)) + "\n";
    f.push_back({"26 lines of a bound and more", many_long});
    f.push_back({"binary, many line feeds", random_binary(rng, 200000, 200)});
    f.push_back({"binary, few line feeds", random_binary(rng, 300000, 8000)});
    for (Fixture& long_line : long_line_fixtures(3)) f.push_back(std::move(long_line));
    return f;
}

using Move = void (*)();

struct Start {
    const char* name;
    std::vector<Move> moves;
};

} // namespace

// End from the end of the file must leave exactly what paging leaves: the window, its
// bytes, the flags, the screen, and the same again after each later move.
TEST_F(ViewerMoves, EndFromTheEndOfTheFileEqualsEndByPaging) {
    const Start starts[] = {
        {"from the top", {}},
        {"after two pages", {view_page_down, view_page_down}},
        {"after lines down", {view_line_down, view_line_down, view_line_down}},
        {"from the end", {end_by_paging_reference}},
    };
    // Equal screens can hide different state, so both runs go through the same moves afterwards. A
    // window at another offset or a wrong flag would show at one of these steps.
    const std::vector<Move> later = {view_page_up,   view_line_up, view_line_down, view_line_down,
                                     view_page_down, view_page_up, view_page_up,   view_line_up,
                                     view_end,       view_page_up, view_home};
    int compared = 0;
    for (const Fixture& fixture : end_fixtures()) {
        load(fixture.content);
        for (const Start& start : starts) {
            // The first holds the run by paging, the second the run by view_end. Both begin with
            // first_page and the same starting moves, so the way to the end is the only difference
            // between them.
            std::vector<ViewSnapshot> runs[2];
            for (int fast = 0; fast < 2; ++fast) {
                first_page(fixture.encoding);
                for (Move m : start.moves) {
                    m();
                    view_draw_page();
                }
                if (fast)
                    view_end();
                else
                    end_by_paging_reference();
                runs[fast].push_back(draw_and_snapshot());
                for (Move m : later) {
                    m();
                    runs[fast].push_back(draw_and_snapshot());
                }
            }
            for (std::size_t i = 0; i < runs[0].size(); ++i)
                expect_same(runs[0][i], runs[1][i],
                            fixture.name + ", " + start.name + ", step " + std::to_string(i));
            ++compared;
        }
    }
    // Keeps the test from passing without having compared much, should the list of fixtures
    // shrink.
    EXPECT_GT(compared, 200);
}

TEST_F(ViewerMoves, TheTopLineStaysAStartOfLineInFilesThatAreNotText) {
    std::mt19937 rng(7);
    const Move moves[] = {view_line_down, view_line_up, view_page_down,
                          view_page_up,   view_home,    view_end};
    std::uniform_int_distribution<int> pick(0, 5);
    for (unsigned one_in : {40u, 3000u, 20000u}) {
        std::string content = random_binary(rng, 150000, one_in);
        load(content);
        for (int step = 0; step < 300; ++step) {
            moves[pick(rng)]();
            view_draw_page();
            ASSERT_GE(view_buffer.top_line, 0);
            ASSERT_LE(view_buffer.top_line, view_buffer_size);
            uint64_t t = top();
            ASSERT_LE(t, content.size());
            // No break inside a line is allowed for here, so this holds only while the content has
            // no line that reaches a whole view_line_bound. The test after this one covers such
            // lines.
            ASSERT_TRUE(t == 0 || content[t - 1] == '\n') << "top at " << t << ", step " << step;
            // Checks up to 64 bytes from the top, stopping at the end of the file or of the
            // window, to find a window that slid without its bytes following.
            for (int i = 0;
                 i < 64 && t + i < content.size() && view_buffer.top_line + i < view_buffer_size;
                 ++i)
                ASSERT_EQ(view_buffer.bytes[std::size_t(view_buffer.top_line + i)],
                          uint8_t(content[t + i]))
                    << "the window holds the file's bytes";
        }
    }
}

// A line over the bound is broken at the multiples of the bound that follow a whole bound
// without a line feed: the top line is always such a break, the start of the file or the
// byte after a line feed, the window holds the file's bytes there, and the rows shown are
// the file's bytes from the top on.
TEST_F(ViewerMoves, LinesOverTheBoundBreakAtItsMultiples) {
    const std::size_t bound = view_line_bound;
    std::mt19937 rng(11);
    std::string content = numbered_lines(40, true) + std::string(3 * bound + 100, 'L') + "\n" +
                          random_binary(rng, 2 * bound, 4 * unsigned(bound)) + "\n" +
                          numbered_lines(40, false);
    // The numbered lines take 311 bytes, so the first multiple of the bound follows line feeds and
    // is no break, although it lies inside the long line. The second and third multiples each
    // follow a whole bound of 'L' and are breaks.
    auto is_line_start = [&](uint64_t t) {
        if (t == 0 || content[t - 1] == '\n') return true;
        if (t % bound != 0) return false;
        // When no line feed follows at all, find returns npos, the largest value, and the
        // comparison still holds.
        return content.find('\n', t - bound) >= t;
    };
    load(content);
    int breaks_seen = 0;
    // An ASSERT inside the lambda leaves only the lambda, so the walk goes on after a failure and
    // later steps are still checked.
    auto check_top = [&](const std::string& where) {
        uint64_t t = top();
        ASSERT_LE(t, content.size()) << where;
        ASSERT_TRUE(is_line_start(t)) << "top at " << t << ", " << where;
        if (t % bound == 0 && t > 0 && content[t - 1] != '\n') ++breaks_seen;
        // The top may stand at the very end, on the empty line after a final line feed, where
        // there is no byte to compare.
        if (t == content.size()) return;
        ASSERT_EQ(view_buffer.bytes[std::size_t(view_buffer.top_line)], uint8_t(content[t]))
            << where;
        std::string first_row = row_text(0, 0, 10);
        for (std::size_t i = 0; i < first_row.size() && t + i < content.size(); ++i) {
            uint8_t b = uint8_t(content[t + i]);
            // Comparing stops at the first byte that is not printable ASCII, since from there a
            // column need no longer match a byte: a tab, for one, fills several.
            if (b < 0x20 || b >= 0x7F) break;
            ASSERT_EQ(uint8_t(first_row[i]), b) << "row 0 shows the file from the top, " << where;
        }
    };
    struct Walk {
        const char* name;
        Move start, step;
        bool ViewState::*stop;
    } walks[] = {
        {"lines down from the top", view_home, view_line_down, &ViewState::end_reached},
        {"pages down from the top", view_home, view_page_down, &ViewState::end_reached},
        {"lines up from the end", view_end, view_line_up, &ViewState::top_reached},
        {"pages up from the end", view_end, view_page_up, &ViewState::top_reached},
    };
    for (const Walk& walk : walks) {
        walk.start();
        view_draw_page();
        check_top(walk.name);
        // The limit only keeps a walk that never arrives from running on. The check after the loop
        // then fails, because the flag was not reached.
        for (int i = 0; i < 300 && !(view_state.*walk.stop); ++i) {
            walk.step();
            view_draw_page();
            check_top(std::string(walk.name) + ", step " + std::to_string(i));
        }
        EXPECT_TRUE(view_state.*walk.stop) << walk.name;
    }
    EXPECT_GT(breaks_seen, 3) << "breaks of the long lines came to the top";
}

namespace {

// A row as a plain reading of its bytes shows it, character by character, as row_glyphs
// gives it: the rules of the viewer's drawing written out, for a row that holds no line
// feed and no character cut at its ends.
std::string plainly_drawn_row(std::string_view bytes, TextEncoding encoding, bool filter) {
    struct Shown {
        char32_t ch = U' ';
        bool right_half = false;
        std::vector<char32_t> marks;
    };
    std::vector<Shown> cells(view_text_cols);
    // Counts on past the right edge, and so can grow far beyond the width of the row; only the
    // writes to cells are held to the columns in view.
    int64_t col = 0;
    Utf8Decoder decoder;
    for (char byte : bytes) {
        char32_t ch = uint8_t(byte);
        if (encoding == TextEncoding::utf8) {
            Utf8Step step = utf8_feed(decoder, uint8_t(byte));
            // Bad bytes are passed over without a substitute, so the result is right only for rows
            // of valid UTF-8.
            if (!step.has_char) continue;
            ch = step.ch;
        }
        if (ch == '\r' || ch == 0x1A) continue;
        if (ch == '\b') {
            if (col > 0) --col;
        } else if (ch == '\t') {
            // Blanks the columns it crosses and takes at least one step, so a tab at a tab stop
            // goes on to the next one.
            do {
                if (col < view_text_cols) cells[std::size_t(col)] = {};
            } while (++col % 8 != 0);
        } else if (ch < 0x20 || encoding == TextEncoding::cp437 || ch < 0x80) {
            if (ch < 0x20 && filter) continue;
            // In code page 437 any byte indexes the table; in UTF-8 only values below 0x80 get
            // here, so the index stays under 256.
            if (col < view_text_cols) cells[std::size_t(col)] = {cp437_to_unicode[ch], false, {}};
            ++col;
        } else if (int columns = char_columns(ch); columns == 0) {
            // A mark needs a base that is in view. At column 0 there is none, and beyond column 80
            // the base was not drawn; at exactly 80 the base is in the last column, 79.
            if (col == 0 || col > view_text_cols) continue;
            std::size_t at = std::size_t(col - 1);
            // The column before the mark can be the right half of a wide character, whose marks
            // are kept with its left half.
            if (cells[at].right_half) --at;
            if (cells[at].marks.size() < cell_marks) cells[at].marks.push_back(ch);
        } else {
            // Drawn only if all its columns fit: a wide character at column 79 would need column
            // 80 and is left out, yet the count still goes on to 81.
            if (col + columns <= view_text_cols) {
                cells[std::size_t(col)] = {ch, false, {}};
                if (columns == 2) cells[std::size_t(col + 1)] = {ch, true, {}};
            }
            col += columns;
        }
    }
    std::string s;
    for (const Shown& cell : cells) {
        if (cell.right_half) continue;
        append_utf8(s, cell.ch);
        for (char32_t mark : cell.marks) append_utf8(s, mark);
    }
    // Trailing blanks are cut to match row_glyphs. For a row of blanks only, find_last_not_of
    // returns npos, and adding 1 wraps it to 0, which gives the empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

} // namespace

// Lines of many bounds of tabs, "é", carriage returns, backspaces and all of them mixed:
// every row of every page, paging down from the top and up from the end, shows what a
// plain reading of its bytes shows.
TEST_F(ViewerMoves, RowsOfLongLinesShowAPlainReadingOfTheirBytes) {
    int rows_compared = 0;
    for (const Fixture& fixture : long_line_fixtures(26)) {
        for (bool filter : {false, true}) {
            settings.filter_controls = filter;
            load(fixture.content);
            first_page(fixture.encoding);
            auto check_page = [&](const std::string& where) {
                uint64_t t = top();
                // The content has no line feeds, so a line can start only at a multiple of the
                // bound. The bytes of each row then follow from the top by simple multiplication.
                ASSERT_EQ(t % view_line_bound, 0u) << where;
                for (int row = 0; row < view_text_rows; ++row) {
                    uint64_t from = t + uint64_t(row) * view_line_bound;
                    // The page may reach past the end of the content; the rows from there on have
                    // no bytes to compare with.
                    if (from >= fixture.content.size()) break;
                    std::string_view bytes =
                        std::string_view(fixture.content).substr(from, view_line_bound);
                    ASSERT_EQ(row_glyphs(row), plainly_drawn_row(bytes, fixture.encoding, filter))
                        << fixture.name << ", filter " << filter << ", " << where << ", row "
                        << row;
                    ++rows_compared;
                }
            };
            check_page("first page");
            for (int i = 0; i < 4 && !view_state.end_reached; ++i) {
                move_and_draw(view_page_down);
                check_page("page down " + std::to_string(i));
            }
            move_and_draw(view_end);
            check_page("end");
            for (int i = 0; i < 4 && !view_state.top_reached; ++i) {
                move_and_draw(view_page_up);
                check_page("page up " + std::to_string(i));
            }
            move_and_draw(view_line_up);
            check_page("line up");
            move_and_draw(view_line_down);
            check_page("line down");
        }
    }
    // The setting is global and the last pass leaves it on, so it is turned off again for whatever
    // runs next.
    settings.filter_controls = false;
    EXPECT_GT(rows_compared, 1000);
}
