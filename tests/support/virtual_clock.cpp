/*
 * Gives the program a simulated clock, held as one microsecond count. The date and time, the
 * steady count and file timestamps are all worked out from that count, so they move together.
 * Setting the clock replaces the count, clears the step and installs the shared instance.
 */
#include "virtual_clock.h"

#include <ctime>

namespace {

class VirtualClock final : public Clock {
  public:
    int64_t micros = 0;   // local time since 1970-01-01 00:00
    uint64_t step_ms = 0; // moved on by at each read of the steady count

    void read(DosDate& date, DosTime& time) override {
        time_t secs = time_t(micros / 1'000'000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        dos_date_time_of(tm, int(micros % 1'000'000 / 10'000), date, time);
    }

    uint64_t steady_ms() override {
        micros += int64_t(step_ms) * 1000;
        return uint64_t(micros / 1000);
    }

    // Its local time as the timestamp of a file made now (since 1970, UTC).
    timespec wall_time() override {
        time_t secs = time_t(micros / 1'000'000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        // gmtime_r leaves this at 0; with -1, mktime decides for itself whether daylight saving
        // applies to that local time.
        tm.tm_isdst = -1;
        return {mktime(&tm), long(micros % 1'000'000) * 1000};
    }

    void sleep_microseconds(uint64_t n) override { micros += int64_t(n); }
};

VirtualClock virtual_clock;

} // namespace

void clock_use_virtual(const DosDate& date, const DosTime& time) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    // timegm reads the fields without a time zone, matching gmtime_r in read(). 25 hundredths add
    // 250,000 microseconds, which read() turns back into 25.
    virtual_clock.micros = (int64_t(timegm(&tm)) * 100 + time.hundredths) * 10'000;
    virtual_clock.step_ms = 0;
    clock_install(virtual_clock);
}

void virtual_clock_advance_ms(uint64_t ms) {
    virtual_clock.micros += int64_t(ms) * 1000;
}

void virtual_clock_step_each_read(uint64_t ms) {
    virtual_clock.step_ms = ms;
}
