/*
 * Runs the mouse pointer picker and the scroll speed prompt against scripted input. Each test
 * queues its clicks, keys and checks first and then calls the dialog, which works through them in
 * order. A then_check step therefore sees the screen while the dialog is still open, and the
 * script has to end with something that closes it. The outcome is read afterwards from settings,
 * the restored screen or the tone counts.
 */
#include "core/settings.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "setup/defaults.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/tone.h"

#include <string>

namespace {

class PointerPicker : public ScriptedTest {};

} // namespace

TEST_F(PointerPicker, DrawsTheTablesAndTexts) {
    VideoMemory before = video.cells;
    then_check([] {
        // The table starts at row 8 with 16 codes to a row, two columns apart: code 200 is 12 * 16
        // + 8, so it stands at row 20, column 16.
        for (int code = 0; code < 256; ++code)
            EXPECT_EQ(char_at(8 + code / 16, 2 * (code % 16)), code);
        // The palette shows every attribute once, with the background chosen by the row and the
        // foreground by the column.
        for (int i = 0; i < 16; ++i)
            for (int j = 0; j < 16; ++j) {
                EXPECT_EQ(char_at(1 + i, 60 + j), '*');
                EXPECT_EQ(attr_at(1 + i, 60 + j), 16 * i + j);
            }
        // The literal is split because the E of EXIT is a hex digit and would join the \xBA
        // escape.
        EXPECT_EQ(row_text(2, 2, 52), "Set mouse pointer.  Right button exits.        \xBA"
                                      "EXIT");
        EXPECT_EQ(row_text(3, 2, 31), "Click on Attribute at right >>>");
        EXPECT_EQ(row_text(4, 2, 31), "or on character desired below \x19");
        EXPECT_EQ(row_text(6, 2, 15), "MOUSE POINTER >");
        EXPECT_EQ(char_at(5, 19), 0xC9);
        EXPECT_EQ(char_at(7, 21), 0xBC);
        EXPECT_EQ(char_at(1, 49), 0xC9);
        EXPECT_EQ(char_at(3, 54), 0xBC);
        EXPECT_EQ(char_at(6, 20), 0x08) << "the sample";
        EXPECT_EQ(attr_at(6, 20), 0x4E);
        int pointer_row = 0, pointer_col = 0;
        EXPECT_FALSE(mouse_pointer_shown(pointer_row, pointer_col)) << "the program puts no pointer anywhere";
        // Mouse coordinates count 8 to a cell: 79 * 8 = 632 and 24 * 8 = 192 are the last column
        // and row.
        EXPECT_EQ(mouse_state.x_max, 632);
        EXPECT_EQ(mouse_state.y_max, 192);
    });
    press(key_esc);
    mouse_pointer_picker();
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(mouse_state.x_min, 8) << "the limits come back";
    EXPECT_EQ(mouse_state.y_max, 192);
}

TEST_F(PointerPicker, ClicksPickTheCharacterAndTheColour) {
    click(12, 6); // code 4 * 16 + 3
    then_check([] {
        EXPECT_EQ(char_at(6, 20), 0x43);
        EXPECT_EQ(mouse_driver.pointer_char, 0x43) << "the driver's pointer follows";
    });
    click(3, 70); // palette row 2, column 10
    then_check([] {
        // Row 3 is palette row 2 and column 70 is palette column 10, giving 2 * 16 + 10 = 2Ah.
        EXPECT_EQ(attr_at(6, 20), 0x2A);
        EXPECT_EQ(mouse_driver.pointer_attr, 0x2A);
    });
    click(2, 52); // EXIT
    mouse_pointer_picker();
    EXPECT_EQ(settings.mouse_pointer_char, 0x43);
    EXPECT_EQ(settings.mouse_pointer_attr, 0x2A);
}

TEST_F(PointerPicker, ABlankBetweenCharactersAndOtherPlaces) {
    // A click on the gap picks a blank as the pointer character. The later clicks and the key
    // change nothing, and the right button ends the picker.
    click(9, 5);   // between codes 18 and 19
    click(20, 40); // nowhere
    click(2, 48);  // beside EXIT
    type("x");
    click(20, 40, true);
    mouse_pointer_picker();
    EXPECT_EQ(settings.mouse_pointer_char, ' ');
    EXPECT_EQ(settings.mouse_pointer_attr, 0x4E);
}

namespace {

class ScrollSpeed : public ScriptedTest {};

} // namespace

TEST_F(ScrollSpeed, ShowsThePromptAndTheCurrentSpeed) {
    VideoMemory before = video.cells;
    then_check([] {
        EXPECT_EQ(row_text(11, 25, 32), "Enter mouse scroll speed (0-100)");
        EXPECT_EQ(row_text(14, 25, 11), "Set at:  80");
        EXPECT_EQ(char_at(10, 20), 0xC9);
        EXPECT_EQ(char_at(15, 60), 0xBC);
        EXPECT_TRUE(video.cursor.visible);
        // The input cursor waits on the row below the prompt, not beside the current speed.
        EXPECT_EQ(video.cursor.row, 12);
        EXPECT_EQ(video.cursor.col, 33);
    });
    press(key_esc);
    ask_mouse_scroll_speed();
    EXPECT_EQ(video.cells, before);
    EXPECT_FALSE(video.cursor.visible);
}

TEST_F(ScrollSpeed, Entries) {
    struct Case {
        const char* keys;
        uint8_t speed;
        unsigned error_tones;
    } cases[] = {
        {"250\r", 100, 0},
        {"0\r", 0, 0},
        {"100\r", 100, 0},
        {"99\r", 99, 0},
        {"\r", 80, 0},
        {"\x1b", 80, 0},
        {"7x\r", 80, 1},
        {"5\x08"
         "3\r",
         3, 0},
    };
    for (const Case& c : cases) {
        // Speed and tone counts are reset for each case, since several cases expect the old 80 to
        // survive.
        settings.mouse_scroll_speed = 80;
        tones_sounded = {};
        type(c.keys);
        ask_mouse_scroll_speed();
        EXPECT_EQ(settings.mouse_scroll_speed, c.speed) << c.keys;
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.keys;
    }
}
