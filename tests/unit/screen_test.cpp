/*
 * Exercises the text-screen routines by drawing into video memory and reading cells back. The
 * routines share global state: window_rect, current_attr and text_cursor steer where and how they
 * draw, so each test sets what it depends on before it calls them. Window tests copy video.cells
 * before opening and compare the whole copy after closing, which also catches stray writes
 * elsewhere. The last tests cover the guard that saves and restores that shared state.
 */
#include "core/settings.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/screen.h"

namespace {

class Screen : public ScriptedTest {
  protected:
    // Neighbouring cells differ in both character and attribute, so a restore that is shifted or
    // incomplete shows up. Cell (5, 9) gets 'O', 14 letters after 'A', and attribute 5 * 3 + 9 =
    // 24.
    void fill_pattern() {
        for (int r = 0; r < screen_rows; ++r)
            for (int c = 0; c < screen_cols; ++c)
                video_cell(r, c) = Cell{uint8_t('A' + (r + c) % 26), uint8_t(r * 3 + c)};
    }
};

} // namespace

TEST_F(Screen, ClosingAWindowRestoresWhatItCovered) {
    fill_pattern();
    VideoMemory before = video.cells;
    // The arguments run top, left, bottom, right, and both ends belong to the window: cell (12,
    // 40) is its last one.
    set_window(5, 10, 12, 40);
    current_attr = 0x1F;
    ASSERT_TRUE(open_window());
    EXPECT_EQ(char_at(5, 10), ' ');
    EXPECT_EQ(attr_at(12, 40), 0x1F);
    EXPECT_EQ(char_at(5, 9), before[5 * 80 + 9].ch) << "outside the window nothing changes";
    draw_frame();
    put_string_at(7, 12, "hello");
    // Moving the window first proves that closing takes the rectangle from the saved entry and not
    // from window_rect.
    set_window(0, 0, 24, 79);
    ASSERT_TRUE(close_window());
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(window_rect.left, 10);
    EXPECT_EQ(window_rect.top, 5);
    EXPECT_EQ(window_rect.right, 40);
    EXPECT_EQ(window_rect.bottom, 12);
}

TEST_F(Screen, NestedWindowsCloseInReverseOrder) {
    fill_pattern();
    VideoMemory before = video.cells;
    set_window(2, 2, 20, 60);
    ASSERT_TRUE(open_window());
    put_string_at(3, 3, "outer");
    VideoMemory with_outer = video.cells;
    // This window reaches past the outer one's right edge at column 60, so closing it must bring
    // back both outer-window cells and pattern cells.
    set_window(8, 30, 15, 79);
    ASSERT_TRUE(open_window());
    put_string_at(9, 31, "inner");
    ASSERT_TRUE(close_window());
    EXPECT_EQ(video.cells, with_outer);
    ASSERT_TRUE(close_window());
    EXPECT_EQ(video.cells, before);
    EXPECT_FALSE(close_window()) << "the stack is empty";
}

TEST_F(Screen, TwoFullScreenWindowsFitAndAThirdIsRefused) {
    fill_pattern();
    set_window(0, 0, 24, 79);
    ASSERT_TRUE(open_window());
    ASSERT_TRUE(open_window());
    put_string_at(0, 0, "second");
    VideoMemory before_third = video.cells;
    EXPECT_FALSE(open_window());
    EXPECT_EQ(video.cells, before_third) << "a refused open leaves the screen alone";
    EXPECT_EQ(saved_window_count(), 2);
    // A refused open still has to be paired with a close. That first close returns false and
    // leaves both saved windows in place, so callers can pair the calls without tracking the
    // failure.
    EXPECT_FALSE(close_window()) << "the close that pairs with the refused open pops nothing";
    EXPECT_EQ(saved_window_count(), 2);
    EXPECT_TRUE(close_window());
    EXPECT_TRUE(close_window());
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(Screen, SmallPopUpsNestDeeply) {
    for (int i = 0; i < 40; ++i) {
        // Each window covers 4 rows by 21 columns, 84 cells. Forty of them come to 3360 cells,
        // fewer than the 4000 of two full screens.
        set_window(uint8_t(i % 20), 10, uint8_t(i % 20 + 3), 30);
        ASSERT_TRUE(open_window()) << i;
    }
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(close_window());
}

TEST_F(Screen, HighlightMarkupColoursOneCharacterEach) {
    current_attr = 0x07;
    // The literals are split because A and B are hex digits and would be read as part of the \x01
    // escape. The markup byte takes no cell, so the cursor ends at 10 + 2 = 12.
    put_string_at(3, 10, "\x01" "A" "\x01" "B");
    EXPECT_EQ(char_at(3, 10), 'A');
    EXPECT_EQ(char_at(3, 11), 'B');
    EXPECT_EQ(attr_at(3, 10), settings.color_highlight);
    EXPECT_EQ(attr_at(3, 11), settings.color_highlight);
    EXPECT_EQ(text_cursor.col, 12);
    EXPECT_EQ(current_attr, 0x07);
}

TEST_F(Screen, TransparentSpacesLeaveTheBackdrop) {
    for (int c = 0; c < 80; ++c) video_cell(4, c) = Cell{0xB1, 0x07};
    transparent_spaces = true;
    // The skipped blank still advances the column: B lands in column 22 and column 21 keeps its
    // B1h.
    put_string_at(4, 20, "A B");
    transparent_spaces = false;
    EXPECT_EQ(row_text(4, 20, 3), "A\xB1" "B");
    put_string_at(4, 30, "\xFF");
    EXPECT_EQ(char_at(4, 30), 0xFF) << "FFh overwrites even in transparent mode";
}

TEST_F(Screen, LineBreakReturnsToTheWindowsLeftColumn) {
    set_window(0, 12, 24, 79);
    // The break goes down one row and to column 12, the window's left edge, not to column 20 where
    // the string began.
    put_string_at(6, 20, "one\rtwo");
    EXPECT_EQ(row_text(6, 20, 3), "one");
    EXPECT_EQ(row_text(7, 12, 3), "two");
}

TEST_F(Screen, FrameOfTwoColumnsHasOnlyCornersAndSides) {
    // Columns 5 and 6 leave 6 - 5 - 1 = 0 cells for the horizontal edges.
    set_window(3, 5, 6, 6);
    current_attr = 0x07;
    draw_frame();
    EXPECT_EQ(row_text(3, 5, 2), "\xC9\xBB");
    EXPECT_EQ(row_text(4, 5, 2), "\xBA\xBA");
    EXPECT_EQ(row_text(6, 5, 2), "\xC8\xBC");
}

TEST_F(Screen, PutCharRunsOnIntoTheNextRow) {
    set_cursor(2, 79);
    // put_char writes at an output position of its own, which has to be brought to the text cursor
    // first.
    sync_output_position();
    put_char('x');
    put_char('y');
    EXPECT_EQ(char_at(2, 79), 'x');
    EXPECT_EQ(char_at(3, 0), 'y');
    EXPECT_EQ(text_cursor.col, 79) << "put_char does not move the text cursor";
}

TEST_F(Screen, BarPainterKeepsCharactersAndSkipsTheTopRows) {
    put_string_at(6, 0, "menu item");
    // The window spans rows 4 to 10 and columns 0 to 9, so painting row 6 changes columns 0 to 8.
    set_window(4, 0, 10, 9);
    paint_row_attr(6, 0x31);
    EXPECT_EQ(attr_at(6, 0), 0x31);
    EXPECT_EQ(attr_at(6, 8), 0x31);
    EXPECT_EQ(attr_at(6, 9), 0x07) << "the right column is not painted";
    EXPECT_EQ(row_text(6, 0, 9), "menu item");
    paint_row_attr(3, 0x31);
    EXPECT_EQ(attr_at(3, 0), 0x07);
}

TEST_F(Screen, CursorStepsForTheLineEditor) {
    set_cursor(5, 79);
    cursor_right();
    EXPECT_EQ(text_cursor.row, 6);
    EXPECT_EQ(text_cursor.col, 0);
    cursor_left();
    EXPECT_EQ(text_cursor.row, 5);
    EXPECT_EQ(text_cursor.col, 79);
    // The top left corner has no previous cell, so a step left stays put instead of wrapping.
    set_cursor(0, 0);
    cursor_left();
    EXPECT_EQ(text_cursor.row, 0);
    EXPECT_EQ(text_cursor.col, 0);
}

TEST_F(Screen, TextAreaScrollsOncePerDraw) {
    current_attr = 0x07;
    put_string_at(1, 0, "line one");
    scrolled_this_draw = false;
    scroll_text_up_once();
    // The flag set by the first call makes this one do nothing; a second scroll would push "line
    // one" off the top. Clearing the flag allows the next scroll.
    scroll_text_up_once();
    EXPECT_EQ(row_text(0, 0, 8), "line one");
    EXPECT_EQ(row_text(1, 0, 8), "        ");
    put_string_at(24, 0, "status");
    scrolled_this_draw = false;
    scroll_text_down_once();
    EXPECT_EQ(row_text(1, 0, 8), "line one");
    EXPECT_EQ(row_text(24, 0, 6), "status") << "the status row stays";
}

namespace {

struct Borrowed {
    TextCursor cursor;
    WindowRect window;
    uint8_t attr;
};

// EXPECT_EQ's templates would not find operators from this unnamed namespace, so the tests compare
// inside EXPECT_TRUE.
bool operator==(const TextCursor& a, const TextCursor& b) {
    return a.row == b.row && a.col == b.col;
}
bool operator==(const WindowRect& a, const WindowRect& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The two states differ in every value, so a part wrongly restored or wrongly left alone is
// noticed.
constexpr Borrowed caller{{7, 11}, {2, 3, 60, 20}, 0x1E};
constexpr Borrowed routine{{23, 70}, {10, 9, 40, 12}, 0x4F};

void take_state(const Borrowed& s) {
    text_cursor = s.cursor;
    window_rect = s.window;
    current_attr = s.attr;
}

} // namespace

TEST_F(Screen, DrawingStateGuardPutsBackTheBorrowedPartsOnly) {
    struct Case {
        DrawingPart parts;
        // True means the part returns to the caller's value; false means the routine's value
        // stays.
        bool cursor, window, attr;
    };
    constexpr Case cases[] = {
        {DrawingPart::all, true, true, true},
        {DrawingPart::cursor, true, false, false},
        {DrawingPart::cursor | DrawingPart::attr, true, false, true},
        {DrawingPart::window | DrawingPart::attr, false, true, true},
    };
    for (const Case& c : cases) {
        take_state(caller);
        {
            // The guard acts at the end of this inner block, before the checks below run.
            ScopedDrawingState saved{c.parts};
            take_state(routine);
        }
        SCOPED_TRACE(int(c.parts));
        EXPECT_TRUE(text_cursor == (c.cursor ? caller : routine).cursor);
        EXPECT_TRUE(window_rect == (c.window ? caller : routine).window);
        EXPECT_EQ(current_attr, (c.attr ? caller : routine).attr);
    }
}

TEST_F(Screen, DrawingStateRestoredEarlyKeepsWhatIsDrawnAfter) {
    take_state(caller);
    {
        ScopedDrawingState saved;
        take_state(routine);
        saved.restore();
        EXPECT_TRUE(text_cursor == caller.cursor);
        EXPECT_TRUE(window_rect == caller.window);
        EXPECT_EQ(current_attr, caller.attr);
        // These changes come after the early restore. If the destructor restored again, the cursor
        // would be back at (7, 11).
        set_cursor(1, 2);
        current_attr = 0x70;
    }
    EXPECT_TRUE(text_cursor == (TextCursor{1, 2})) << "the guard puts the state back once";
    EXPECT_EQ(current_attr, 0x70);
}
