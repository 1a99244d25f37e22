// The formatter run on a text into a string: for the unit tests and the fuzzers alike
// (no test framework here).
#pragma once

#include "print/formatter.h"
#include "print/formatter_options.h"

#include <algorithm>
#include <span>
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
