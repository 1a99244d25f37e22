// The boxed page header at the top of every copy: the file name, the date and time of
// printing and the file's own date and time.
#pragma once

#include "core/utf8.h"
#include "dosfs/dosfs.h"

#include <cstdint>
#include <string_view>
#include <vector>

// The header's six lines for the file `file_name` (its real name); `input` gives the file
// date. In UTF-8 (the header of a UTF-8 file redirected) the box is in UTF-8 and the name
// is the file's real one.
[[nodiscard]] std::vector<uint8_t> page_header(std::string_view file_name, DosHandle input,
                                               TextEncoding encoding = TextEncoding::cp437);
