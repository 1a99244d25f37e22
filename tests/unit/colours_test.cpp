/*
 * Runs colour_setup() on queued keys, clicks and checks, then looks at the settings it leaves. The
 * palette is a 16 by 16 block at rows 1 to 16 and columns 60 to 75, where a cell's place gives its
 * attribute. A letter chooses the item to edit, the arrows move the picker, and Enter stores the
 * picked attribute in that item. The input that ends the screen has to be queued before each call.
 */
#include "core/settings.h"
#include "platform/video.h"
#include "setup/colours.h"
#include "test_support.h"

#include <string>

namespace {

class Colours : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
    }
};

// Where the picker stands: the palette cell that shows character 08h.
struct PaletteCell {
    // Stays at -1 when no palette cell shows the picker, so a position check then fails.
    int row = -1, col = -1;
};
PaletteCell picker_cell() {
    PaletteCell found;
    for (int r = 1; r <= 16; ++r)
        for (int c = 60; c <= 75; ++c)
            if (char_at(r, c) == 0x08) found = {r, c};
    return found;
}

void repeat(Key k, int n) {
    for (int i = 0; i < n; ++i) press(k);
}

} // namespace

TEST_F(Colours, DrawsThePaletteTheTextsAndTheItems) {
    VideoMemory before = video.cells;
    then_check([] {
        for (int r = 1; r <= 16; ++r)
            for (int c = 60; c <= 75; ++c) {
                // The row gives the high four bits and the column the low four: row 2, column 61
                // is 1 * 16 + 1 = 0x11.
                EXPECT_EQ(attr_at(r, c), (r - 1) * 16 + (c - 60));
                // The first cell holds the picker, so it shows 08h in place of the star.
                if (r != 1 || c != 60) {
                    EXPECT_EQ(char_at(r, c), '*');
                }
            }
        EXPECT_EQ(row_text(1, 1, 34), "Pick one of these to change colors");
        EXPECT_EQ(row_text(2, 1, 45),
                  " \x1F              \x1F          \x1F       \x1F        \x1F");
        EXPECT_EQ(row_text(4, 1, 51), "[N]ormal text  [H]ilight  [M]ark  [T]oday  [C]ursor");
        // Columns of the five bracketed letters, the keys that choose an item.
        for (int col : {2, 17, 28, 36, 45})
            EXPECT_EQ(attr_at(4, col), settings.color_highlight) << col;
        EXPECT_EQ(attr_at(4, 3), settings.color_normal);
        EXPECT_EQ(row_text(6, 1, 38), "Here is what your text will look like.");
        EXPECT_EQ(row_text(7, 1, 17), "in NORMAL   text.");
        EXPECT_EQ(row_text(9, 1, 42), "Cursor to the desired color attribute --->");
        EXPECT_EQ(row_text(10, 1, 39), "then press [Enter].     [Esc] to leave.");
        EXPECT_EQ(row_text(2, 50, 8), "NORMAL  ");
        EXPECT_EQ(row_text(1, 50, 8), " Color: ");
        EXPECT_EQ(attr_at(1, 50), 0x00) << "in the picked attribute";
        EXPECT_EQ(char_at(1, 60), 0x08);
        // Two marks point at the picker from outside the palette: one in row 0 above its column,
        // one in column 59 beside its row.
        EXPECT_EQ(char_at(0, 60), 0x1F);
        EXPECT_EQ(char_at(1, 59), 0x10);
        const char* names[] = {"NORMAL  ", "HIGHLITE", "MARK    ", "TODAY   ", "CURSOR  "};
        const uint8_t attrs[] = {settings.color_normal, settings.color_highlight,
                                 settings.color_mark, settings.color_today, settings.color_cursor};
        // Each item's name is drawn in that item's own current colour, in rows 18 to 22.
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(row_text(18 + i, 60, 8), names[i]);
            EXPECT_EQ(attr_at(18 + i, 60), attrs[i]);
        }
    });
    press(key_esc);
    EXPECT_EQ(colour_setup(), NextStep::rebuild) << "the main screen is drawn again";
    EXPECT_EQ(video.cells, before);
}

TEST_F(Colours, TheTopLeftCellGivesBlackOnBlack) {
    // The picker has not moved from the first cell, so Enter stores attribute 0x00.
    type("n\r");
    then_check([] { EXPECT_EQ(attr_at(7, 4), 0x00) << "the sample shows the new colour"; });
    press(key_esc);
    (void)colour_setup();
    EXPECT_EQ(settings.color_normal, 0x00);
}

TEST_F(Colours, TheLowerHalfOfThePaletteSetsTheBlinkBit) {
    type("c");
    // Eight down and fourteen right lead to row 9, column 74: 8 * 16 + 14 = 142 = 0x8E. From row 9
    // on, the attribute is 0x80 or more, which is the blink bit.
    repeat(key_down, 8);
    repeat(key_right, 14);
    then_check([] {
        EXPECT_EQ(row_text(2, 50, 8), "CURSOR  ");
        EXPECT_EQ(attr_at(1, 50), 0x8E);
    });
    type("\r");
    press(key_esc);
    (void)colour_setup();
    EXPECT_EQ(settings.color_cursor, 0x8E);
    EXPECT_EQ(settings.color_normal, 0x07) << "only the edited item changes";
}

TEST_F(Colours, ThePickerStaysInsideThePaletteAndMovesItsMarks) {
    // At the top left corner both keys leave the picker where it is; it does not wrap round to the
    // other side.
    press(key_up);
    press(key_left);
    then_check([] {
        EXPECT_EQ(picker_cell().row, 1);
        EXPECT_EQ(picker_cell().col, 60);
    });
    press(key_down);
    press(key_right);
    then_check([] {
        EXPECT_EQ(picker_cell().row, 2);
        EXPECT_EQ(picker_cell().col, 61);
        EXPECT_EQ(char_at(1, 60), '*') << "the cell left behind";
        EXPECT_EQ(char_at(0, 61), 0x1F);
        EXPECT_EQ(char_at(0, 60), ' ');
        EXPECT_EQ(char_at(2, 59), 0x10);
        EXPECT_EQ(char_at(1, 59), ' ');
    });
    // Twenty steps are more than the palette has either way, so the picker stops at the last cell,
    // 15 * 16 + 15 = 0xFF.
    repeat(key_down, 20);
    repeat(key_right, 20);
    then_check([] {
        EXPECT_EQ(picker_cell().row, 16);
        EXPECT_EQ(picker_cell().col, 75);
        EXPECT_EQ(attr_at(1, 50), 0xFF);
    });
    // Neither an unassigned letter nor a click inside the palette stores a colour, and without
    // Enter the moves above change no setting either.
    type("x");
    click(5, 65);
    press(key_esc);
    (void)colour_setup();
    EXPECT_EQ(settings.color_normal, 0x07);
}

TEST_F(Colours, ASecondOpeningKeepsTheItemButNotThePicker) {
    type("t");
    press(key_down);
    press(key_esc);
    (void)colour_setup();
    // Queued after the first call has returned, so it runs in the second opening.
    then_check([] {
        EXPECT_EQ(row_text(2, 50, 8), "TODAY   ");
        EXPECT_EQ(picker_cell().row, 1);
        EXPECT_EQ(picker_cell().col, 60);
    });
    // No item letter is typed: Enter goes to TODAY, kept from the first opening. The result 0x00
    // also proves the picker's return, since one row down would have given 0x10.
    type("\r");
    click(3, 3, true);
    (void)colour_setup();
    EXPECT_EQ(settings.color_today, 0x00);
}
