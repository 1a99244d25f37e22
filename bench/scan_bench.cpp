// The parts of showing a large directory: building the aliases, reading the listing,
// the scan into the listing, and the sort, on 100,000 names of one prefix.
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "dosfs/alias.h"
#include "dosfs/dosfs.h"
#include "dosfs/dosfs_listing.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The check for file100000.txt in directory() spells this count out again, so the two must change
// together; the six-digit padding holds up to 999999.
constexpr int entries = 100000;

// Makes the files on the first call and returns the same path after that. The files stay on disk,
// so a later run finds the last name and skips the creation. Names are created in ascending order,
// so the last one shows that the loop got to its end; after an interrupted run the loop starts
// again from 1.
std::string directory() {
    static std::string path = [] {
        std::string p = std::filesystem::temp_directory_path() / "tavrel-scan-bench";
        if (!std::filesystem::exists(p + "/file100000.txt")) {
            std::filesystem::create_directories(p);
            for (int i = 1; i <= entries; ++i) {
                char name[32];
                std::snprintf(name, sizeof name, "/file%06d.txt", i);
                std::FILE* f = std::fopen((p + name).c_str(), "w");
                if (f) std::fclose(f);
            }
        }
        return p;
    }();
    return path;
}

void BM_build_short_names(benchmark::State& state) {
    std::vector<std::string> names;
    // Adding 1000000 and dropping the leading 1 pads the number to six digits: 42 gives 1000042,
    // then file000042.txt, the same name directory() creates.
    for (int i = 1; i <= entries; ++i) names.push_back("file" + std::to_string(1000000 + i).substr(1) + ".txt");
    for (auto _ : state) benchmark::DoNotOptimize(build_short_names(names));
}
BENCHMARK(BM_build_short_names)->Unit(benchmark::kMillisecond);

void BM_scan_directory(benchmark::State& state) {
    dos_init();
    if (dos_change_directory(directory()) != DosError::ok) {
        state.SkipWithError("the directory of entries cannot be entered");
        return;
    }
    // Shared by all iterations, and the listing cache is not cleared between them, unlike in
    // BM_first_scan.
    ListModel list;
    for (auto _ : state) {
        (void)scan_directory(list, SortMessage::hidden);
        benchmark::DoNotOptimize(list.listing.entries.data());
    }
}
BENCHMARK(BM_scan_directory)->Unit(benchmark::kMillisecond);

void BM_first_scan(benchmark::State& state) {
    dos_init();
    if (dos_change_directory(directory()) != DosError::ok) {
        state.SkipWithError("the directory of entries cannot be entered");
        return;
    }
    ListModel list;
    for (auto _ : state) {
        // Inside the timed loop, so the cost of clearing is part of the figure.
        clear_listing_cache();
        (void)scan_directory(list, SortMessage::hidden);
        benchmark::DoNotOptimize(list.listing.entries.data());
    }
}
BENCHMARK(BM_first_scan)->Unit(benchmark::kMillisecond);

void BM_sort_file_group(benchmark::State& state) {
    dos_init();
    if (dos_change_directory(directory()) != DosError::ok) {
        state.SkipWithError("the directory of entries cannot be entered");
        return;
    }
    ListModel list;
    (void)scan_directory(list, SortMessage::hidden);
    // The entries as the scan left them. Each iteration starts from this copy, since otherwise the
    // second would sort the result of the first; the copying is timed along with the sort.
    std::vector<FileEntry> unsorted = list.listing.entries;
    for (auto _ : state) {
        list.listing.entries = unsorted;
        sort_group(list.listing, list.listing.file_group_start, list.listing.group_count,
                   file_sort_key(settings), SortMessage::hidden);
    }
}
BENCHMARK(BM_sort_file_group)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
