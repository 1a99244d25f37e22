// Helpers of the printing tests: the formatter run on a text into a real file, and the
// file list drawn with given names and tags.
#pragma once

#include "browser/file_table.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/output.h"
#include "test_support.h"

#include <algorithm>
#include <string>
#include <string_view>

// Formats `input` as one copy, handed over in blocks of `block` bytes, into a file of
// `dir`; returns the bytes the file received. The formatter state (a page range, say)
// is the caller's.
inline std::string format_copy(const TempDir& dir, std::string_view input, std::size_t block,
                               DosHandle input_file = dos_no_handle) {
    std::string out = dir.file("out.bin");
    output_state = OutputState{};
    device_create_file(out, output_state.device);
    if (begin_copy(input_file)) {
        for (std::size_t i = 0;
             i < input.size() && formatter.abort_status == abort_none && !formatter.range_done;
             i += block) {
            std::size_t n = std::min(block, input.size() - i);
            format_block({reinterpret_cast<const uint8_t*>(input.data()) + i, n});
        }
        end_copy();
    }
    device_close(output_state.device);
    return dir.read("out.bin");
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
