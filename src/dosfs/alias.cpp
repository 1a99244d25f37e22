#include "dosfs/alias.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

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

namespace {

// Appends the decimal digits of n.
void append_number(std::string& out, uint64_t n) {
    char digits[20];
    int count = 0;
    do {
        digits[count++] = char('0' + n % 10);
        n /= 10;
    } while (n != 0);
    while (count > 0) out += digits[--count];
}

} // namespace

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

void build_short_names(std::string_view arena, std::span<const uint32_t> starts,
                       std::span<ShortNameSlot> slots) {
    auto name_of = [&](uint32_t i) {
        std::size_t end = i + 1 < starts.size() ? starts[i + 1] : arena.size();
        return arena.substr(starts[i], end - starts[i] - 1);
    };
    std::vector<bool> done(starts.size());
    std::unordered_set<std::string> real_short_names; // upper case
    std::vector<uint32_t> long_names;
    for (uint32_t i = 0; i < starts.size(); ++i) {
        std::string_view name = name_of(i);
        if (is_short_name(name)) {
            slots[i] = make_slot(name);
            done[i] = true;
            real_short_names.insert(upper_ascii(name));
        } else {
            long_names.push_back(i);
        }
    }
    sort_names(long_names, {arena.data(), starts}, 0);

    // One counter per prefix and number width. An alias's digits follow its last "~", so
    // two counters never produce the same text and only the real 8.3 names can stand in
    // an alias's way; each counter only moves forward, which keeps a directory of many
    // names with one prefix linear. Sorted names that share a basis follow each other, so
    // the counter in use and the widths used up carry over to the next name.
    std::unordered_map<std::string, uint64_t> next_number;
    std::string key, alias;
    AliasBasis last_basis;
    int width = 1;
    uint64_t* counter = nullptr;
    for (uint32_t index : long_names) {
        AliasBasis basis = alias_basis(name_of(index));
        if (!(basis == last_basis)) {
            width = 1;
            counter = nullptr;
        }
        std::string_view base = basis.base.view(), ext = basis.ext.view();
        for (; !done[index]; ++width, counter = nullptr) {
            std::size_t prefix_length = std::min(base.size(), std::size_t(std::max(0, 7 - width)));
            if (!counter) {
                key.assign(1, char('0' + width));
                key.append(base, 0, prefix_length);
                key += '.';
                key += ext;
                counter = &next_number.try_emplace(key, power_of_ten(width - 1)).first->second;
            }
            uint64_t last = power_of_ten(width) - 1;
            while (*counter <= last) {
                alias.assign(base, 0, prefix_length);
                alias += '~';
                append_number(alias, (*counter)++);
                if (!ext.empty()) {
                    alias += '.';
                    alias += ext;
                }
                if (real_short_names.empty() || !real_short_names.contains(alias)) {
                    slots[index] = make_slot(alias);
                    done[index] = true;
                    break;
                }
            }
            if (done[index]) break;
        }
        last_basis = basis;
    }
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
