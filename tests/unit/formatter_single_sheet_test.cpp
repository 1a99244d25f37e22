// Single-sheet feeding: a prompt for the first sheet and after every page end, the
// sheet numbers, and Esc at a prompt.
#include "print_test_support.h"
#include "ui/screen.h"

namespace {

class SingleSheet : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        formatter = FormatterState{};
        settings.single_sheet = 1;
        settings.print_mode = 1;
        settings.page_length = 3;
        settings.skip_lines = 1;
        settings.body_lines = 2;
    }
};

TEST_F(SingleSheet, APromptPerSheet) {
    TempDir dir;
    then_check([] {
        EXPECT_EQ(row_text(9, 9, 33), "S I N G L E   S H E E T   F E E D");
        EXPECT_EQ(row_text(12, 9, 35), "Insert page:    1  and press a key.");
    });
    type(" ");
    then_check([] { EXPECT_EQ(row_text(12, 9, 17), "Insert page:    2"); });
    type(" ");
    then_check([] { EXPECT_EQ(row_text(12, 9, 17), "Insert page:    3"); });
    type(" ");
    // The pages end with the form feed code (mode 1); a mode 0 page end is only a mark.
    EXPECT_EQ(visible(format_copy(dir, "a\nb\nc\nd\ne", 2560)),
              visible("a\f\r\nb\r\nc\f\r\nd\r\ne\r\f"));
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(SingleSheet, PageEndMarksOfMode0AreNotPrinted) {
    TempDir dir;
    settings.print_mode = 0;
    settings.page_length = 2;
    settings.skip_lines = 0;
    settings.body_lines = 2;
    type("   ");
    EXPECT_EQ(visible(format_copy(dir, "a\nb\nc\nd", 2560)), visible("a\r\nb\r\nc\r\nd\r\f"));
}

TEST_F(SingleSheet, EscAtTheFirstPromptPrintsNothing) {
    TempDir dir;
    settings.header_off = 0;
    type("\x1b");
    EXPECT_EQ(format_copy(dir, "a\nb\n", 2560), "");
    EXPECT_EQ(formatter.abort_status, abort_sheet_cancelled);
}

TEST_F(SingleSheet, EscAtALaterPromptDropsTheRestAndTheFinalFormFeed) {
    TempDir dir;
    type(" \x1b");
    EXPECT_EQ(visible(format_copy(dir, "a\nb\nc\nd\ne", 2560)), visible("a\f\r"));
}

} // namespace
