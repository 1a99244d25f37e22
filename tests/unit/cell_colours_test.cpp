#include "platform/cell_colours.h"

#include <gtest/gtest.h>

TEST(CellColours, BlinkKeepsTheTextReadable) {
    struct Case {
        uint8_t attr;
        ColourDepth depth;
        int fg, bg;
        bool blink, bold, invisible;
    } const cases[] = {
        {0x1E, ColourDepth::sixteen, 14, 1, false, false, false},
        {0x9E, ColourDepth::sixteen, 14, 9, true, false, false}, // bright blue behind
        {0xEE, ColourDepth::sixteen, 14, 6, true, false, false}, // the list cursor blinking
        {0xF7, ColourDepth::sixteen, 7, 15, true, false, false}, // grey on bright white
        {0xFF, ColourDepth::sixteen, 15, 7, true, false, false}, // white on white would hide
        {0x77, ColourDepth::sixteen, 0, 7, false, false, true},  // hidden as the PC hides it
        {0xEE, ColourDepth::eight, 6, 6, true, true, false},     // bold yellow on brown
        {0x66, ColourDepth::eight, 0, 6, false, false, true},
    };
    for (const Case& c : cases) {
        CellColours got = cell_colours(c.attr, c.depth);
        SCOPED_TRACE(int(c.attr));
        EXPECT_EQ(got.fg, c.fg);
        EXPECT_EQ(got.bg, c.bg);
        EXPECT_EQ(got.blink, c.blink);
        EXPECT_EQ(got.bold, c.bold);
        EXPECT_EQ(got.invisible, c.invisible);
    }
}
