// A clock for tests: it stands still until the program sleeps or a test moves it on.
#pragma once

#include "platform/clock.h"

#include <cstdint>

// Puts the virtual clock in at the given local date and time.
void clock_use_virtual(const DosDate& date, const DosTime& time);
void virtual_clock_advance_ms(uint64_t ms);
