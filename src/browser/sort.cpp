#include "browser/sort.h"

#include "core/settings.h"
#include "platform/radix_pass.h"
#include "ui/input.h"
#include "ui/screen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

namespace {

constexpr const char* mode_messages[3] = {"Alpha sort on", "Extension sort on", "Sorting off "};

// The position after the first dot, or 9 when the name has none.
std::size_t extension_offset(const ShortNameSlot& name) {
    for (std::size_t k = 0; k < name.size(); ++k)
        if (name[k] == '.') return k + 1;
    return 9;
}

void show_message_box(const char* message) {
    ScopedDrawingState saved;
    set_window(1, 29, 3, 51);
    current_attr = settings.color_normal;
    clear_window();
    draw_frame();
    put_string_at(2, 31, message);
}

// The compared bytes of an entry packed big-endian and left-aligned in 96 bits, so that
// comparing the numbers compares the bytes as unsigned values; bytes past the key or the
// name count as equal.
using PackedKey = unsigned __int128;
constexpr std::size_t key_bytes = 12;

// The 12 bytes of a name as one big-endian number.
PackedKey name_bytes(const ShortNameSlot& name) {
    uint64_t high = 0;
    uint32_t low = 0;
    std::memcpy(&high, name.data(), sizeof high);
    std::memcpy(&low, name.data() + sizeof high, sizeof low);
    if constexpr (std::endian::native == std::endian::little) {
        high = __builtin_bswap64(high);
        low = __builtin_bswap32(low);
    }
    return (PackedKey(high) << 32) | low;
}

PackedKey pack_key(const ShortNameSlot& name, const SortKey& key) {
    std::size_t offset = key.by_extension ? extension_offset(name) : key.offset;
    if (offset >= name.size() || key.length == 0) return 0;
    std::size_t count = std::min<std::size_t>(key.length, name.size() - offset);
    PackedKey window = name_bytes(name) >> (8 * (name.size() - offset - count));
    window &= (PackedKey(1) << (8 * count)) - 1;
    return window << (8 * (name.size() - count));
}

uint8_t key_byte(PackedKey key, std::size_t digit) {
    return uint8_t(key >> (8 * (key_bytes - 1 - digit)));
}

// The entries of one listing compared by one key.
struct Keys {
    const Listing& listing;
    const SortKey& key;
    PackedKey of(const FileEntry& e) const { return pack_key(listing.field(e), key); }
};

bool key_order(const FileEntry& a, const FileEntry& b, const Keys& keys) {
    PackedKey ka = keys.of(a), kb = keys.of(b);
    return ka != kb ? ka < kb : a.listed < b.listed;
}

// A small group by insertion, each key packed once.
void sort_few(std::span<FileEntry> group, const Keys& keys) {
    struct Keyed {
        PackedKey key;
        FileEntry entry;
    };
    constexpr std::size_t batch = 64;
    if (group.size() > batch) {
        std::sort(group.begin(), group.end(), [&keys](const FileEntry& a, const FileEntry& b) {
            return key_order(a, b, keys);
        });
        return;
    }
    std::array<Keyed, batch> keyed;
    for (std::size_t i = 0; i < group.size(); ++i) keyed[i] = {keys.of(group[i]), group[i]};
    auto before = [](const Keyed& a, const Keyed& b) {
        return a.key != b.key ? a.key < b.key : a.entry.listed < b.entry.listed;
    };
    for (std::size_t i = 1; i < group.size(); ++i)
        for (std::size_t j = i; j > 0 && before(keyed[j], keyed[j - 1]); --j)
            std::swap(keyed[j], keyed[j - 1]);
    for (std::size_t i = 0; i < group.size(); ++i) group[i] = keyed[i].entry;
}

// Most significant byte first radix sort in place (entries move to their byte's bucket by
// swaps, then each bucket is sorted by the next byte), on (key, place in the listing).
// `digits` holds each entry's byte of the running pass, so moving an entry reads no name.
void radix_sort(std::span<FileEntry> group, std::span<uint8_t> digits, const Keys& keys,
                std::size_t digit) {
    constexpr std::size_t few = 32;
    for (; digit < key_bytes && group.size() > few; ++digit) {
        std::array<uint32_t, 256> counts{};
        for (std::size_t i = 0; i < group.size(); ++i) {
            digits[i] = key_byte(keys.of(group[i]), digit);
            ++counts[digits[i]];
        }
        if (one_bucket(counts, group.size())) continue;
        RadixBuckets buckets = radix_distribute(
            counts, [&](std::size_t i) { return digits[i]; },
            [&](std::size_t i, std::size_t j) {
                std::swap(group[i], group[j]);
                std::swap(digits[i], digits[j]);
            });
        for (std::size_t b = 0; b < 256; ++b) {
            std::size_t size = buckets.ends[b] - buckets.starts[b];
            if (size > 1)
                radix_sort(group.subspan(buckets.starts[b], size),
                           digits.subspan(buckets.starts[b], size), keys, digit + 1);
        }
        return;
    }
    sort_few(group, keys);
}

} // namespace

const char* sort_message() { return mode_messages[settings.sort_message_ref % 3]; }

SortKey directory_sort_key(const SettingsRecord& s) {
    return {8, 0, false, s.sort_mode == 2};
}

SortKey file_sort_key(const SettingsRecord& s) {
    return {s.sort_key_length, s.sort_key_offset, s.sort_mode == 1, s.sort_mode == 2};
}

void sort_group(Listing& listing, std::size_t first, std::size_t count, const SortKey& key,
                SortMessage message) {
    if (message == SortMessage::shown) show_message_box(sort_message());
    if (key.off || count < 2) return;
    Keys keys{listing, key};
    std::span<FileEntry> group = std::span(listing.entries).subspan(first, count);
    // Equal keys keep their order, as the bubble sort over the same comparison leaves them:
    // a scan appends a group in the order of its listing, so the place in the listing
    // breaks ties the same way.
    auto by_place = [](const FileEntry& a, const FileEntry& b) { return a.listed < b.listed; };
    if (std::is_sorted(group.begin(), group.end(), by_place)) {
        std::vector<uint8_t> digits(group.size());
        radix_sort(group, digits, keys, 0);
        return;
    }
    std::stable_sort(group.begin(), group.end(), [&keys](const FileEntry& a, const FileEntry& b) {
        return keys.of(a) < keys.of(b);
    });
}

void next_sort_mode() {
    uint8_t mode = uint8_t(settings.sort_mode + 1);
    if (mode > 2) mode = 0;
    settings.sort_mode = mode;
    if (mode == 0) {
        settings.sort_key_length = 12;
        settings.sort_key_offset = 0;
    } else if (mode == 1) {
        settings.sort_key_length = 3;
        settings.sort_key_offset = 10;
    }
    settings.sort_message_ref = mode;
    show_message_box(sort_message());
    // A short notice: the sort and the redraw that follow take no visible time.
    delay_hundredths(notice_hundredths);
}

void init_sort_message() {
    if (settings.sort_mode > 2) settings.sort_mode = 0;
    settings.sort_message_ref = settings.sort_mode;
}
