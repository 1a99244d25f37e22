// Makes empty files for the directory benchmarks, named in one of the shapes a user meets,
// in a random order (the same for every run): the entries FROM to TO of a shuffled list of
// `total` names, so a directory can grow from a smaller one to a larger one.
//
//   name_shapes SHAPE TOTAL FROM TO DIR
//
// Shapes: upper (F0000001.TXT), lower (f0000001.txt), mixed (Fi000001.Txt), long
// (Holiday photo 0000001.jpeg), hashed (n3f9a...c.dat, many different aliases), utf8
// (résumé 0000001.txt), half (upper and long by turns), numbered (file000001.txt).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

uint64_t mixed_bits(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

bool name_of(const char* shape, uint32_t i, char* out, std::size_t room) {
    if (std::strcmp(shape, "half") == 0) shape = i % 2 ? "long" : "upper";
    if (std::strcmp(shape, "upper") == 0) return std::snprintf(out, room, "F%07u.TXT", i) > 0;
    if (std::strcmp(shape, "lower") == 0) return std::snprintf(out, room, "f%07u.txt", i) > 0;
    if (std::strcmp(shape, "mixed") == 0)
        return std::snprintf(out, room, "Fi%06u.Txt", i % 1000000) > 0;
    if (std::strcmp(shape, "long") == 0)
        return std::snprintf(out, room, "Holiday photo %07u.jpeg", i) > 0;
    if (std::strcmp(shape, "hashed") == 0)
        return std::snprintf(out, room, "n%015llx.dat",
                             static_cast<unsigned long long>(mixed_bits(i) >> 4)) > 0;
    if (std::strcmp(shape, "utf8") == 0)
        return std::snprintf(out, room, "r\xc3\xa9sum\xc3\xa9 %07u.txt", i) > 0;
    if (std::strcmp(shape, "numbered") == 0) return std::snprintf(out, room, "file%06u.txt", i) > 0;
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s SHAPE TOTAL FROM TO DIR\n", argv[0]);
        return 2;
    }
    const char* shape = argv[1];
    auto total = uint32_t(std::strtoul(argv[2], nullptr, 10));
    auto from = uint32_t(std::strtoul(argv[3], nullptr, 10));
    auto to = std::min(total, uint32_t(std::strtoul(argv[4], nullptr, 10)));
    char name[64];
    if (!name_of(shape, 0, name, sizeof name)) {
        std::fprintf(stderr, "unknown shape %s\n", shape);
        return 2;
    }
    int dir = open(argv[5], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        std::perror(argv[5]);
        return 1;
    }
    std::vector<uint32_t> order(total);
    std::iota(order.begin(), order.end(), 1u);
    std::shuffle(order.begin(), order.end(), std::mt19937(20240607));
    for (uint32_t k = from; k < to; ++k) {
        name_of(shape, order[k], name, sizeof name);
        int fd = openat(dir, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name);
            return 1;
        }
        close(fd);
    }
    return 0;
}
