// How a PC text attribute shows on a terminal of 8 or 16 colours. Pure, so it is tested
// without a terminal.
#pragma once

#include <cstdint>

enum class ColourDepth : uint8_t { eight, sixteen };

struct CellColours {
    int fg = 7, bg = 0; // PC colour numbers
    bool blink = false;
    bool bold = false;      // eight colours: the bright foreground
    bool invisible = false; // text in its background colour: shown as a blank
};

// Bit 7 blinks and, with sixteen colours, brightens the background, so both readings of
// it are visible; where the bright background would hide the text, the attribute's own
// background stays and the blink shows it.
[[nodiscard]] CellColours cell_colours(uint8_t attr, ColourDepth depth);
