// The slowest viewer moves on files of every shape: one long line (of NUL bytes, tabs,
// "é", carriage returns, "a" and backspace), and ordinary lines of ASCII and of UTF-8.
// Each move is timed with the page drawn after it, as the viewer does. A walk goes from
// the top to the end and back a few pages and lines at a time; the figure of a move is
// the median over the walks of its slowest time in a walk, and the slowest of all.
//
//   viewer_moves [GIB [SHAPE...]]      (default 1 GiB, every shape)
//
// Shapes: nul, tabs, e-acute, cr, backspace, ascii-lines, utf8-lines, nul-3mib-lines.
// The NUL files are sparse; the others are written for the run and removed after it.
#include "core/file_encoding.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "ui/screen.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Move {
    const char* name;
    void (*run)(ViewSession&);
};

constexpr Move moves[] = {{"End", view_end},        {"PgUp", view_page_up},   {"Up", view_line_up},
                          {"PgDn", view_page_down}, {"Down", view_line_down}, {"Home", view_home}};
constexpr int walks = 5;

double timed(ViewSession& view, void (*move)(ViewSession&)) {
    auto start = Clock::now();
    move(view);
    view_draw_page(view);
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

void walk(const std::string& path, const std::string& label) {
    DosHandle h = dos_no_handle;
    if (dos_open(path, DosAccess::read, h) != DosError::ok) {
        std::fprintf(stderr, "cannot open %s\n", path.c_str());
        std::exit(1);
    }
    auto session = std::make_unique<ViewSession>();
    ViewSession& view = *session;
    view_start(view, h);
    view.state.detected = detect_file_encoding(h);
    view.state.encoding = view.state.detected;
    view_home(view);
    view_draw_page(view);
    std::map<std::string, std::vector<double>> slowest;
    for (int w = 0; w < walks; ++w) {
        std::map<std::string, double> in_walk;
        for (const Move& m : moves) {
            int repeat = (m.run == view_end || m.run == view_home) ? 1 : 4;
            for (int i = 0; i < repeat; ++i)
                in_walk[m.name] = std::max(in_walk[m.name], timed(view, m.run));
        }
        for (const auto& [name, ms] : in_walk) slowest[name].push_back(ms);
    }
    // Padded by characters, not bytes.
    std::size_t chars = 0;
    for (char c : label) chars += (uint8_t(c) & 0xC0) != 0x80;
    std::printf("| %s%*s |", label.c_str(), int(std::max<std::size_t>(chars, 44) - chars), "");
    double worst = 0;
    for (const Move& m : moves) {
        std::printf(" %6.2f |", median(slowest[m.name]));
        worst = std::max(worst, *std::max_element(slowest[m.name].begin(), slowest[m.name].end()));
    }
    std::printf(" %7.2f |\n", worst);
    std::fflush(stdout);
    DosFile closing;
    closing.handle = h;
}

// A file of `size` bytes repeating the pattern (cut at the end).
void write_repeated(const std::string& path, uint64_t size, const std::string& pattern) {
    std::string block;
    while (block.size() < (1u << 20)) block += pattern;
    block.resize((1u << 20) / pattern.size() * pattern.size());
    std::ofstream out(path, std::ios::binary);
    for (uint64_t written = 0; written < size;) {
        auto n = std::min<uint64_t>(block.size(), size - written);
        out.write(block.data(), std::streamsize(n));
        written += n;
    }
}

struct Shape {
    const char* name;
    const char* label;
    std::string pattern; // empty: NUL bytes, sparse
};

const Shape shapes[] = {
    {"nul", "one line of NUL bytes", ""},
    {"tabs", "one line of tabs", "\t"},
    {"e-acute", "one line of \xc3\xa9 (UTF-8)", "\xc3\xa9"},
    {"cr", "one line of carriage returns", "\r"},
    {"backspace", "one line of a and backspace", "a\b"},
    {"ascii-lines", "lines of ASCII text",
     "the quick brown fox jumps over the lazy dog, a line of filler text 0123456789\n"},
    {"utf8-lines", "lines of UTF-8 text",
     "the quick brown fox jumps over the lazy dog: caf\xc3\xa9, Gr\xc3\xbc\xc3\x9f"
     "e, \xe2\x94\x80\xe2\x94\xbc\xe2\x94\x80, \xe2\x82\xac"
     "5, \xce\xb6\xcf\x89\xce\xae, \xd0\x96\xd1\x83\xd0\xba\n"},
    {"nul-3mib-lines", "NUL bytes, a line feed every 3 MiB (64 MiB)", ""},
};

void run_shape(const Shape& shape, const std::string& dir, uint64_t size) {
    std::string path = dir + "/" + shape.name;
    if (std::strcmp(shape.name, "nul-3mib-lines") == 0) {
        std::ofstream out(path, std::ios::binary);
        for (uint64_t at = 3 << 20; at < uint64_t(64) << 20; at += 3 << 20) {
            out.seekp(std::streamoff(at));
            out.put('\n');
        }
        out.close();
        std::filesystem::resize_file(path, uint64_t(64) << 20);
    } else if (shape.pattern.empty()) {
        { std::ofstream(path, std::ios::binary); }
        std::filesystem::resize_file(path, size);
    } else {
        write_repeated(path, size, shape.pattern);
    }
    walk(path, shape.label);
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv) {
    double gib = argc > 1 ? std::atof(argv[1]) : 1;
    auto size = uint64_t(gib * double(1ull << 30));
    std::string dir = std::filesystem::temp_directory_path() /
                      ("tavrel-viewer-moves-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    settings = default_settings();
    dos_init();
    clear_text_area();
    std::printf("Viewer moves, %g GiB files (ms: the median of %d walks' slowest, and the "
                "slowest of all)\n",
                gib, walks);
    std::printf("| %-44s |", "file");
    for (const Move& m : moves) std::printf(" %6s |", m.name);
    std::printf(" %7s |\n", "slowest");
    for (const Shape& shape : shapes) {
        bool wanted = argc <= 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::strcmp(argv[i], shape.name) == 0;
        if (wanted) run_shape(shape, dir, size);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
