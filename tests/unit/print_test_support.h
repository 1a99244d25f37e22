// Helpers of the printing tests: the formatter run on a text into a string, and the
// file list drawn with given names and tags.
#pragma once

#include "browser/file_table.h"
#include "core/settings.h"
#include "print/formatter.h"
#include "print/formatter_options.h"
#include "test_support.h"

#include <algorithm>
#include <string>
#include <string_view>

// Keeps what the formatter writes, text and codes alike, in order.
struct StringSink final : PrintSink {
    std::string bytes;
    AbortStatus text(std::span<const uint8_t> b) override {
        bytes.append(b.begin(), b.end());
        return AbortStatus::none;
    }
    void codes(std::span<const uint8_t> b) override { bytes.append(b.begin(), b.end()); }
};

inline std::span<const uint8_t> as_bytes(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// Formats `input` as one copy with `options`, handed over in blocks of `block` bytes;
// returns the bytes the printer gets.
inline std::string format_copy(std::string_view input, std::size_t block,
                               const FormatterOptions& options, std::string_view header = {},
                               AbortProbe probe = {}) {
    StringSink sink;
    PageFormatter formatter(sink, std::move(probe));
    formatter.begin_copy(options, as_bytes(header));
    for (std::size_t i = 0; i < input.size(); i += block) {
        std::size_t n = std::min(block, input.size() - i);
        if (formatter.feed(as_bytes(input.substr(i, n))) < n) break;
    }
    formatter.end_copy();
    return sink.bytes;
}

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
