#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace {

bool virtual_clock = false;
int64_t virtual_centis = 0; // local time, hundredths since 1970-01-01 00:00

void from_tm(const std::tm& tm, int centis, DosDate& date, DosTime& time) {
    date.year = uint16_t(tm.tm_year + 1900);
    date.month = uint8_t(tm.tm_mon + 1);
    date.day = uint8_t(tm.tm_mday);
    date.day_of_week = uint8_t(tm.tm_wday);
    time.hour = uint8_t(tm.tm_hour);
    time.minute = uint8_t(tm.tm_min);
    time.second = uint8_t(tm.tm_sec);
    time.hundredths = uint8_t(centis);
}

void sleep_timespec(timespec ts) {
    while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {}
}

} // namespace

void clock_read(DosDate& date, DosTime& time) {
    std::tm tm{};
    if (virtual_clock) {
        time_t secs = time_t(virtual_centis / 100);
        gmtime_r(&secs, &tm);
        from_tm(tm, int(virtual_centis % 100), date, time);
        return;
    }
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    localtime_r(&now.tv_sec, &tm);
    from_tm(tm, int(now.tv_nsec / 10'000'000), date, time);
}

DosDate clock_date() {
    DosDate d;
    DosTime t;
    clock_read(d, t);
    return d;
}

DosTime clock_time() {
    DosDate d;
    DosTime t;
    clock_read(d, t);
    return t;
}

void clock_sleep_hundredths(unsigned n) {
    if (virtual_clock) {
        virtual_centis += n;
        return;
    }
    sleep_timespec({time_t(n / 100), long(n % 100) * 10'000'000L});
}

void clock_sleep_microseconds(unsigned n) {
    if (virtual_clock) {
        virtual_centis += n / 10'000;
        return;
    }
    sleep_timespec({time_t(n / 1'000'000), long(n % 1'000'000) * 1000L});
}

uint64_t clock_steady_ms() {
    if (virtual_clock) return uint64_t(virtual_centis) * 10;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec / 1'000'000);
}

void clock_use_virtual(const DosDate& date, const DosTime& time) {
    std::tm tm{};
    tm.tm_year = date.year - 1900;
    tm.tm_mon = date.month - 1;
    tm.tm_mday = date.day;
    tm.tm_hour = time.hour;
    tm.tm_min = time.minute;
    tm.tm_sec = time.second;
    virtual_centis = int64_t(timegm(&tm)) * 100 + time.hundredths;
    virtual_clock = true;
}

bool clock_is_virtual() { return virtual_clock; }
