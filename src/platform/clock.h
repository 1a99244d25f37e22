// The DOS clock: local date and time of day with hundredths, a steady millisecond
// count, and sleeps. The program takes its time from one Clock; the system's is the
// default, and tests put in their own.
#pragma once

#include <cstdint>
#include <ctime>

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

class Clock {
  public:
    virtual ~Clock() = default;
    virtual void read(DosDate& date, DosTime& time) = 0;
    // Milliseconds of a steady clock; cheap enough to ask after every piece of work.
    virtual uint64_t steady_ms() = 0;
    // The time on the scale the file system stamps files with (since 1970, UTC).
    virtual timespec wall_time() = 0;
    // Sleeps without spinning.
    virtual void sleep_microseconds(uint64_t n) = 0;
};

// A broken-down time and its hundredths as the DOS date and time.
void dos_date_time_of(const std::tm& tm, int hundredths, DosDate& date, DosTime& time);

// The clock every routine below uses from now on.
void clock_install(Clock& clock);
// Back to the system's clock.
void clock_reset_state();

void clock_read(DosDate& date, DosTime& time);
DosDate clock_date();
DosTime clock_time();

void clock_sleep_hundredths(unsigned n);
void clock_sleep_microseconds(unsigned n);

uint64_t clock_steady_ms();
timespec clock_wall_time();
