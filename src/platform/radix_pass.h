// One pass of a most significant byte first radix sort in place, shared by the sorts of
// names and of list entries.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The entries [0, count) go to the buckets of their byte by swaps. `counts` holds how many
// entries have each byte, `digit(i)` reads entry i's byte as the entries now stand, and
// `swap(i, j)` exchanges entries i and j. Bucket b ends up as [starts[b], ends[b]).
struct RadixBuckets {
    std::array<uint32_t, 256> starts{};
    std::array<uint32_t, 256> ends{};
};

template <typename Digit, typename Swap>
RadixBuckets radix_distribute(const std::array<uint32_t, 256>& counts, Digit digit, Swap swap) {
    RadixBuckets buckets;
    uint32_t total = 0;
    for (std::size_t b = 0; b < 256; ++b) {
        buckets.starts[b] = total;
        total += counts[b];
        buckets.ends[b] = total;
    }
    std::array<uint32_t, 256> next = buckets.starts;
    for (std::size_t b = 0; b < 256; ++b) {
        while (next[b] < buckets.ends[b]) {
            uint8_t home = digit(next[b]);
            if (home == b)
                ++next[b];
            else
                swap(next[b], next[home]++);
        }
    }
    return buckets;
}

// Whether every entry has the same byte, so that the pass moves nothing.
inline bool one_bucket(const std::array<uint32_t, 256>& counts, std::size_t count) {
    for (uint32_t n : counts)
        if (n == count) return true;
    return false;
}
