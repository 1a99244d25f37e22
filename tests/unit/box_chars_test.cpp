/*
 * Drives the box character editor, the sample and the mode label, and reads the results back from
 * the screen cells and the settings. Keys and checks are queued first and used up in that order
 * once edit_box_chars() runs, so a then_check sees the screen as the keys queued before it left
 * it. The last two tests call the drawing functions directly and need no queue.
 */
#include "browser/main_screen.h"
#include "core/settings.h"
#include "platform/video.h"
#include "setup/box_chars.h"
#include "test_support.h"
#include "ui/screen.h"

#include <array>
#include <string>

namespace {

class BoxChars : public ScriptedTest {};

std::string box_chars_text() {
    return std::string(settings.box_chars.begin(), settings.box_chars.end());
}

// Twelve kinds in the editor's order: four corners, cross, vertical, horizontal, left, right, top
// and bottom tees, then "other". Index 5 is '|', index 11 is '#'.
const std::string default_box_chars = "+++++|-++++#";

} // namespace

TEST_F(BoxChars, EnterTwelveTimesChangesNothingAndTheEditorWalksThroughTheKinds) {
    VideoMemory before = video.cells;
    // Same order as the defaults but one shorter, as "other" has no single IBM character; its
    // prompt is checked after the loop.
    const std::string ibm = "\xDA\xBF\xC0\xD9\xC5\xB3\xC4\xC3\xB4\xC2\xC1";
    for (std::size_t kind = 0; kind < 11; ++kind) {
        // Captured by value, because the check runs inside edit_box_chars(), after this loop has
        // ended.
        then_check([kind, ibm] {
            EXPECT_EQ(row_text(13, 7, 20), "Change IBM Character");
            EXPECT_EQ(row_text(15, 7, 20), std::string(17, ' ') + "to:");
            EXPECT_EQ(char_at(13, 30), uint8_t(ibm[kind])) << kind;
            EXPECT_EQ(char_at(15, 30), uint8_t(default_box_chars[kind])) << kind;
        });
        type("\r");
    }
    then_check([] {
        EXPECT_EQ(row_text(13, 30, 16), "Other characters");
        EXPECT_EQ(row_text(14, 30, 16), "       above 127");
        EXPECT_EQ(char_at(15, 30), '#');
        EXPECT_EQ(char_at(12, 5), 0xC9);
        EXPECT_EQ(char_at(17, 50), 0xBC);
    });
    type("\r");
    edit_box_chars();
    EXPECT_EQ(box_chars_text(), default_box_chars);
    EXPECT_EQ(video.cells, before);
}

TEST_F(BoxChars, TypedCharactersReplaceTheirKinds) {
    // Vertical is the sixth kind, horizontal the seventh; the last is "other".
    type("\r\r\r\r\r!\r=\r\r\r\r\r");
    // Five Enters kept kinds 0 to 4, '!' and '=' replaced 5 and 6, and four more Enters kept 7 to
    // 10, so this key lands on kind 11.
    press(make_key(0, 0xB0)); // a character from 128 up
    type("\r");
    edit_box_chars();
    EXPECT_EQ(box_chars_text(), "+++++!=++++\xB0");
}

TEST_F(BoxChars, EscapeKeepsTheKindsAlreadyPassed) {
    // The fifth Enter keeps the cross as '+'; Escape then comes at the vertical, which keeps its
    // '|' like the kinds after it.
    type("a\rb\rc\rd\r\x1b");
    edit_box_chars();
    EXPECT_EQ(box_chars_text(), "abcd+|-++++#");
}

TEST_F(BoxChars, SamplesByMode) {
    // Each kind gets a different character, so a swapped pair would show in the sample.
    settings.box_chars = {'1', '2', '3', '4', 'x', '!', '=', 'L', 'R', 'T', 'B', 'o'};
    settings.box_translate = 1;
    show_box_sample();
    EXPECT_EQ(row_text(9, 44, 5), "1=T=2");
    EXPECT_EQ(row_text(10, 44, 5), "! ! !");
    EXPECT_EQ(row_text(11, 44, 5), "L=x=R");
    EXPECT_EQ(row_text(12, 44, 5), "! ! !");
    EXPECT_EQ(row_text(13, 44, 5), "3=B=4");
    EXPECT_EQ(row_text(15, 44, 5), "ooooo");
    EXPECT_EQ(attr_at(11, 46), settings.color_mark);

    settings.box_translate = 0;
    show_box_sample();
    EXPECT_EQ(row_text(9, 44, 5), "\xDA\xC4\xC2\xC4\xBF");
    EXPECT_EQ(row_text(10, 44, 5), "\xB3 \xB3 \xB3");
    EXPECT_EQ(row_text(11, 44, 5), "\xC3\xC4\xC5\xC4\xB4");
    EXPECT_EQ(row_text(12, 44, 5), "\xB3 \xB3 \xB3");
    EXPECT_EQ(row_text(13, 44, 5), "\xC0\xC4\xC1\xC4\xD9");
    // The first sample left "ooooo" here, so the IBM sample has to blank the row.
    EXPECT_EQ(row_text(15, 44, 5), "     ")
        << "the other-characters row belongs to the user sample";
}

TEST_F(BoxChars, ToggleSwitchesTheModeAndWritesItsLabel) {
    // Values set beforehand show that drawing the label puts the cursor and attribute back.
    set_cursor(5, 5);
    current_attr = 0x07;
    toggle_box_translate();
    EXPECT_EQ(settings.box_translate, 1);
    EXPECT_EQ(row_text(24, 43, 26), "User Defined Box Graphics\xBA");
    EXPECT_EQ(attr_at(24, 43), settings.color_highlight);
    EXPECT_EQ(text_cursor.row, 5);
    EXPECT_EQ(text_cursor.col, 5);
    EXPECT_EQ(current_attr, 0x07);
    toggle_box_translate();
    EXPECT_EQ(settings.box_translate, 0);
    // The shorter label is padded from 16 to 25 characters to wipe the longer one, and the border
    // at column 68 survives.
    EXPECT_EQ(row_text(24, 43, 26), "IBM Box Graphics         \xBA");
    show_box_translate_label();
    EXPECT_EQ(settings.box_translate, 0);
    settings.box_translate = 1;
    show_box_translate_label();
    EXPECT_EQ(settings.box_translate, 1);
    EXPECT_EQ(row_text(24, 43, 25), "User Defined Box Graphics");
}
