#include "core/utf8.h"

#include "platform/cp437.h"

#include <algorithm>
#include <array>

namespace {

// Both ends are inclusive. A list given to in_ranges must be sorted and free of overlaps, or its
// binary search can miss a character.
struct Range {
    char32_t first, last;
};

// Combining marks, joiners, direction marks and variation selectors.
constexpr Range zero_width_ranges[] = {
    {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05BF},
    {0x05C1, 0x05C2},   {0x05C4, 0x05C5},   {0x05C7, 0x05C7},   {0x0610, 0x061A},
    {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06DC},   {0x06DF, 0x06E4},
    {0x06E7, 0x06E8},   {0x06EA, 0x06ED},   {0x0711, 0x0711},   {0x0730, 0x074A},
    {0x07A6, 0x07B0},   {0x07EB, 0x07F3},   {0x0816, 0x0819},   {0x081B, 0x0823},
    {0x0825, 0x0827},   {0x0829, 0x082D},   {0x0859, 0x085B},   {0x08D3, 0x08E1},
    {0x08E3, 0x0902},   {0x093A, 0x093A},   {0x093C, 0x093C},   {0x0941, 0x0948},
    {0x094D, 0x094D},   {0x0951, 0x0957},   {0x0962, 0x0963},   {0x0981, 0x0981},
    {0x09BC, 0x09BC},   {0x09C1, 0x09C4},   {0x09CD, 0x09CD},   {0x09E2, 0x09E3},
    {0x0A01, 0x0A02},   {0x0A3C, 0x0A3C},   {0x0A41, 0x0A51},   {0x0A70, 0x0A71},
    {0x0A75, 0x0A75},   {0x0A81, 0x0A82},   {0x0ABC, 0x0ABC},   {0x0AC1, 0x0AC8},
    {0x0ACD, 0x0ACD},   {0x0AE2, 0x0AE3},   {0x0B01, 0x0B01},   {0x0B3C, 0x0B3C},
    {0x0B3F, 0x0B3F},   {0x0B41, 0x0B44},   {0x0B4D, 0x0B4D},   {0x0B56, 0x0B56},
    {0x0B62, 0x0B63},   {0x0B82, 0x0B82},   {0x0BC0, 0x0BC0},   {0x0BCD, 0x0BCD},
    {0x0C00, 0x0C00},   {0x0C3E, 0x0C40},   {0x0C46, 0x0C56},   {0x0C62, 0x0C63},
    {0x0CBC, 0x0CBC},   {0x0CCC, 0x0CCD},   {0x0D41, 0x0D44},   {0x0D4D, 0x0D4D},
    {0x0DCA, 0x0DCA},   {0x0DD2, 0x0DD6},   {0x0E31, 0x0E31},   {0x0E34, 0x0E3A},
    {0x0E47, 0x0E4E},   {0x0EB1, 0x0EB1},   {0x0EB4, 0x0EBC},   {0x0EC8, 0x0ECD},
    {0x0F18, 0x0F19},   {0x0F35, 0x0F35},   {0x0F37, 0x0F37},   {0x0F39, 0x0F39},
    {0x0F71, 0x0F7E},   {0x0F80, 0x0F84},   {0x0F86, 0x0F87},   {0x0F8D, 0x0FBC},
    {0x0FC6, 0x0FC6},   {0x102D, 0x1030},   {0x1032, 0x1037},   {0x1039, 0x103A},
    {0x103D, 0x103E},   {0x1058, 0x1059},   {0x1160, 0x11FF},   {0x135D, 0x135F},
    {0x1712, 0x1714},   {0x17B4, 0x17B5},   {0x17B7, 0x17BD},   {0x17C6, 0x17C6},
    {0x17C9, 0x17D3},   {0x17DD, 0x17DD},   {0x180B, 0x180E},   {0x18A9, 0x18A9},
    {0x1920, 0x1922},   {0x1927, 0x1928},   {0x1932, 0x1932},   {0x1939, 0x193B},
    {0x1A17, 0x1A18},   {0x1AB0, 0x1AFF},   {0x1B00, 0x1B03},   {0x1B34, 0x1B34},
    {0x1B36, 0x1B3A},   {0x1B3C, 0x1B3C},   {0x1B42, 0x1B42},   {0x1B6B, 0x1B73},
    {0x1DC0, 0x1DFF},   {0x200B, 0x200F},   {0x202A, 0x202E},   {0x2060, 0x2064},
    {0x20D0, 0x20F0},   {0x2CEF, 0x2CF1},   {0x2DE0, 0x2DFF},   {0x302A, 0x302D},
    {0x3099, 0x309A},   {0xA66F, 0xA672},   {0xA674, 0xA67D},   {0xA69E, 0xA69F},
    {0xA6F0, 0xA6F1},   {0xA802, 0xA802},   {0xA806, 0xA806},   {0xA80B, 0xA80B},
    {0xA825, 0xA826},   {0xA8C4, 0xA8C5},   {0xA8E0, 0xA8F1},   {0xFB1E, 0xFB1E},
    {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},   {0xFEFF, 0xFEFF},   {0x101FD, 0x101FD},
    {0x1D167, 0x1D169}, {0x1D17B, 0x1D182}, {0x1E000, 0x1E02A}, {0xE0001, 0xE0001},
    {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
};

// East Asian wide and full-width characters, and the emoji terminals draw wide.
constexpr Range wide_ranges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x23F0, 0x23F0},   {0x23F3, 0x23F3},   {0x25FD, 0x25FE},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x267F, 0x267F},   {0x2693, 0x2693},   {0x26A1, 0x26A1},
    {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x26C4, 0x26C5},   {0x26CE, 0x26CE},
    {0x26D4, 0x26D4},   {0x26EA, 0x26EA},   {0x26F2, 0x26F3},   {0x26F5, 0x26F5},
    {0x26FA, 0x26FA},   {0x26FD, 0x26FD},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x274E, 0x274E},   {0x2753, 0x2755},
    {0x2757, 0x2757},   {0x2795, 0x2797},   {0x27B0, 0x27B0},   {0x27BF, 0x27BF},
    {0x2B1B, 0x2B1C},   {0x2B50, 0x2B50},   {0x2B55, 0x2B55},   {0x2E80, 0x303E},
    {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},   {0xA000, 0xA4CF},
    {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x16FE4},
    {0x17000, 0x18AFF}, {0x1B000, 0x1B2FF}, {0x1F004, 0x1F004}, {0x1F0CF, 0x1F0CF},
    {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F251}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F7E0, 0x1F7EB}, {0x1F90C, 0x1F9FF}, {0x1FA70, 0x1FAFF},
    {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

template <std::size_t N> constexpr bool in_ranges(const Range (&ranges)[N], char32_t ch) {
    const Range* end = ranges + N;
    // Finds the first range that does not end before ch; only that one can hold it. For U+0490
    // this is 0591h to 05BDh, which starts too late, so the answer is false.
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
// Entry i of latin_stand_ins belongs to U+00A0 + i, so one character added or dropped shifts all
// that follow. U+00C3 is entry 35, an 'A'.
constexpr char32_t latin_first = 0x00A0;

// An inclusive range whose characters all print as the same byte. The list is scanned from the
// front, so its order matters only if ranges overlap.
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

// The inverse of the upper half of cp437_to_unicode, built on the first call and kept. Zero marks
// a character without a byte, which is unambiguous because only 80h to FEh are entered.
const std::array<uint8_t, glyph_table_size>& printable_bytes() {
    static const std::array<uint8_t, glyph_table_size> table = [] {
        std::array<uint8_t, glyph_table_size> t{};
        // FFh, the no-break space, is a byte the printout skips: the space stands in.
        for (int b = 0x80; b < 0xFF; ++b) t[cp437_to_unicode[std::size_t(b)]] = uint8_t(b);
        return t;
    }();
    return table;
}

// Treats byte as the first of a new sequence, dropping whatever d held; utf8_feed must therefore
// read d.held beforehand. It adds to step.bad rather than setting it, so the count of a sequence
// just broken survives.
void start_sequence(Utf8Decoder& d, uint8_t byte, Utf8Step& step) {
    d = Utf8Decoder{};
    if (byte < 0x80) {
        step.has_char = true;
        step.ch = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
        // C0h and C1h are left out above because they could only begin overlong forms of ASCII
        // characters.
        d.needed = 1;
        d.code_point = byte & 0x1F;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d.needed = 2;
        d.code_point = byte & 0x0F;
        // After E0h a second byte below A0h would be an overlong form; after EDh one above 9Fh
        // would give a surrogate, D800h to DFFFh. Narrowing the range rejects both before a
        // character is formed.
        if (byte == 0xE0) d.low = 0xA0;
        if (byte == 0xED) d.high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d.needed = 3;
        d.code_point = byte & 0x07;
        // The same idea for four bytes: F0h needs 90h or more to reach U+10000, and F4h allows at
        // most 8Fh, to stay within U+10FFFF.
        if (byte == 0xF0) d.low = 0x90;
        if (byte == 0xF4) d.high = 0x8F;
    } else {
        // A continuation byte with no sequence open, C0h, C1h, or F5h and above: the byte itself
        // becomes one substitute and the decoder stays idle.
        ++step.bad;
        return;
    }
    // The lead byte counts as held, which is also what makes utf8_idle false until the sequence
    // completes or breaks.
    if (d.needed) d.held = 1;
}

} // namespace

// Each byte either extends the open sequence or starts afresh. E2h 82h ACh builds 2h, 82h, then
// 20ACh, the euro sign. In E2h 82h 41h the last byte does not fit: the step reports two bad bytes
// and the character 'A', so nothing is swallowed.
Utf8Step utf8_feed(Utf8Decoder& d, uint8_t byte) {
    Utf8Step step;
    if (d.needed) {
        if (byte >= d.low && byte <= d.high) {
            d.code_point = (d.code_point << 6) | (byte & 0x3F);
            ++d.held;
            // A narrowed range applies only to the second byte of a sequence; later ones take the
            // full 80h to BFh.
            d.low = 0x80;
            d.high = 0xBF;
            if (--d.needed == 0) {
                step.has_char = true;
                step.ch = d.code_point;
                d = Utf8Decoder{};
            }
            return step;
        }
        step.bad = d.held;
    }
    // The byte that broke a sequence is examined again as a possible start. If it cannot be one,
    // bad grows by one more, to at most 4 after three held bytes.
    start_sequence(d, byte, step);
    return step;
}

// Gives 0 to 3. Without this call at the end of a text, its last unfinished bytes would go
// unreported and would join the next text fed to the same decoder.
uint8_t utf8_finish(Utf8Decoder& d) {
    uint8_t bad = d.held;
    d = Utf8Decoder{};
    return bad;
}

// Pieces must come in text order, as the decoder carries over between calls. One bad byte settles
// the matter, and later pieces are then ignored.
void probe_feed(EncodingProbe& probe, std::span<const uint8_t> bytes) {
    if (probe.invalid) return;
    for (uint8_t b : bytes) {
        // Plain ASCII between sequences tells nothing and skips the decoder. Inside a sequence it
        // must be fed, since there it is an error.
        if (b < 0x80 && utf8_idle(probe.decoder)) continue;
        Utf8Step step = utf8_feed(probe.decoder, b);
        if (step.bad) {
            probe.invalid = true;
            return;
        }
        if (step.has_char && step.ch >= 0x80) probe.multi_byte = true;
    }
}

// Pure ASCII counts as code page 437. So does a partial text whose only high bytes are a sequence
// cut at its end, because no multi-byte character has been completed.
TextEncoding probe_result(const EncodingProbe& probe, bool whole) {
    if (probe.invalid || !probe.multi_byte) return TextEncoding::cp437;
    if (whole && !utf8_idle(probe.decoder)) return TextEncoding::cp437;
    return TextEncoding::utf8;
}

TextEncoding detect_text_encoding(std::span<const uint8_t> bytes, bool whole) {
    EncodingProbe probe;
    probe_feed(probe, bytes);
    return probe_result(probe, whole);
}

// Takes any stored byte: 0 and unknown values such as 7 both give automatic, so no invalid
// enumerator gets further.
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

// Cycles automatic, code page 437, UTF-8 and back to automatic.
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

// The detected encoding counts only for the automatic choice; a fixed choice overrides it even
// when the bytes disagree.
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

// Zero width is tested first because the lists overlap: U+302A lies in both and must take no
// column.
constexpr int columns_by_ranges(char32_t ch) {
    if (in_ranges(zero_width_ranges, ch)) return 0;
    return in_ranges(wide_ranges, ch) ? 2 : 1;
}

} // namespace

// Built by the compiler: every character of the Basic Multilingual Plane, two bits each.
constexpr std::array<uint8_t, utf8_plane_size / 4> utf8_plane_columns = [] {
    std::array<uint8_t, utf8_plane_size / 4> t{};
    // Character ch occupies bits 2 * (ch % 4) and up of byte ch / 4, the layout char_columns
    // reads. The old two bits are cleared first: setting U+4E01 to 2 turns 55h into 59h.
    auto set = [&t](char32_t ch, int columns) {
        int shift = int(ch % 4 * 2);
        t[ch / 4] = uint8_t((t[ch / 4] & ~(3 << shift)) | (columns << shift));
    };
    for (auto& four : t) four = 0x55; // one column each
    // The second loop condition keeps ranges above the plane from writing past the table;
    // columns_beyond_plane answers for those.
    for (const Range& r : wide_ranges)
        for (char32_t ch = r.first; ch <= r.last && ch < utf8_plane_size; ++ch) set(ch, 2);
    // Runs after the wide ranges so that zero width wins where they overlap, as in
    // columns_by_ranges.
    for (const Range& r : zero_width_ranges)
        for (char32_t ch = r.first; ch <= r.last && ch < utf8_plane_size; ++ch) set(ch, 0);
    return t;
}();

int columns_beyond_plane(char32_t ch) { return columns_by_ranges(ch); }

// Characters below 20h and U+007F find a zero in the table and give -1, as do the glyphs of the
// control bytes, which were never entered.
int cp437_printable_byte(char32_t ch) {
    if (ch >= 0x20 && ch < 0x7F) return int(ch);
    if (ch < glyph_table_size) {
        uint8_t b = printable_bytes()[ch];
        if (b) return b;
    }
    return -1;
}

// The exact byte must be tried first, since latin_stand_ins also has entries for letters the code
// page owns: U+00E9 gives 82h, not 'e'. U+00A0 has no printable byte and becomes a space there,
// and U+2014 becomes '-' from stand_ins.
uint8_t cp437_byte_for(char32_t ch) {
    int b = cp437_printable_byte(ch);
    if (b >= 0) return uint8_t(b);
    if (ch >= latin_first && ch < latin_first + latin_stand_ins.size())
        return uint8_t(latin_stand_ins[ch - latin_first]);
    for (const StandIn& s : stand_ins)
        if (ch >= s.first && ch <= s.last) return s.byte;
    return cp437_fallback;
}


// Copies each run of ASCII in one piece, control bytes included, then converts the single high
// byte that ended it. For "caf" followed by 82h it appends three bytes unchanged, then U+00E9.
void append_cp437_as_utf8(std::string& out, std::span<const uint8_t> bytes) {
    const uint8_t* p = bytes.data();
    std::size_t n = bytes.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t run = i;
        while (run < n && p[run] < 0x80) ++run;
        out.append(reinterpret_cast<const char*>(p + i), run - i);
        // A text ending in ASCII stops here; going on would read p[n], past the end.
        if (run == n) break;
        append_utf8(out, cp437_to_unicode[p[run]]);
        i = run + 1;
    }
}

std::string cp437_to_utf8(std::string_view bytes) {
    std::string out;
    // A lower bound only: high bytes take two or three bytes in UTF-8, so the string may still
    // grow.
    out.reserve(bytes.size());
    append_cp437_as_utf8(out, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
    return out;
}
