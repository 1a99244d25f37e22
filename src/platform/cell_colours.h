// How a PC text attribute shows on a terminal of 8 or 16 colours, or on one without
// colours. Pure, so it is tested without a terminal.
#pragma once

#include <cstdint>

enum class ColourDepth : uint8_t { mono, eight, sixteen };

struct CellColours {
    int fg = 7, bg = 0; // PC colour numbers (not used without colours)
    bool blink = false;
    bool bold = false;      // eight colours: the bright foreground; mono: intense
    bool invisible = false; // text in its background colour: shown as a blank
    bool reverse = false;   // mono: a bar (the list cursor)
    bool underline = false; // mono: a blue foreground, as on the monochrome adapter
};

// Bit 7 blinks and, with sixteen colours, brightens the background, so both readings of
// it are visible; where the bright background would hide the text, the attribute's own
// background stays and the blink shows it.
// With eight colours the bright foregrounds are bold of their colour number, which many
// terminals draw in the plain colour: a bright foreground on the background of its own
// number (the list cursor, yellow on brown) takes black or white instead, whichever
// stands out from that background.
// Without colours a bright foreground on the background of its own number is a bar in
// reverse video, so that the list cursor differs from a tagged file (bold).
[[nodiscard]] CellColours cell_colours(uint8_t attr, ColourDepth depth);
