// Single-sheet feeding: the pause for a new sheet at every page end.
#pragma once

#include <cstdint>
#include <span>

// Marks a page end in the output for the pauses; never written itself.
constexpr uint8_t single_sheet_page_end = 0xFF;

// The prompt for the next sheet; false (abort_status 4) when it was cancelled with Esc.
bool sheet_prompt();
// Writes formatted output one byte at a time with a prompt after every page end.
void write_single_sheet(std::span<const uint8_t> bytes);
