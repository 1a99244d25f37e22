// Every allocation through operator new in the test program is counted, so a test can
// tell how many allocations a call makes.
#pragma once

#include <cstdint>

uint64_t allocations_so_far();
