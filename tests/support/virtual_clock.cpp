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
        date.year = uint16_t(tm.tm_year + 1900);
        date.month = uint8_t(tm.tm_mon + 1);
        date.day = uint8_t(tm.tm_mday);
        date.day_of_week = uint8_t(tm.tm_wday);
        time.hour = uint8_t(tm.tm_hour);
        time.minute = uint8_t(tm.tm_min);
        time.second = uint8_t(tm.tm_sec);
        time.hundredths = uint8_t(micros % 1'000'000 / 10'000);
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
    virtual_clock.micros = (int64_t(timegm(&tm)) * 100 + time.hundredths) * 10'000;
    clock_install(virtual_clock);
}

void virtual_clock_advance_ms(uint64_t ms) {
    virtual_clock.micros += int64_t(ms) * 1000;
}
