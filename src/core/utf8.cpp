/*
 * Decodes UTF-8 a byte at a time, tells it from code page 437, measures characters in columns and
 * converts between characters and code page 437 bytes. Decoding state lives in the caller's
 * Utf8Decoder, so text may arrive in pieces; after the last piece utf8_finish reports the bytes
 * still held. The encoding probe runs the same decoder, so detection and decoding agree on what is
 * valid. Widths and printable bytes are looked up in tables derived from the width ranges and from
 * cp437_to_unicode.
 */
#include "core/utf8.h"

#include "platform/cp437.h"

#include <algorithm>
#include <array>

namespace {

// Both ends belong to the range.
struct Range {
    char32_t first, last;
};

// The characters of no width and the wide ones, as the C library's wcwidth has them in a
// UTF-8 locale (terminals and curses draw with those widths), read on the build machine;
// every other character takes one column.
#include "char_width_ranges.inc"

// Needs ranges in ascending order without overlap: the search finds the first range ending at or
// after `ch`, and then only its start is left to check.
template <std::size_t N> constexpr bool in_ranges(const Range (&ranges)[N], char32_t ch) {
    const Range* end = ranges + N;
    const Range* r =
        std::lower_bound(ranges, end, ch, [](const Range& a, char32_t c) { return a.last < c; });
    return r != end && r->first <= ch;
}

// Latin letters with marks that code page 437 lacks, by their base letter, from U+00A0.
constexpr std::string_view latin_stand_ins = " !cL?Y|S\"ca<--R-o+23'uP.,1o>????"
                                             "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTs"
                                             "aaaaaaaceeeeiiiidnooooo/ouuuuyty"
                                             "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGg"
                                             "GgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlL"
                                             "lLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSs"
                                             "SsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// The string is indexed by distance from here, so its characters must keep their places: U+0160 is
// at 192, the first of the last row, 'S'.
constexpr char32_t latin_first = 0x00A0;

struct StandIn {
    char32_t first, last;
    uint8_t byte;
};

// Punctuation, spaces and lines: the ASCII character, or the code page 437 line, nearest.
constexpr StandIn stand_ins[] = {
    {0x2000, 0x200A, ' '},  {0x2010, 0x2015, '-'},  {0x2018, 0x201B, '\''}, {0x201C, 0x201F, '"'},
    {0x2020, 0x2021, '+'},  {0x2022, 0x2023, '*'},  {0x2024, 0x2026, '.'},  {0x202F, 0x202F, ' '},
    {0x2032, 0x2032, '\''}, {0x2033, 0x2033, '"'},  {0x2039, 0x2039, '<'},  {0x203A, 0x203A, '>'},
    {0x2044, 0x2044, '/'},  {0x205F, 0x205F, ' '},  {0x20AC, 0x20AC, 'E'},  {0x2190, 0x2190, '<'},
    {0x2191, 0x2191, '^'},  {0x2192, 0x2192, '>'},  {0x2193, 0x2193, 'v'},  {0x2212, 0x2212, '-'},
    {0x2215, 0x2215, '/'},  {0x2217, 0x2217, '*'},  {0x2501, 0x2501, 0xC4}, {0x2503, 0x2503, 0xB3},
    {0x2504, 0x2505, 0xC4}, {0x2506, 0x2507, 0xB3}, {0x2508, 0x2509, 0xC4}, {0x250A, 0x250B, 0xB3},
    {0x250D, 0x250F, 0xDA}, {0x2511, 0x2513, 0xBF}, {0x2515, 0x2517, 0xC0}, {0x2519, 0x251B, 0xD9},
    {0x251D, 0x2523, 0xC3}, {0x2525, 0x252B, 0xB4}, {0x252D, 0x2533, 0xC2}, {0x2535, 0x253B, 0xC1},
    {0x253D, 0x254B, 0xC5}, {0x254C, 0x254D, 0xC4}, {0x254E, 0x254F, 0xB3}, {0x256D, 0x256D, 0xDA},
    {0x256E, 0x256E, 0xBF}, {0x256F, 0x256F, 0xD9}, {0x2570, 0x2570, 0xC0}, {0x2574, 0x2574, 0xC4},
    {0x2575, 0x2575, 0xB3}, {0x2576, 0x2576, 0xC4}, {0x2577, 0x2577, 0xB3}, {0x2578, 0x2578, 0xC4},
    {0x2579, 0x2579, 0xB3}, {0x257A, 0x257A, 0xC4}, {0x257B, 0x257B, 0xB3}, {0x257C, 0x257C, 0xC4},
    {0x257D, 0x257D, 0xB3}, {0x257E, 0x257E, 0xC4}, {0x257F, 0x257F, 0xB3}, {0x3000, 0x3000, ' '},
};

constexpr char32_t glyph_table_size = 0x2670; // past the highest glyph of code page 437

// Glyph to byte, filled on the first call; 0 means no printable byte has that glyph.
const std::array<uint8_t, glyph_table_size>& printable_bytes() {
    static const std::array<uint8_t, glyph_table_size> table = [] {
        std::array<uint8_t, glyph_table_size> t{};
        // FFh, the no-break space, is a byte the printout skips: the space stands in.
        for (int b = 0x80; b < 0xFF; ++b) t[cp437_to_unicode[std::size_t(b)]] = uint8_t(b);
        return t;
    }();
    return table;
}

// Takes `byte` as the first of a sequence, dropping whatever the decoder held. C0h and C1h could
// only begin overlong forms, and F5h and up would pass U+10FFFF, so they count as bad, like a
// stray continuation byte.
void start_sequence(Utf8Decoder& d, uint8_t byte, Utf8Step& step) {
    d = Utf8Decoder{};
    if (byte < 0x80) {
        step.has_char = true;
        step.ch = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        d.needed = 1;
        d.code_point = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.needed = 2;
        d.code_point = byte & 0x0F;
        // The second byte's range is narrowed: after E0h it shuts out overlong forms of characters
        // below U+0800, after EDh the surrogates U+D800 to U+DFFF.
        if (byte == 0xE0) d.low = 0xA0;
        if (byte == 0xED) d.high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.needed = 3;
        d.code_point = byte & 0x07;
        // Likewise F0h must not encode anything below U+10000, nor F4h anything above U+10FFFF.
        if (byte == 0xF0) d.low = 0x90;
        if (byte == 0xF4) d.high = 0x8F;
    } else {
        // Added, not set: `bad` may already count the bytes of a sequence this byte broke. E2h 82h
        // FFh gives 3 on the last byte.
        ++step.bad;
        return;
    }
    // The lead byte counts as held; utf8_idle and the count of substitutes rest on this.
    if (d.needed) d.held = 1;
}

} // namespace

Utf8Step utf8_feed(Utf8Decoder& d, uint8_t byte) {
    Utf8Step step;
    if (d.needed) {
        if (byte >= d.low && byte <= d.high) {
            // Each continuation byte adds six bits: E2h 82h ACh goes 2h, 82h, 20ACh.
            d.code_point = (d.code_point << 6) | (byte & 0x3F);
            ++d.held;
            // Only the second byte of a sequence can have a narrowed range.
            d.low = 0x80;
            d.high = 0xBF;
            if (--d.needed == 0) {
                step.has_char = true;
                step.ch = d.code_point;
                d = Utf8Decoder{};
            }
            return step;
        }
        // The byte that breaks a sequence is not lost: it falls through to start a new one, so E2h
        // 41h gives one substitute and then 'A'. `held` must be read before start_sequence clears
        // it.
        step.bad = d.held;
    }
    start_sequence(d, byte, step);
    return step;
}

uint8_t utf8_finish(Utf8Decoder& d) {
    uint8_t bad = d.held;
    d = Utf8Decoder{};
    return bad;
}

void probe_feed(EncodingProbe& probe, std::span<const uint8_t> bytes) {
    if (probe.invalid) return;
    for (uint8_t b : bytes) {
        // An ASCII byte between sequences changes nothing here; inside one it must reach the
        // decoder, which it breaks.
        if (b < 0x80 && utf8_idle(probe.decoder)) continue;
        Utf8Step step = utf8_feed(probe.decoder, b);
        if (step.bad) {
            probe.invalid = true;
            return;
        }
        if (step.has_char && step.ch >= 0x80) probe.multi_byte = true;
    }
}

TextEncoding probe_result(const EncodingProbe& probe, bool whole) {
    // Pure ASCII ends up as code page 437 too, since no multi-byte character was seen.
    if (probe.invalid || !probe.multi_byte) return TextEncoding::cp437;
    if (whole && !utf8_idle(probe.decoder)) return TextEncoding::cp437;
    return TextEncoding::utf8;
}

TextEncoding detect_text_encoding(std::span<const uint8_t> bytes, bool whole) {
    EncodingProbe probe;
    probe_feed(probe, bytes);
    return probe_result(probe, whole);
}

EncodingChoice encoding_choice_of(uint8_t stored) {
    switch (stored) {
    case uint8_t(EncodingChoice::cp437):
        return EncodingChoice::cp437;
    case uint8_t(EncodingChoice::utf8):
        return EncodingChoice::utf8;
    default:
        return EncodingChoice::automatic;
    }
}

// Cycles automatic, cp437, utf8 and back to automatic.
EncodingChoice next_encoding_choice(EncodingChoice choice) {
    switch (choice) {
    case EncodingChoice::automatic:
        return EncodingChoice::cp437;
    case EncodingChoice::cp437:
        return EncodingChoice::utf8;
    case EncodingChoice::utf8:
        break;
    }
    return EncodingChoice::automatic;
}

TextEncoding resolve_encoding(EncodingChoice choice, TextEncoding detected) {
    switch (choice) {
    case EncodingChoice::cp437:
        return TextEncoding::cp437;
    case EncodingChoice::utf8:
        return TextEncoding::utf8;
    case EncodingChoice::automatic:
        break;
    }
    return detected;
}

namespace {

// Zero width is tested first and so wins over wide; the table below must keep the same precedence.
constexpr int columns_by_ranges(char32_t ch) {
    if (in_ranges(zero_width_ranges, ch)) return 0;
    return in_ranges(wide_ranges, ch) ? 2 : 1;
}

} // namespace

// Built by the compiler: every character of the Basic Multilingual Plane, two bits each.
constexpr std::array<uint8_t, utf8_plane_size / 4> utf8_plane_columns = [] {
    std::array<uint8_t, utf8_plane_size / 4> t{};
    // Four characters share a byte, the lowest in the low bits: U+0301 is in byte C0h, bits 2 and
    // 3, and setting it to 0 turns 55h into 51h. char_columns unpacks the same layout.
    auto set = [&t](char32_t ch, int columns) {
        int shift = int(ch % 4 * 2);
        t[ch / 4] = uint8_t((t[ch / 4] & ~(3 << shift)) | (columns << shift));
    };
    for (auto& four : t) four = 0x55; // one column each
    // The bound on `ch` keeps a range that runs past the plane from writing outside the table.
    for (const Range& r : wide_ranges)
        for (char32_t ch = r.first; ch <= r.last && ch < utf8_plane_size; ++ch) set(ch, 2);
    // Written after the wide ranges, so that zero width wins where both hold a character.
    for (const Range& r : zero_width_ranges)
        for (char32_t ch = r.first; ch <= r.last && ch < utf8_plane_size; ++ch) set(ch, 0);
    return t;
}();

int columns_beyond_plane(char32_t ch) { return columns_by_ranges(ch); }

int cp437_printable_byte(char32_t ch) {
    // ASCII is its own byte; the table has only bytes from 80h up.
    if (ch >= 0x20 && ch < 0x7F) return int(ch);
    if (ch < glyph_table_size) {
        uint8_t b = printable_bytes()[ch];
        if (b) return b;
    }
    return -1;
}

uint8_t cp437_byte_for(char32_t ch) {
    int b = cp437_printable_byte(ch);
    // The character's own byte comes first, so U+00E9 stays 82h and does not become the 'e' of the
    // Latin string.
    if (b >= 0) return uint8_t(b);
    if (ch >= latin_first && ch < latin_first + latin_stand_ins.size())
        return uint8_t(latin_stand_ins[ch - latin_first]);
    // The ranges do not overlap, so at most one entry fits: U+2014 becomes '-'.
    for (const StandIn& s : stand_ins)
        if (ch >= s.first && ch <= s.last) return s.byte;
    return cp437_fallback;
}


// Runs of ASCII are copied whole, and each byte from 80h up is converted on its own.
void append_cp437_as_utf8(std::string& out, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t run = i;
        while (run < n && p[run] < 0x80) ++run;
        out.append(reinterpret_cast<const char*>(p + i), run - i);
        // A run that reaches the end leaves no high byte to convert; going on would read past the
        // input.
        if (run == n) break;
        append_utf8(out, cp437_to_unicode[p[run]]);
        i = run + 1;
    }
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    // A lower bound, as bytes from 80h up grow to two or three.
    out.reserve(bytes.size());
    append_cp437_as_utf8(out, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return out;
}
