// The boxed page header at the top of every copy: the file name, the date and time of
// printing and the file's own date and time.
#pragma once

#include "platform/dosfs.h"

#include <cstdint>
#include <vector>

// The header's six lines; `input` gives the file date.
[[nodiscard]] std::vector<uint8_t> page_header(DosHandle input);
