#include "platform/cell_colours.h"

namespace {

// Black on the light backgrounds (green, cyan, brown, light grey), white on the dark ones.
int contrasting_foreground(int bg) {
    bool light = bg == 2 || bg == 3 || bg == 6 || bg == 7;
    return light ? 0 : 7;
}

// The monochrome adapter: normal, intense, underline, reverse, blink, or nothing.
CellColours mono_colours(uint8_t attr) {
    CellColours c;
    c.blink = (attr & 0x80) != 0;
    int fg = attr & 0x07, bg = (attr >> 4) & 0x07;
    bool intense = (attr & 0x08) != 0;
    if (fg == 0 && (bg == 0 || bg == 7)) {
        // Black on black hides the text; black on light grey is the reverse bar.
        c.invisible = bg == 0;
        c.reverse = bg == 7;
        return c;
    }
    c.bold = intense;
    c.reverse = intense && fg == bg;
    c.underline = !c.reverse && fg == 1;
    return c;
}

} // namespace

CellColours cell_colours(uint8_t attr, ColourDepth depth) {
    if (depth == ColourDepth::mono) return mono_colours(attr);
    CellColours c;
    c.fg = attr & 0x0F;
    c.bg = (attr >> 4) & 0x07;
    c.blink = (attr & 0x80) != 0;
    if (depth == ColourDepth::sixteen) {
        if (c.blink && (c.bg | 0x08) != c.fg) c.bg |= 0x08;
    } else if (c.fg & 0x08) {
        c.bold = true;
        c.fg &= 0x07;
        if (c.fg == c.bg) c.fg = contrasting_foreground(c.bg);
    }
    if (c.fg == c.bg && !c.bold) {
        // A blank keeps pair 0 free.
        c.invisible = true;
        c.fg = c.bg == 0 ? 7 : 0;
    }
    return c;
}
