// The DOS clock: local date and time of day with hundredths. Tests switch it to a
// virtual clock that moves only when the program waits.
#pragma once

#include <cstdint>

struct DosDate {
    uint16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
    uint8_t day_of_week = 0; // 0 = Sunday
};

struct DosTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    uint8_t hundredths = 0;
};

void clock_read(DosDate& date, DosTime& time);
DosDate clock_date();
DosTime clock_time();

// Sleeps without spinning; on the virtual clock it only moves the clock on.
void clock_sleep_hundredths(unsigned n);
void clock_sleep_microseconds(unsigned n);

// Milliseconds of a steady clock (virtual when the virtual clock is in use).
uint64_t clock_steady_ms();

void clock_use_virtual(const DosDate& date, const DosTime& time);
bool clock_is_virtual();
