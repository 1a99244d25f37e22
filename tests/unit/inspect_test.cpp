/*
 * Checks the file inspection at two levels. The Inspect tests hand short texts straight to
 * inspect_sample and compare the measured fields, with no screen involved. The InspectBox tests
 * write a real file, make its directory current, put it in a one-entry list and read the result
 * box while it waits for a key.
 */
#include "browser/file_table.h"
#include "browser/inspect.h"
#include "dosfs/dosfs.h"
#include "test_support.h"
#include "ui/screen.h"

#include <string>

namespace {

// Passes the length along, so the sample needs no terminating zero.
InspectResults inspect(const std::string& s) {
    return inspect_sample(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

class InspectBox : public ScriptedTest {};

} // namespace

TEST(Inspect, IndentedLinesGiveTheCommonMargin) {
    // The indents after the title are 4, 6 and 4, and the smallest counts. In the second text the
    // unindented line is enough to clear all_indented.
    InspectResults r = inspect("title\n    one\n      two\n    three\n");
    EXPECT_TRUE(r.all_indented);
    EXPECT_EQ(r.min_indent, 4);
    r = inspect("title\n    one\nflush\n    three\n");
    EXPECT_FALSE(r.all_indented);
}

TEST(Inspect, FirstLineIsNeverLookedAt) {
    InspectResults r = inspect("a very long first line without indentation\n  b\n  c\n");
    EXPECT_TRUE(r.all_indented);
    EXPECT_EQ(r.longest_line, 3) << "the second line is the first measured";
}

TEST(Inspect, TabStopsTheLengthMeasurement) {
    // The 50 letters before the tab do not count; the 2 comes from the "bb" after it.
    InspectResults r = inspect("x\n" + std::string(50, 'a') + "\tbb\nz\n");
    EXPECT_TRUE(r.has_tabs);
    EXPECT_EQ(r.longest_line, 2);
}

TEST(Inspect, CarriageReturnsAreSkippedWhenMeasuring) {
    InspectResults r = inspect("x\r\nabcde\r\nz\r\n");
    // Counting the carriage return would give 6.
    EXPECT_EQ(r.longest_line, 5);
}

TEST(Inspect, LongLinesAreMeasuredUpTo999) {
    InspectResults r = inspect("x\n" + std::string(1500, 'a') + "\nz\n");
    // The count stops at 999 although the line has 1500 letters.
    EXPECT_EQ(r.longest_line, 999);
}

TEST(Inspect, FormFeedsOnlyInTheSample) {
    EXPECT_TRUE(inspect("a\fb").has_form_feeds);
    EXPECT_FALSE(inspect("abc").has_form_feeds);
}

TEST(Inspect, BlankLinesDoNotSetTheMargin) {
    // If blank lines counted, the empty one would bring the margin down to 0; only the line with y
    // sets it, to 2.
    InspectResults r = inspect("x\n   \n\n  y\n");
    EXPECT_EQ(r.min_indent, 2);
}

TEST_F(InspectBox, ShowsTheResultsOfTheFileUnderTheCursorAndWaits) {
    TempDir dir;
    dir.write("t.txt", "x\n    one\n    two\n\f");
    // The list entry is a bare name, so the file is found through the current directory. Each test
    // goes back to the root before its TempDir ends.
    ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
    ListModel list;
    list_one_entry(list, "t.txt");
    then_check([] {
        EXPECT_EQ(row_text(7, 29, 5), "t.txt");
        EXPECT_EQ(row_text(8, 29, 17), "FORMFEEDS:    Yes");
        EXPECT_EQ(row_text(9, 29, 17), "LEFT MARGIN:    4");
        EXPECT_EQ(row_text(10, 29, 17), "TABS:          No");
        EXPECT_EQ(row_text(11, 29, 17), "LONGEST LINE:   6");
    });
    press(key_enter);
    (void)inspect_file(cursor_file(list));
    EXPECT_EQ(row_text(8, 29, 10), std::string(10, ' ')) << "the box is gone";
    EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
}

TEST_F(InspectBox, EmptyFileShowsNoMarginFoundAndLengthOne) {
    TempDir dir;
    dir.write("e.txt", "");
    ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
    ListModel list;
    list_one_entry(list, "e.txt");
    then_check([] {
        // With no line to measure, the margin keeps its starting value of 1000, which no indent
        // has lowered.
        EXPECT_EQ(row_text(9, 29, 17), "LEFT MARGIN: 1000");
        EXPECT_EQ(row_text(11, 29, 17), "LONGEST LINE:   1");
    });
    press(key_enter);
    (void)inspect_file(cursor_file(list));
    EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
}

TEST_F(InspectBox, ALongRealNameIsShownWholeBelowTheBox) {
    TempDir dir;
    const std::string name = "quarterly report draft version 2.txt";
    dir.write(name, "x\n");
    ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
    ListModel list;
    list_one_entry(list, name);
    then_check([&name] {
        // The box has room for 17 characters: the first 16 of the name and the 0xAF mark that says
        // it was cut. The whole name goes in a window of its own on row 15, which must close
        // together with the box.
        EXPECT_EQ(row_text(7, 29, 17), "quarterly report\xAF");
        EXPECT_EQ(row_text(15, 2, int(name.size())), name);
    });
    press(key_enter);
    (void)inspect_file(cursor_file(list));
    EXPECT_EQ(row_text(15, 2, 10), std::string(10, ' ')) << "closed with the box";
    EXPECT_EQ(saved_window_count(), 0);
    EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
}
