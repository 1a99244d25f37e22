/*
 * Sends print bytes on one by one and stops for a fresh sheet where a page ends. A page end only
 * marks a prompt as due; blanks after it are held back until a byte with something to print
 * arrives, so trailing blanks ask for no sheet. The feeder carries this state between calls, and
 * release_sheet writes what is held.
 */
#include "print/single_sheet.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "print/output.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <string>

namespace {

const std::string sheet_band(34, '\xB0');

// Must stay below sheet_band, which is built at run time in order of definition.
const PlacedText prompt_texts[] = {
    {8, 9, sheet_band},
    {9, 9, "S I N G L E   S H E E T   F E E D"},
    {10, 9, sheet_band},
    {12, 9, "Insert page:       and press a key."},
};

// For pages 3 to 5 the difference is 2, so the prompt that raises the sheet number to 3 is the
// last.
bool prompts_left(const SheetFeeder& feeder) {
    return !(feeder.range.active &&
             feeder.sheet_number > feeder.range.last_page - feeder.range.start_page);
}

} // namespace

bool sheet_prompt(SheetFeeder& feeder) {
    if (feeder.first_sheet)
        feeder.first_sheet = false;
    else
        ++feeder.sheet_number;
    ScopedDrawingState s;
    open_framed_window(7, 7, 18, 63, settings.color_highlight);
    put_strings_at(prompt_texts);
    set_cursor(12, 21);
    put_decimal(feeder.sheet_number, 5);
    wait_buttons_released();
    KeyOrClick answer = wait_key_or_click();
    wait_buttons_released();
    close_window();
    // Esc, by character or scan code, cancels; a click or another key goes on.
    return !(answer.is_key && (key_char(answer.key) == 27 || key_scan(answer.key) == 1));
}

AbortStatus write_single_sheet(OutputState& out, std::span<const uint8_t> bytes,
                               SheetFeeder& feeder, const AbortProbe& probe) {
    for (uint8_t b : bytes) {
        // The mark itself is not written.
        if (b == page_end_mark) {
            feeder.prompt_due = true;
            continue;
        }
        if (feeder.prompt_due) {
            if (b == 13 || b == 10 || b == ' ') {
                feeder.held.push_back(b);
                continue;
            }
            feeder.prompt_due = false;
            if (prompts_left(feeder) && !sheet_prompt(feeder)) {
                feeder.held.clear();
                return AbortStatus::sheet_cancelled;
            }
            if (AbortStatus stop = release_sheet(out, feeder, probe); stop != AbortStatus::none)
                return stop;
        }
        if (AbortStatus stop = write_byte(out, b, probe); stop != AbortStatus::none) return stop;
        if (b == 12) feeder.prompt_due = true;
    }
    return AbortStatus::none;
}

AbortStatus release_sheet(OutputState& out, SheetFeeder& feeder, const AbortProbe& probe) {
    AbortStatus stop = AbortStatus::none;
    for (uint8_t b : feeder.held)
        if ((stop = write_byte(out, b, probe)) != AbortStatus::none) break;
    // Cleared after a failure too, which drops the unwritten rest.
    feeder.held.clear();
    feeder.prompt_due = false;
    return stop;
}
