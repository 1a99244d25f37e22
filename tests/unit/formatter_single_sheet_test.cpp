// Single-sheet feeding: a prompt for the first sheet and after every page end, the
// sheet numbers, and Esc at a prompt. The formatter marks the page ends; the prompts
// come from the single-sheet writer the job puts behind it.
#include "platform/key_decoder.h"
#include "print/output.h"
#include "print/single_sheet.h"
#include "print_test_support.h"
#include "ui/screen.h"

namespace {

struct SheetSink final : PrintSink {
    OutputState& out;
    SheetFeeder& feeder;
    SheetSink(OutputState& o, SheetFeeder& f) : out(o), feeder(f) {}
    AbortStatus text(std::span<const uint8_t> b) override {
        return write_single_sheet(out, b, feeder, {});
    }
    void codes(std::span<const uint8_t> b) override {
        static_cast<void>(release_sheet(out, feeder, {}));
        for (uint8_t c : b) append_byte(out, c);
        flush_codes(out);
    }
};

struct Printed {
    std::string bytes;
    AbortStatus status = AbortStatus::none;
};

// One copy as a job prints it with single-sheet feeding: the first prompt, then the text.
Printed print_sheets(const TempDir& dir, std::string_view input) {
    OutputState out;
    EXPECT_EQ(device_create_file(dir.file("out.bin"), out.device), DosError::ok);
    SheetFeeder feeder;
    Printed p;
    if (!sheet_prompt(feeder)) {
        p.status = AbortStatus::sheet_cancelled;
    } else {
        SheetSink sink(out, feeder);
        PageFormatter formatter(sink, {});
        formatter.begin_copy(formatter_options(settings), as_bytes("[header]"));
        (void)formatter.feed(as_bytes(input));
        formatter.end_copy();
        p.status = formatter.state().abort_status;
    }
    device_close(out.device);
    p.bytes = dir.read("out.bin");
    return p;
}

class SingleSheet : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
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
    EXPECT_EQ(visible(print_sheets(dir, "a\nb\nc\nd\ne").bytes),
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
    EXPECT_EQ(visible(print_sheets(dir, "a\nb\nc\nd").bytes), visible("a\r\nb\r\nc\r\nd\r\f"));
}

TEST_F(SingleSheet, EscAtTheFirstPromptPrintsNothing) {
    TempDir dir;
    settings.header_off = 0;
    type("\x1b");
    Printed p = print_sheets(dir, "a\nb\n");
    EXPECT_EQ(p.bytes, "");
    EXPECT_EQ(p.status, AbortStatus::sheet_cancelled);
}

TEST_F(SingleSheet, EscAtALaterPromptDropsTheRestAndTheFinalFormFeed) {
    TempDir dir;
    type(" \x1b");
    Printed p = print_sheets(dir, "a\nb\nc\nd\ne");
    EXPECT_EQ(visible(p.bytes), visible("a\f\r"));
    EXPECT_EQ(p.status, AbortStatus::sheet_cancelled);
}

TEST_F(SingleSheet, ALastPageWithoutTextAsksForNoSheet) {
    TempDir dir;
    type("  "); // sheets 1 and 2; a third prompt would find no key
    EXPECT_EQ(visible(print_sheets(dir, "a\nb\nc\n").bytes), visible("a\f\r\nb\r\nc\f\r\n\r"));
    EXPECT_TRUE(input_script_done());
}

} // namespace
