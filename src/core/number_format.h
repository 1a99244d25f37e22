// Decimal numbers, dates and times in fixed-width fields, for the screen and for the
// print stream, from the one set of date fields the reads below fill. The screen writers
// are in ui/screen.h.
#pragma once

#include "dosfs/dosfs.h"

#include <array>
#include <cstdint>
#include <string>

// Month names, entry 0 empty: "Jan." ... "Dec.", four characters each.
extern const std::array<const char*, 13> month_names;

// `value` in `width` positions (1 to 5 digits; wider values keep their low digits);
// leading zeros are blanks unless zero_fill. 0 without zero fill is all blanks.
std::string decimal_field(uint32_t value, int width, bool zero_fill = false);

// A count right-aligned in at least `width` columns with leading blanks; a count with more
// digits is written whole, wider.
std::string count_field(uint64_t value, int width);

// A 32-bit number split as the screen shows it: value / 10000 in high_width positions
// with leading blanks, then the remainder in four digits with leading zeros. Values past
// what high_width holds are shown in a larger unit within the same width.
std::string split_number_field(uint64_t value, int high_width);

// Month, day and year of the date fields: 13 characters ("Jan.  5 1992 "). The screen
// form writes "BOGUS DATE!" for a month of 0 or above 12; the print form writes
// "BOGUS DATE   " above 12 and an empty name for 0.
std::string date_text_screen();
std::string date_text_print();
// Hour and minute in 12-hour form: " 9:05 AM" preceded by a blank (9 characters).
std::string time_text();

void read_today();
void read_now();
// Fills the date fields from an open file's date and time words.
bool read_file_date_time(DosHandle handle);
void unpack_date_words(uint16_t time_word, uint16_t date_word);

// Back to the state at start: the date fields of 1 January 1980, midnight.
void number_format_reset_state();
