// Single-sheet feeding: formatted text goes out one byte at a time, with a pause for a
// new sheet at every page end.
#pragma once

#include "print/formatter.h"

#include <cstdint>
#include <span>

struct SheetFeeder {
    uint16_t sheet_number = 1;
    bool first_sheet = true; // the next prompt is the copy's first (its number stays)
    PageRange range;
};

// The prompt for the next sheet; false when it was cancelled with Esc.
[[nodiscard]] bool sheet_prompt(SheetFeeder& feeder);
// Writes formatted output byte by byte, page-end marks left out, with a prompt after
// every form feed and page-end mark; sheet_cancelled when a prompt was cancelled.
[[nodiscard]] AbortStatus write_single_sheet(std::span<const uint8_t> bytes, SheetFeeder& feeder);
