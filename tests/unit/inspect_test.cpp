#include "browser/inspect.h"
#include "browser/file_table.h"
#include "test_support.h"

#include <string>

namespace {

InspectResults inspect(const std::string& s) {
    return inspect_sample(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

class InspectBox : public ScriptedTest {};

} // namespace

TEST(Inspect, IndentedLinesGiveTheCommonMargin) {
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
    InspectResults r = inspect("x\n" + std::string(50, 'a') + "\tbb\nz\n");
    EXPECT_TRUE(r.has_tabs);
    EXPECT_EQ(r.longest_line, 2);
}

TEST(Inspect, CarriageReturnsAreSkippedWhenMeasuring) {
    InspectResults r = inspect("x\r\nabcde\r\nz\r\n");
    EXPECT_EQ(r.longest_line, 5);
}

TEST(Inspect, LongLinesAreMeasuredUpTo999) {
    InspectResults r = inspect("x\n" + std::string(1500, 'a') + "\nz\n");
    EXPECT_EQ(r.longest_line, 999);
}

TEST(Inspect, FormFeedsOnlyInTheSample) {
    EXPECT_TRUE(inspect("a\fb").has_form_feeds);
    EXPECT_FALSE(inspect("abc").has_form_feeds);
}

TEST(Inspect, BlankLinesDoNotSetTheMargin) {
    InspectResults r = inspect("x\n   \n\n  y\n");
    EXPECT_EQ(r.min_indent, 2);
}

TEST_F(InspectBox, ShowsTheResultsAndWaits) {
    TempDir dir;
    dir.write("t.txt", "x\n    one\n    two\n\f");
    current_name = dir.file("t.txt");
    inspect_called_from_printing = true; // the name is taken as it is
    then_check([] {});
    inspect_file();
    EXPECT_TRUE(inspect_results.has_form_feeds);
    EXPECT_EQ(inspect_results.min_indent, 4);
}

TEST_F(InspectBox, EmptyFileShowsNoMarginFoundAndLengthOne) {
    TempDir dir;
    dir.write("e.txt", "");
    current_name = dir.file("e.txt");
    // Shown from the list: the cell under the cursor names the file.
    inspect_called_from_printing = true;
    inspect_file();
    EXPECT_FALSE(inspect_results.has_form_feeds);
    EXPECT_TRUE(inspect_results.all_indented);
    EXPECT_EQ(inspect_results.longest_line, 0);
}
