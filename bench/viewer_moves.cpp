// The slowest viewer move on files made of one long line: a file of NUL bytes with no line
// feed (sparse, so any size is made at once), and the same with a line feed every few
// mebibytes. Each move is timed with the page drawn after it, as the viewer does, and the
// longest time of each move over a walk through the file is reported.
//
//   viewer_moves [GIB]      (default 5)
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "ui/screen.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Move {
    const char* name;
    void (*run)();
};

constexpr Move moves[] = {{"End", view_end},        {"PgUp", view_page_up},   {"Up", view_line_up},
                          {"PgDn", view_page_down}, {"Down", view_line_down}, {"Home", view_home}};

double timed(void (*move)()) {
    auto start = Clock::now();
    move();
    view_draw_page();
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void walk(const std::string& path, const char* label) {
    DosHandle h = dos_no_handle;
    if (dos_open(path, DosAccess::read, h) != DosError::ok) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    view_start(h);
    view_home();
    view_draw_page();
    std::map<std::string, double> longest;
    // From the end a few pages up and lines up, then down again; and from the top down.
    for (int round = 0; round < 3; ++round) {
        for (const Move& m : moves) {
            int repeat = (m.run == view_end || m.run == view_home) ? 1 : 4;
            for (int i = 0; i < repeat; ++i)
                longest[m.name] = std::max(longest[m.name], timed(m.run));
        }
    }
    std::printf("%s:", label);
    for (const Move& m : moves) std::printf(" %s=%.2f", m.name, longest[m.name]);
    std::printf(" (ms, slowest of each)\n");
    DosFile closing;
    closing.handle = h;
}

} // namespace

int main(int argc, char** argv) {
    double gib = argc > 1 ? std::atof(argv[1]) : 5;
    auto size = uint64_t(gib * double(1ull << 30));
    std::string dir = std::filesystem::temp_directory_path() /
                      ("tavrel-viewer-moves-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    std::string nul_file = dir + "/nul.bin";
    { std::ofstream(nul_file, std::ios::binary); }
    std::filesystem::resize_file(nul_file, size);
    std::string sparse_lines = dir + "/lines.bin";
    {
        std::ofstream out(sparse_lines, std::ios::binary);
        for (uint64_t at = 3 << 20; at < uint64_t(64) << 20; at += 3 << 20) {
            out.seekp(std::streamoff(at));
            out.put('\n');
        }
    }
    std::filesystem::resize_file(sparse_lines, uint64_t(64) << 20);
    dos_init();
    clear_text_area();
    char label[64];
    std::snprintf(label, sizeof label, "NUL bytes, %g GiB, no line feed", gib);
    walk(nul_file, label);
    walk(sparse_lines, "NUL bytes, 64 MiB, a line feed every 3 MiB");
    std::filesystem::remove_all(dir);
    return 0;
}
