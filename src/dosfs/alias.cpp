#include "dosfs/alias.h"

#include "platform/radix_pass.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace {

constexpr std::string_view forbidden_characters = "\"*+,./:;<=>?[\\]|";

char upper_char(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

constexpr std::array<bool, 256> short_name_chars = [] {
    std::array<bool, 256> table{};
    for (int c = 0x21; c < 0x7F; ++c) table[std::size_t(c)] = forbidden_characters.find(char(c)) == std::string_view::npos;
    return table;
}();

bool is_short_name_char(unsigned char c) { return short_name_chars[c]; }

bool is_short_part(std::string_view part, std::size_t limit) {
    if (part.empty() || part.size() > limit) return false;
    return std::all_of(part.begin(), part.end(),
                       [](char c) { return is_short_name_char(static_cast<unsigned char>(c)); });
}

// Up to N characters, in place.
template <std::size_t N> struct ShortText {
    std::array<char, N> chars{};
    uint8_t length = 0;
    std::string_view view() const { return {chars.data(), length}; }
    bool empty() const { return length == 0; }
    bool operator==(const ShortText&) const = default;
};

// The characters a part of a name contributes to its alias: blanks and dots dropped,
// letters upper-cased, every forbidden byte and every UTF-8 sequence one "_".
template <std::size_t N> ShortText<N> basis_part(std::string_view text) {
    ShortText<N> out;
    auto add = [&out](char c) { out.chars[out.length++] = c; };
    bool in_sequence = false;
    for (char ch : text) {
        if (out.length == N) break;
        auto c = static_cast<unsigned char>(ch);
        if (c >= 0x80) {
            bool continuation = (c & 0xC0) == 0x80;
            if (!(continuation && in_sequence)) add('_');
            in_sequence = true;
            continue;
        }
        in_sequence = false;
        if (c == ' ' || c == '.') continue;
        add(is_short_name_char(c) ? upper_char(ch) : '_');
    }
    return out;
}

struct AliasBasis {
    ShortText<6> base; // the longest prefix an alias keeps
    ShortText<3> ext;
    bool operator==(const AliasBasis&) const = default;
};

AliasBasis alias_basis(std::string_view name) {
    std::size_t start = name.find_first_not_of('.');
    std::string_view rest =
        start == std::string_view::npos ? std::string_view{} : name.substr(start);
    std::size_t dot = rest.rfind('.');
    AliasBasis basis;
    if (dot == std::string_view::npos) {
        basis.base = basis_part<6>(rest);
    } else {
        basis.base = basis_part<6>(rest.substr(0, dot));
        basis.ext = basis_part<3>(rest.substr(dot + 1));
    }
    if (basis.base.empty()) basis.base = basis_part<6>("_");
    return basis;
}

// The blank-padded 11-character form that DOS compares: name part, then extension.
// A pattern's "*" becomes "?" up to the end of its part; characters after it are ignored.
std::array<char, 11> fcb_form(std::string_view text) {
    std::array<char, 11> form;
    form.fill(' ');
    if (text == "." || text == "..") {
        std::copy(text.begin(), text.end(), form.begin());
        return form;
    }
    std::size_t dot = text.find('.');
    std::string_view name = text.substr(0, dot);
    std::string_view ext =
        dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
    auto fill = [&form](std::string_view part, std::size_t from, std::size_t width) {
        for (std::size_t i = 0; i < width && i < part.size(); ++i) {
            if (part[i] == '*') {
                std::fill(form.begin() + long(from + i), form.begin() + long(from + width), '?');
                return;
            }
            form[from + i] = upper_char(part[i]);
        }
    };
    fill(name, 0, 8);
    fill(ext, 8, 3);
    return form;
}

uint64_t power_of_ten(int digits) {
    uint64_t value = 1;
    for (int i = 0; i < digits; ++i) value *= 10;
    return value;
}

struct PackedNames {
    const char* arena;
    std::span<const uint32_t> starts;
    uint8_t at(uint32_t name, std::size_t depth) const {
        return uint8_t(arena[starts[name] + depth]);
    }
    const char* from(uint32_t name, std::size_t depth) const {
        return arena + starts[name] + depth;
    }
};

// Byte order of zero-ended names that agree on their first `depth` bytes, sorted by the
// byte at `depth` (three-way, recursing on the equal part one byte further), which reads
// each name a byte at a time instead of comparing whole names from the start. Names in
// one directory are unique, so the order is the one byte order.
void sort_names(std::span<uint32_t> names, const PackedNames& packed, std::size_t depth) {
    constexpr std::size_t few = 12;
    while (names.size() > few) {
        uint8_t a = packed.at(names.front(), depth), b = packed.at(names[names.size() / 2], depth),
                c = packed.at(names.back(), depth);
        uint8_t pivot = std::max(std::min(a, b), std::min(std::max(a, b), c));
        std::size_t less = 0, i = 0, greater = names.size();
        while (i < greater) {
            uint8_t byte = packed.at(names[i], depth);
            if (byte < pivot)
                std::swap(names[less++], names[i++]);
            else if (byte > pivot)
                std::swap(names[i], names[--greater]);
            else
                ++i;
        }
        sort_names(names.first(less), packed, depth);
        if (pivot != 0) sort_names(names.subspan(less, greater - less), packed, depth + 1);
        names = names.subspan(greater);
    }
    for (std::size_t i = 1; i < names.size(); ++i) {
        for (std::size_t j = i; j > 0 && std::strcmp(packed.from(names[j - 1], depth),
                                                     packed.from(names[j], depth)) > 0;
             --j)
            std::swap(names[j - 1], names[j]);
    }
}

} // namespace

bool is_short_name(std::string_view name) {
    std::size_t dot = name.find('.');
    if (dot == std::string_view::npos) return is_short_part(name, 8);
    return is_short_part(name.substr(0, dot), 8) && is_short_part(name.substr(dot + 1), 3);
}

ShortNameSlot make_slot(std::string_view short_name) {
    ShortNameSlot slot;
    slot.fill(' ');
    std::size_t length = std::min(short_name.size(), slot.size());
    std::copy_n(short_name.begin(), length, slot.begin());
    if (length < slot.size()) slot[length] = '\0';
    return slot;
}

std::string_view slot_text(const ShortNameSlot& slot) {
    std::size_t length = 0;
    while (length < slot.size() && slot[length] != '\0') ++length;
    return {slot.data(), length};
}

namespace {

// A basis as one number, each character of its prefix (up to six) and its extension (up
// to three) a base-95 digit, 0 where there is none; names of one basis share it.
constexpr uint64_t digit_base = 95;

uint64_t packed_text(uint64_t packed, std::string_view text, std::size_t digits) {
    for (std::size_t i = 0; i < digits; ++i)
        packed = packed * digit_base + (i < text.size() ? uint64_t(uint8_t(text[i]) - 0x20) : 0);
    return packed;
}

uint64_t packed_basis(const AliasBasis& basis) {
    return packed_text(packed_text(0, basis.base.view(), 6), basis.ext.view(), 3);
}

template <std::size_t N> ShortText<N> unpacked_text(uint64_t& packed) {
    ShortText<N> text;
    std::array<char, N> reversed{};
    for (std::size_t i = 0; i < N; ++i, packed /= digit_base)
        reversed[N - 1 - i] = char(packed % digit_base);
    for (char digit : reversed)
        if (digit != 0) text.chars[text.length++] = char(digit + 0x20);
    return text;
}

AliasBasis unpacked_basis(uint64_t packed) {
    AliasBasis basis;
    basis.ext = unpacked_text<3>(packed);
    basis.base = unpacked_text<6>(packed);
    return basis;
}

// A counter's key: the number width, the prefix the width leaves and the extension.
uint64_t counter_key(int width, std::string_view prefix, std::string_view ext) {
    return packed_text(packed_text(0, prefix, 5), ext, 3) * 64 + uint64_t(std::min(width, 63));
}

// The upper-case real short names that hold a "~": every alias holds one, so no other real
// name can stand in an alias's way. Sorted, and few in any ordinary directory.
class TildeNames {
  public:
    void add(std::string_view name) {
        if (name.find('~') != std::string_view::npos) names.push_back(make_slot(upper_ascii(name)));
    }
    void sort() { std::sort(names.begin(), names.end()); }
    bool contains(const ShortNameSlot& alias) const {
        return !names.empty() && std::binary_search(names.begin(), names.end(), alias);
    }

  private:
    std::vector<ShortNameSlot> names;
};

// prefix~number.ext
ShortNameSlot alias_slot(std::string_view prefix, uint64_t number, std::string_view ext) {
    char text[40];
    std::size_t n = prefix.copy(text, prefix.size());
    text[n++] = '~';
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + number % 10);
        number /= 10;
    } while (number != 0);
    while (count > 0) text[n++] = digits[--count];
    if (!ext.empty()) {
        text[n++] = '.';
        n += ext.copy(text + n, ext.size());
    }
    return make_slot({text, n});
}

// Long names with the number of their basis, to be put in order of basis.
struct BasisOrder {
    std::vector<uint64_t> bases;
    std::vector<uint32_t> names;
    void swap_entries(std::size_t a, std::size_t b) {
        std::swap(bases[a], bases[b]);
        std::swap(names[a], names[b]);
    }
};

uint8_t basis_byte(uint64_t basis, std::size_t digit) {
    return uint8_t(basis >> (8 * (7 - digit)));
}

// Most significant byte first radix sort in place of the entries [from, from + count) by
// basis; a byte every entry shares is passed over.
void sort_by_basis(BasisOrder& order, std::size_t from, std::size_t count, std::size_t digit) {
    constexpr std::size_t few = 24;
    for (; digit < 8 && count > few; ++digit) {
        std::array<uint32_t, 256> counts{};
        for (std::size_t i = from; i < from + count; ++i)
            ++counts[basis_byte(order.bases[i], digit)];
        if (one_bucket(counts, count)) continue;
        RadixBuckets buckets = radix_distribute(
            counts, [&](std::size_t i) { return basis_byte(order.bases[from + i], digit); },
            [&](std::size_t i, std::size_t j) { order.swap_entries(from + i, from + j); });
        for (std::size_t b = 0; b < 256; ++b)
            if (buckets.ends[b] - buckets.starts[b] > 1)
                sort_by_basis(order, from + buckets.starts[b], buckets.ends[b] - buckets.starts[b],
                              digit + 1);
        return;
    }
    for (std::size_t i = from + 1; i < from + count; ++i)
        for (std::size_t j = i; j > from && order.bases[j - 1] > order.bases[j]; --j)
            order.swap_entries(j - 1, j);
}

struct AliasBuild;
void sort_by_chunks(const AliasBuild& build, BasisOrder& order, std::size_t from, std::size_t count,
                    std::size_t depth);

struct AliasBuild {
    PackedNames packed;
    std::size_t arena_size;
    std::span<ShortNameSlot> slots;
    TildeNames tilde;

    std::string_view name(uint32_t i) const {
        std::size_t end = i + 1 < packed.starts.size() ? packed.starts[i + 1] : arena_size;
        return {packed.arena + packed.starts[i], end - packed.starts[i] - 1};
    }

    // Takes the next free number of a counter up to `last`; false when it has run out.
    bool take_number(uint64_t& counter, uint64_t last, std::string_view prefix,
                     std::string_view ext, uint32_t index) {
        while (counter <= last) {
            ShortNameSlot alias = alias_slot(prefix, counter++, ext);
            if (!tilde.contains(alias)) {
                slots[index] = alias;
                return true;
            }
        }
        return false;
    }

    // Names of one basis, in byte order: the one-digit numbers go to the first ones, and
    // the others are left at the front of `names` from `kept` on, for the longer numbers.
    std::size_t number_one_digit(std::span<uint32_t> group, const AliasBasis& basis,
                                 BasisOrder& order, std::size_t kept) {
        uint64_t counter = 1;
        uint64_t packed_bases = packed_basis(basis);
        for (uint32_t index : group) {
            if (take_number(counter, 9, basis.base.view(), basis.ext.view(), index)) continue;
            order.names[kept] = index;
            order.bases[kept++] = packed_bases;
        }
        return kept;
    }

    // Names in byte order that found no one-digit number: one counter per width, prefix
    // and extension. An alias's digits follow its last "~", so two counters never make the
    // same text and only the real 8.3 names can stand in an alias's way; each counter only
    // moves forward, which keeps a directory of many names with one prefix linear. Sorted
    // names that share a basis follow each other, so the counter in use and the widths
    // used up carry over to the next name. `bases` holds each name's packed basis, or is
    // empty.
    void number_longer(std::span<const uint32_t> names, std::span<const uint64_t> bases) {
        std::unordered_map<uint64_t, uint64_t> next_number;
        AliasBasis basis;
        int width = 2;
        uint64_t* counter = nullptr;
        for (std::size_t i = 0; i < names.size(); ++i) {
            uint32_t index = names[i];
            if (bases.empty() || i == 0 || bases[i] != bases[i - 1]) {
                AliasBasis next =
                    bases.empty() ? alias_basis(name(index)) : unpacked_basis(bases[i]);
                if (!(next == basis)) {
                    basis = next;
                    width = 2;
                    counter = nullptr;
                }
            }
            std::string_view base = basis.base.view(), ext = basis.ext.view();
            for (;; ++width, counter = nullptr) {
                std::string_view prefix = base.substr(0, std::size_t(std::max(0, 7 - width)));
                if (!counter)
                    counter =
                        &next_number
                             .try_emplace(counter_key(width, prefix, ext), power_of_ten(width - 1))
                             .first->second;
                if (take_number(*counter, power_of_ten(width) - 1, prefix, ext, index)) break;
            }
        }
    }
};

// The eight bytes of a name from `depth` on as one big-endian number, zeros past its end.
uint64_t name_chunk(std::string_view name, std::size_t depth) {
    uint64_t chunk = 0;
    for (std::size_t k = depth; k < depth + 8; ++k)
        chunk = chunk << 8 | (k < name.size() ? uint8_t(name[k]) : 0);
    return chunk;
}

// Puts the entries [from, from + count) of `order` in byte order of their names from
// `depth` on, eight bytes at a time: the bases of those entries hold each name's next eight
// bytes, sorted as numbers, and names that agree on them go on to the next eight. Reads
// each name once a step instead of once a byte; the bases there are left overwritten.
void sort_by_chunks(const AliasBuild& build, BasisOrder& order, std::size_t from, std::size_t count,
                    std::size_t depth) {
    constexpr std::size_t few = 16;
    if (count <= few) {
        sort_names(std::span(order.names).subspan(from, count), build.packed, depth);
        return;
    }
    for (std::size_t i = from; i < from + count; ++i)
        order.bases[i] = name_chunk(build.name(order.names[i]), depth);
    sort_by_basis(order, from, count, 0);
    for (std::size_t a = from; a < from + count;) {
        std::size_t b = a + 1;
        while (b < from + count && order.bases[b] == order.bases[a]) ++b;
        // Names that end within these bytes and agree on them are one name.
        if (b - a > 1 && (order.bases[a] & 0xFF) != 0)
            sort_by_chunks(build, order, a, b - a, depth + 8);
        a = b;
    }
}

} // namespace

// Numbers go to the names of one basis in byte order of the names. The long names are put
// in order of their basis first (a radix sort of numbers, no name read), then each basis's
// names in byte order: a directory of many bases sorts almost no names, one of a single
// basis sorts them as a whole. Only the names of a basis past its nine one-digit numbers
// go on to the longer numbers, in byte order of them all, since their counters are shared
// between bases.
void build_short_names(std::string_view arena, std::span<const uint32_t> starts,
                       std::span<ShortNameSlot> slots) {
    AliasBuild build{{arena.data(), starts}, arena.size(), slots, {}};
    BasisOrder order;
    for (uint32_t i = 0; i < starts.size(); ++i) {
        std::string_view name = build.name(i);
        if (is_short_name(name)) {
            slots[i] = make_slot(name);
            build.tilde.add(name);
        } else {
            if (order.names.empty()) {
                order.names.reserve(starts.size() - i);
                order.bases.reserve(starts.size() - i);
            }
            order.names.push_back(i);
            order.bases.push_back(packed_basis(alias_basis(name)));
        }
    }
    if (order.names.empty()) return;
    build.tilde.sort();
    sort_by_basis(order, 0, order.names.size(), 0);

    std::span<uint32_t> names = order.names;
    std::size_t kept = 0;
    bool kept_in_order = true;
    for (std::size_t from = 0; from < names.size();) {
        std::size_t to = from + 1;
        while (to < names.size() && order.bases[to] == order.bases[from]) ++to;
        std::span<uint32_t> group = names.subspan(from, to - from);
        AliasBasis basis = unpacked_basis(order.bases[from]);
        sort_by_chunks(build, order, from, to - from, 0);
        std::size_t before = kept;
        kept = build.number_one_digit(group, basis, order, kept);
        // Each basis leaves its names in byte order; they are in order as a whole when each
        // basis's first one follows the last one before it.
        if (kept != before && before > 0 &&
            std::strcmp(build.packed.from(names[before - 1], 0),
                        build.packed.from(names[before], 0)) > 0)
            kept_in_order = false;
        from = to;
    }
    if (kept == 0) return;
    names = names.first(kept);
    std::span<const uint64_t> bases = std::span(order.bases).first(kept);
    if (!kept_in_order) {
        sort_names(names, build.packed, 0);
        bases = {};
    }
    build.number_longer(names, bases);
}

std::vector<std::string> build_short_names(std::span<const std::string> names) {
    std::string arena;
    std::vector<uint32_t> starts;
    for (const std::string& name : names) {
        starts.push_back(uint32_t(arena.size()));
        arena += name;
        arena += '\0';
    }
    std::vector<ShortNameSlot> slots(names.size());
    build_short_names(arena, starts, slots);
    std::vector<std::string> out;
    out.reserve(names.size());
    for (const ShortNameSlot& slot : slots) out.emplace_back(slot_text(slot));
    return out;
}

DosPattern dos_prepare_pattern(std::string_view pattern) {
    DosPattern p;
    p.form = fcb_form(pattern);
    p.matches_all = std::all_of(p.form.begin(), p.form.end(), [](char c) { return c == '?'; });
    return p;
}

bool dos_pattern_matches(const DosPattern& pattern, std::string_view short_name) {
    if (pattern.matches_all) return true;
    std::array<char, 11> have = fcb_form(short_name);
    for (std::size_t i = 0; i < have.size(); ++i) {
        if (pattern.form[i] != '?' && pattern.form[i] != have[i]) return false;
    }
    return true;
}

bool dos_pattern_matches(std::string_view pattern, std::string_view short_name) {
    std::array<char, 11> want = fcb_form(pattern);
    std::array<char, 11> have = fcb_form(short_name);
    for (std::size_t i = 0; i < want.size(); ++i) {
        if (want[i] != '?' && want[i] != have[i]) return false;
    }
    return true;
}

bool has_wildcards(std::string_view pattern) {
    return pattern.find_first_of("*?") != std::string_view::npos;
}

std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upper_char(c);
    return out;
}
