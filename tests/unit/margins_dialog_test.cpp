// The limits of the margin and page dialogs and the switches of the margins screen.
#include "core/settings.h"
#include "setup/margins.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/tone.h"

namespace {

// As the dialogs read their keys until they close, keys and checks are queued before the call and
// run inside it.
class MarginsDialog : public ScriptedTest {};

// The margins before the dialog, then those expected after it, and the number of error tones on
// the way.
struct MarginCase {
    const char* keys;
    uint16_t left_before, right_before;
    uint16_t left, right;
    unsigned error_tones;
};

TEST_F(MarginsDialog, MarginPairLimits) {
    // In the first case 25 is less than 10 + 20, so the right margin becomes 30, while 30 and 31
    // stand as typed. 40000 is cut to 32768. In the seventh, x keeps the left margin 2 with one
    // tone, the two empty entries ask again without a tone, and 100 is taken.
    const MarginCase cases[] = {
        {"10\r25\r", 0, 80, 10, 30, 0}, // at least left + 20
        {"10\r30\r", 0, 80, 10, 30, 0},     {"10\r31\r", 0, 80, 10, 31, 0},
        {"5\r0\r", 0, 80, 5, 0, 0},         // 0: no right margin
        {"\r40000\r", 3, 80, 3, 32768, 0},  // empty keeps the left margin
        {"\x1b\x1b", 7, 90, 7, 90, 0},      // Esc keeps both
        {"x\r\r\r100\r", 2, 80, 2, 100, 1}, // not a number keeps; empty right asks again
        {"50\r12a\r", 0, 80, 50, 80, 1},    // the kept right margin is still past 70
    };
    for (const MarginCase& c : cases) {
        // The counts add up over the dialogs, so each case starts from zero.
        tones_sounded = ToneCounts{};
        type(c.keys);
        // margin_dialog changes the two variables it is given, so plain locals do and the settings
        // need no reset between cases.
        uint16_t left = c.left_before, right = c.right_before;
        margin_dialog(left, right);
        EXPECT_EQ(left, c.left) << c.keys;
        EXPECT_EQ(right, c.right) << c.keys;
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.keys;
        // Every way out, Esc included, must have closed the dialog's window.
        EXPECT_EQ(saved_window_count(), 0);
    }
}

TEST_F(MarginsDialog, DialogTexts) {
    settings.left_margin = 4;
    then_check([] {
        EXPECT_EQ(row_text(11, 25, 33), "Enter Left  Margin ( 0 for none )");
        EXPECT_EQ(row_text(14, 25, 11), "Set at:   4");
        EXPECT_EQ(row_text(15, 25, 14), "[Esc] to leave");
        EXPECT_EQ(attr_at(16, 40), settings.color_mark) << "the shadow";
    });
    type("\r");
    then_check([] { EXPECT_EQ(row_text(12, 25, 33), "Enter Right Margin ( 0 for none )"); });
    type("\x1b");
    uint16_t left = settings.left_margin, right = settings.right_margin;
    margin_dialog(left, right);
}

// The body is the length less the skip, such as 72 - 6 = 66.
struct PageCase {
    const char* keys;
    uint16_t length, skip, body;
};

TEST_F(MarginsDialog, PageLengthAndSkip) {
    // In the first case the skip 70 is above the length 60, so both become 70 and the body is 0.
    // 300 is cut to 255.
    const PageCase cases[] = {
        {"60\r70\r", 70, 70, 0}, // skip above the length raises it: no paging
        {"72\r6\r", 72, 6, 66},   {"300\r300\r", 255, 255, 0},
        {"\r\r10\r", 66, 10, 56}, // empty length keeps it; empty skip asks again
        {"\x1b\x1b", 66, 8, 58},
    };
    for (const PageCase& c : cases) {
        // page_dialog works on the settings themselves, so each case starts again from length 66
        // and skip 8.
        settings = default_settings();
        type(c.keys);
        page_dialog();
        EXPECT_EQ(uint16_t(settings.page_length), c.length) << c.keys;
        EXPECT_EQ(uint16_t(settings.skip_lines), c.skip) << c.keys;
        EXPECT_EQ(uint16_t(settings.body_lines), c.body) << c.keys;
    }
}

// The two switches exclude each other: turning either on turns the other off, which is tried in
// both directions.
TEST_F(MarginsDialog, ScreenSwitchesAndReset) {
    settings.trim_leading = 0;
    settings.delete_left_margin = 1;
    type("t");
    then_check([] {
        EXPECT_EQ(settings.trim_leading, 1);
        EXPECT_EQ(settings.delete_left_margin, 0) << "trim leading switches delete left margin off";
        EXPECT_EQ(row_text(20, 17, 29), "[T]rim leading spaces    ON  ");
        EXPECT_EQ(row_text(22, 41, 5), " OFF ");
    });
    type("d");
    then_check([] {
        EXPECT_EQ(settings.delete_left_margin, 1);
        EXPECT_EQ(settings.trim_leading, 0);
    });
    type("sl");
    // Everything changed, then R puts the eleven values back.
    type("m15\r60\rp40\r2\r");
    // The body is 40 - 2 = 38. The row is read for 28 columns only, which end inside the right
    // margin, so the 60 shows as its first digit.
    then_check([] {
        EXPECT_EQ(uint16_t(settings.left_margin), 15);
        EXPECT_EQ(uint16_t(settings.right_margin), 60);
        EXPECT_EQ(uint16_t(settings.body_lines), 38);
        EXPECT_EQ(row_text(12, 17, 28), "[M]argins       L: 15 R:   6");
    });
    type("r\x1b");
    // These three are not among the values R resets. They are set before the screen opens and must
    // come through unchanged.
    settings.line_numbers = 1;
    settings.filter_controls = 1;
    settings.header_off = 0;
    margins_screen(true);
    SettingsRecord d = default_settings();
    EXPECT_EQ(uint16_t(settings.left_margin), uint16_t(d.left_margin));
    EXPECT_EQ(uint16_t(settings.right_margin), uint16_t(d.right_margin));
    EXPECT_EQ(uint16_t(settings.compress_left_margin), uint16_t(d.compress_left_margin));
    EXPECT_EQ(uint16_t(settings.compress_right_margin), uint16_t(d.compress_right_margin));
    EXPECT_EQ(uint16_t(settings.page_length), 66);
    EXPECT_EQ(uint16_t(settings.skip_lines), 8);
    EXPECT_EQ(uint16_t(settings.body_lines), 58);
    EXPECT_EQ(settings.smart_mode, 1);
    EXPECT_EQ(settings.linefeed_strip, 0);
    EXPECT_EQ(settings.trim_leading, 0);
    EXPECT_EQ(settings.delete_left_margin, 0);
    EXPECT_EQ(settings.line_numbers, 1);
    EXPECT_EQ(settings.filter_controls, 1);
    EXPECT_EQ(settings.header_off, 0);
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(MarginsDialog, ClicksOnTheRows) {
    settings.smart_mode = 1;
    click(16, 20);
    click(8, 36);
    click(5, 5, true);
    // Starts away from the default 80, so its return shows that the reset ran. Smart mode alone
    // would not show it, as it would also be 1 if neither click had done anything.
    settings.right_margin = 100;
    margins_screen(true);
    EXPECT_EQ(settings.smart_mode, 1) << "the click on reset put smart mode back on";
    EXPECT_EQ(uint16_t(settings.right_margin), 80);
}

} // namespace
