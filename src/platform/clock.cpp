/*
 * Sends every time query and sleep through one installed Clock, by default the system's. The free
 * functions forward to it, converting units where needed, so replacing the pointer changes the
 * time source for all of them at once.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace {

class SystemClock final : public Clock {
  public:
    void read(DosDate& date, DosTime& time) override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        std::tm tm{};
        localtime_r(&now.tv_sec, &tm);
        // Whole division by ten million maps the nanoseconds to 0 to 99.
        dos_date_time_of(tm, int(now.tv_nsec / 10'000'000), date, time);
    }

    // The coarse clock is read without a system call; its steps of a few milliseconds
    // are fine for everything the program times.
    uint64_t steady_ms() override {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
        return uint64_t(now.tv_sec) * 1000 + uint64_t(now.tv_nsec / 1'000'000);
    }

    timespec wall_time() override {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        return now;
    }

    void sleep_microseconds(uint64_t n) override {
        // nanosleep wants less than a second in tv_nsec: 1,500,000 microseconds become 1 s and
        // 500,000,000 ns.
        timespec ts{time_t(n / 1'000'000), long(n % 1'000'000) * 1000L};
        // An interrupted nanosleep writes the unslept time back into ts, so the retry sleeps only
        // the rest.
        while (nanosleep(&ts, &ts) == -1 && errno == EINTR) {
        }
    }
};

// The system's clock keeps nothing; the one installed is the module's only state.
SystemClock the_system_clock;
// Not owned: an installed clock must outlive its use here.
Clock* installed = &the_system_clock;

} // namespace

void dos_date_time_of(const std::tm& tm, int hundredths, DosDate& date, DosTime& time) {
    // std::tm counts years from 1900 and months from 0.
    date.year = uint16_t(tm.tm_year + 1900);
    date.month = uint8_t(tm.tm_mon + 1);
    date.day = uint8_t(tm.tm_mday);
    date.day_of_week = uint8_t(tm.tm_wday);
    time.hour = uint8_t(tm.tm_hour);
    time.minute = uint8_t(tm.tm_min);
    time.second = uint8_t(tm.tm_sec);
    time.hundredths = uint8_t(hundredths);
}

void clock_install(Clock& clock) {
    installed = &clock;
}

void clock_reset_state() {
    installed = &the_system_clock;
}

void clock_read(DosDate& date, DosTime& time) {
    installed->read(date, time);
}

// For a date and time that belong together use clock_read; separate calls can fall on either side
// of midnight.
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
    // Widened before multiplying, since 32 bits would wrap from 429,497 hundredths on.
    installed->sleep_microseconds(uint64_t(n) * 10'000);
}

void clock_sleep_microseconds(unsigned n) {
    installed->sleep_microseconds(n);
}

uint64_t clock_steady_ms() {
    return installed->steady_ms();
}

timespec clock_wall_time() {
    return installed->wall_time();
}
