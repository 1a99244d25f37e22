/*
 * Appends PDF numbers and hex digits straight onto the caller's string. A double first tries
 * integer arithmetic, as a rounded count of its last decimal place; what that path declines goes
 * through std::to_chars. Both paths drop trailing zeros and turn a rounded minus zero into a plain
 * 0.
 */
#include "pdf/pdf_syntax.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double powers_of_ten[] = {1, 10, 100, 1000, 10000};

// The number as a count of its last decimal place, when that count is plainly nearer one
// whole number than the next (so it rounds as the exact value does).
bool scaled_exactly(double value, int decimals, int64_t& scaled) {
    // The negated comparison also turns NaN away. Below 1e9, even four decimals give at most 1e13,
    // which int64_t holds.
    if (decimals < 0 || decimals > 4 || !(std::abs(value) < 1e9)) return false;
    double v = value * powers_of_ten[decimals];
    double whole = std::floor(v);
    double part = v - whole;
    // Close to a tie the multiplication's own rounding could tip the result, so std::to_chars
    // decides from the exact value.
    if (std::abs(part - 0.5) < 1e-6) return false;
    // floor keeps the part non-negative for negative values too: -1.2346 at three decimals gives
    // -1235 and 0.4, so -1235.
    scaled = int64_t(whole) + (part > 0.5 ? 1 : 0);
    return true;
}

} // namespace

void append_number(std::string& out, double value, int decimals) {
    // The common case (coordinates, sizes) without the general conversion.
    if (int64_t scaled = 0; scaled_exactly(value, decimals, scaled)) {
        if (scaled < 0) {
            out += '-';
            scaled = -scaled;
        }
        auto unit = int64_t(powers_of_ten[decimals]);
        append_number(out, uint64_t(scaled / unit));
        int64_t fraction = scaled % unit;
        if (fraction != 0) {
            char digits[4];
            int count = decimals;
            // For 2.05 at three decimals the fraction 50 becomes 5 with count 2, and the loop
            // below restores the leading zero: "05".
            while (fraction % 10 == 0) {
                fraction /= 10;
                --count;
            }
            for (int i = count - 1; i >= 0; --i, fraction /= 10)
                digits[i] = char('0' + fraction % 10);
            out += '.';
            out.append(digits, std::size_t(count));
        }
        return;
    }
    char text[32];
    auto [end, error] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (error != std::errc()) {
        out += '0';
        return;
    }
    char* dot = std::find(text, end, '.');
    if (dot != end) {
        while (end[-1] == '0') --end;
        if (end[-1] == '.') --end;
    }
    // -0.5 with no decimals rounds to "-0" here.
    if (end - text == 2 && text[0] == '-' && text[1] == '0') {
        out += '0';
        return;
    }
    out.append(text, end);
}

void append_number(std::string& out, uint64_t value) {
    char text[24];
    auto [end, error] = std::to_chars(text, text + sizeof text, value);
    out.append(text, error == std::errc() ? end : text);
}

void append_hex4(std::string& out, uint32_t value) {
    constexpr char digits[] = "0123456789ABCDEF";
    for (int shift = 12; shift >= 0; shift -= 4) out += digits[(value >> shift) & 15];
}

void append_utf16_hex(std::string& out, char32_t c) {
    if (c >= 0x10000) {
        // U+1F600 leaves 0xF600, whose upper and lower ten bits give D83D and DE00.
        c -= 0x10000;
        append_hex4(out, 0xD800 + (c >> 10));
        append_hex4(out, 0xDC00 + (c & 0x3FF));
    } else {
        append_hex4(out, c);
    }
}
