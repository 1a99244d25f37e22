// Single-sheet feeding: formatted text goes out one byte at a time, with a pause for a
// new sheet at every page end.
#pragma once

#include "print/formatter.h"
#include "print/output.h"

#include <cstdint>
#include <span>
#include <vector>

struct SheetFeeder {
    uint16_t sheet_number = 1;
    bool first_sheet = true; // the next prompt is the copy's first (its number stays)
    PageRange range;
    // After a page end the prompt waits for the first byte that prints something, and
    // the line ends and blanks before it wait with it: a page that never gets text
    // asks for no sheet.
    bool prompt_due = false;
    std::vector<uint8_t> held;
};

// The prompt for the next sheet; false when it was cancelled with Esc.
[[nodiscard]] bool sheet_prompt(SheetFeeder& feeder);
// Writes formatted output byte by byte, page-end marks left out, with a prompt for the
// page after every form feed and page-end mark; sheet_cancelled when a prompt was
// cancelled (what waited for it is dropped). A slow device's waits ask `probe`, as
// write_byte does; what stopped one is returned.
[[nodiscard]] AbortStatus write_single_sheet(OutputState& out, std::span<const uint8_t> bytes,
                                             SheetFeeder& feeder, const AbortProbe& probe);
// The end of a copy: what waited for a prompt goes out without one.
[[nodiscard]] AbortStatus release_sheet(OutputState& out, SheetFeeder& feeder,
                                        const AbortProbe& probe);
