// A clock for tests: it stands still until the program sleeps or a test moves it on.
#pragma once

#include "platform/clock.h"

#include <cstdint>

// Puts the virtual clock in at the given local date and time, standing still.
void clock_use_virtual(const DosDate& date, const DosTime& time);
void virtual_clock_advance_ms(uint64_t ms);
// From now on every read of the steady count moves the clock on by `ms` first, as if each
// look at the clock came that much later: time passes in a wait the program cannot leave
// (a call into a library) without the test waiting for it.
void virtual_clock_step_each_read(uint64_t ms);
