/*
 * Keeps time as one count of microseconds, from which both the calendar reads and the steady
 * milliseconds are derived, so setting a new date moves the steady clock too.
 */
#include "virtual_clock.h"

#include <ctime>

namespace {

class VirtualClock final : public Clock {
  public:
    int64_t micros = 0; // local time since 1970-01-01 00:00

    void read(DosDate& date, DosTime& time) override {
        time_t secs = time_t(micros / 1'000'000);
        std::tm tm{};
        gmtime_r(&secs, &tm);
        dos_date_time_of(tm, int(micros % 1'000'000 / 10'000), date, time);
    }

    uint64_t steady_ms() override { return uint64_t(micros / 1000); }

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
    // timegm takes the fields as UTC, as gmtime_r does in read, so the host's time zone cannot
    // shift the date.
    virtual_clock.micros = (int64_t(timegm(&tm)) * 100 + time.hundredths) * 10'000;
    clock_install(virtual_clock);
}

void virtual_clock_advance_ms(uint64_t ms) {
    virtual_clock.micros += int64_t(ms) * 1000;
}
