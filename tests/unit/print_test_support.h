// Helpers of the printing tests: the formatter run on a text into a string, and the
// file list drawn with given names and tags.
#pragma once

#include "browser/file_table.h"
#include "format_copy.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/formatter_options.h"
#include "test_support.h"

#include <algorithm>
#include <string>
#include <string_view>

// The same with the options the settings record gives.
inline std::string format_copy(std::string_view input, std::size_t block,
                               std::string_view header = {}) {
    return format_copy(input, block, formatter_options(settings), header);
}

inline std::string visible(std::string_view bytes) {
    std::string s;
    for (unsigned char c : bytes) {
        if (c == '\r')
            s += "\\r";
        else if (c == '\n')
            s += "\\n\n";
        else if (c == '\f')
            s += "\\f";
        else if (c < 32 || c >= 127) {
            static const char* hex = "0123456789abcdef";
            s += "\\x";
            s += hex[c >> 4];
            s += hex[c & 15];
        } else
            s += char(c);
    }
    return s;
}
