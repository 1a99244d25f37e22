// libFuzzer entry; FUZZ_ENTRY names the target of fuzz_targets.h.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) { return FUZZ_ENTRY(data, size); }
