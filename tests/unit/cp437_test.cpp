/*
 * Checks the code page 437 tables against known Unicode characters, the way back from them, and
 * the fallbacks for terminals without these glyphs.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

TEST(Cp437, ControlRangeGlyphs) {
    EXPECT_EQ(cp437_to_unicode[0x10], U'\u25BA');
    EXPECT_EQ(cp437_to_unicode[0x11], U'\u25C4');
    EXPECT_EQ(cp437_to_unicode[0x18], U'\u2191');
    EXPECT_EQ(cp437_to_unicode[0x19], U'\u2193');
    EXPECT_EQ(cp437_to_unicode[0x0F], U'\u263C');
}

TEST(Cp437, BoxDrawingAndShades) {
    EXPECT_EQ(cp437_to_unicode[0xC9], U'\u2554');
    EXPECT_EQ(cp437_to_unicode[0xCD], U'\u2550');
    EXPECT_EQ(cp437_to_unicode[0xB1], U'\u2592');
    EXPECT_EQ(cp437_to_unicode[0xDB], U'\u2588');
}

TEST(Cp437, EveryGlyphIsDistinctSoTypedCharactersMapBack) {
    // Two bytes with the same glyph would fail here, as the way back can return just one of them.
    for (int i = 0x21; i < 0xFF; ++i) EXPECT_EQ(unicode_to_cp437(cp437_to_unicode[i]), i) << i;
}

TEST(Cp437, FallbacksCoverEveryByte) {
    for (int i = 0; i < 256; ++i) {
        char c = cp437_to_ascii[i];
        EXPECT_TRUE(c >= 0x20 && c < 0x7F) << i;
    }
    // The letters are those of the terminal's alternate character set: q is a horizontal line, l
    // an upper left corner.
    EXPECT_EQ(cp437_acs_letter(0xCD), 'q');
    EXPECT_EQ(cp437_acs_letter(0xC9), 'l');
    // Zero means that the byte has no line drawing letter.
    EXPECT_EQ(cp437_acs_letter('A'), 0);
}
