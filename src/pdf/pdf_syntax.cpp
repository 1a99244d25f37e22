#include "pdf/pdf_syntax.h"

#include <algorithm>
#include <charconv>

void append_number(std::string& out, double value, int decimals) {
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
        c -= 0x10000;
        append_hex4(out, 0xD800 + (c >> 10));
        append_hex4(out, 0xDC00 + (c & 0x3FF));
    } else {
        append_hex4(out, c);
    }
}
