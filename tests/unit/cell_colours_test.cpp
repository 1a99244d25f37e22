#include "platform/cell_colours.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    uint8_t attr;
    ColourDepth depth;
    int fg, bg;
    bool blink, bold, invisible;
    bool reverse = false, underline = false;
};

void expect_colours(const Case& c) {
    CellColours got = cell_colours(c.attr, c.depth);
    SCOPED_TRACE(testing::Message()
                 << std::hex << "attribute " << int(c.attr) << " depth " << int(c.depth));
    if (c.depth != ColourDepth::mono) {
        EXPECT_EQ(got.fg, c.fg);
        EXPECT_EQ(got.bg, c.bg);
    }
    EXPECT_EQ(got.blink, c.blink);
    EXPECT_EQ(got.bold, c.bold);
    EXPECT_EQ(got.invisible, c.invisible);
    EXPECT_EQ(got.reverse, c.reverse);
    EXPECT_EQ(got.underline, c.underline);
}

} // namespace

TEST(CellColours, BlinkKeepsTheTextReadable) {
    const Case cases[] = {
        {0x1E, ColourDepth::sixteen, 14, 1, false, false, false},
        {0x9E, ColourDepth::sixteen, 14, 9, true, false, false}, // bright blue behind
        {0xEE, ColourDepth::sixteen, 14, 6, true, false, false}, // the list cursor blinking
        {0xF7, ColourDepth::sixteen, 7, 15, true, false, false}, // grey on bright white
        {0xFF, ColourDepth::sixteen, 15, 7, true, false, false}, // white on white would hide
        {0x77, ColourDepth::sixteen, 0, 7, false, false, true},  // hidden as the PC hides it
        {0xEE, ColourDepth::eight, 0, 6, true, true, false},     // bold black on brown
        {0x66, ColourDepth::eight, 0, 6, false, false, true},
    };
    for (const Case& c : cases) expect_colours(c);
}

// With eight colours a bright foreground is bold of its colour number, which terminals
// that do not brighten bold draw in the plain colour: on the background of that number
// it takes black or white, whichever stands out, and stays bold.
TEST(CellColours, EightColoursNeverDrawABrightForegroundOnItsOwnColour) {
    const Case cases[] = {
        {0x6E, ColourDepth::eight, 0, 6, false, true, false}, // the list cursor, " Press a key "
        {0x08, ColourDepth::eight, 7, 0, false, true, false}, // dark grey on black
        {0x19, ColourDepth::eight, 7, 1, false, true, false},
        {0x2A, ColourDepth::eight, 0, 2, false, true, false},
        {0x3B, ColourDepth::eight, 0, 3, false, true, false},
        {0x4C, ColourDepth::eight, 7, 4, false, true, false},
        {0x5D, ColourDepth::eight, 7, 5, false, true, false},
        {0x7F, ColourDepth::eight, 0, 7, false, true, false},
        // Other colours keep their own.
        {0x1F, ColourDepth::eight, 7, 1, false, true, false}, // menus, tagged files
        {0x4E, ColourDepth::eight, 6, 4, false, true, false}, // the mouse pointer
        {0x31, ColourDepth::eight, 1, 3, false, false, false},
        {0x07, ColourDepth::eight, 7, 0, false, false, false},
        {0x6E, ColourDepth::sixteen, 14, 6, false, false, false},
    };
    for (const Case& c : cases) expect_colours(c);
}

// Without colours, as the monochrome adapter: the list cursor (a bright foreground on the
// background of its own number) is a reverse bar, unlike a tagged file, which is bold.
TEST(CellColours, MonochromeTellsTheCursorFromATaggedFile) {
    const Case cases[] = {
        {0x6E, ColourDepth::mono, 0, 0, false, true, false, true, false},  // the list cursor
        {0xEE, ColourDepth::mono, 0, 0, true, true, false, true, false},   // blinking
        {0x1F, ColourDepth::mono, 0, 0, false, true, false, false, false}, // tagged, menus
        {0x07, ColourDepth::mono, 0, 0, false, false, false, false, false},
        {0x31, ColourDepth::mono, 0, 0, false, false, false, false, true}, // directories
        {0x09, ColourDepth::mono, 0, 0, false, true, false, false, true},  // today's files
        {0x70, ColourDepth::mono, 0, 0, false, false, false, true, false},
        {0x78, ColourDepth::mono, 0, 0, false, false, false, true, false},
        {0x00, ColourDepth::mono, 0, 0, false, false, true, false, false},
        {0x08, ColourDepth::mono, 0, 0, false, false, true, false, false},
        {0x4E, ColourDepth::mono, 0, 0, false, true, false, false, false},
        {0x19, ColourDepth::mono, 0, 0, false, true, false, true, false},
    };
    for (const Case& c : cases) expect_colours(c);
}
