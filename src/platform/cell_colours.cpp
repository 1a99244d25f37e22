/*
 * Splits the attribute byte into colour numbers and flags, then fits them to the depth.
 */
#include "platform/cell_colours.h"

CellColours cell_colours(uint8_t attr, ColourDepth depth) {
    CellColours c;
    c.fg = attr & 0x0F;
    c.bg = (attr >> 4) & 0x07;
    c.blink = (attr & 0x80) != 0;
    if (depth == ColourDepth::sixteen) {
        // Attribute 0x99 keeps background 1, since 9 would equal its foreground.
        if (c.blink && (c.bg | 0x08) != c.fg) c.bg |= 0x08;
    } else if (c.fg & 0x08) {
        c.bold = true;
        c.fg &= 0x07;
    }
    if (c.fg == c.bg && !c.bold) {
        // A blank keeps pair 0 free.
        c.invisible = true;
        c.fg = c.bg == 0 ? 7 : 0;
    }
    return c;
}
