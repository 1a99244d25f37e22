// Throughput of the page formatter: begin_copy, feed over 64 KiB blocks and end_copy
// into the null device, with the header and line numbers on, as a print job runs them.
// The text is generated: lines of words of varied length, some tabs and empty lines.
// With --file PATH the blocks are read from that file instead, into the null device and
// into a PDF; --utf8 reads the file as UTF-8, --plain prints without the header and line
// numbers.
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "platform/input.h"
#include "print/formatter.h"
#include "print/formatter_options.h"
#include "print/output.h"
#include "print/page_renderer.h"
#include "ui/input.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t text_bytes = 100 * 1024 * 1024;
constexpr std::size_t block_size = 64 * 1024;

std::string sample_path;

std::vector<uint8_t> generated_text() {
    std::vector<uint8_t> text;
    text.reserve(text_bytes);
    uint32_t seed = 1;
    while (text.size() < text_bytes) {
        seed = seed * 1103515245 + 12345;
        std::size_t words = 4 + (seed >> 16) % 10;
        for (std::size_t w = 0; w < words; ++w) {
            seed = seed * 1103515245 + 12345;
            std::size_t length = 1 + (seed >> 16) % 9;
            for (std::size_t i = 0; i < length; ++i)
                text.push_back(uint8_t('a' + (seed >> (i % 8)) % 26));
            text.push_back((seed >> 10) % 23 == 0 ? '\t' : ' ');
        }
        text.push_back('\n');
        if ((seed >> 12) % 17 == 0) text.push_back('\n');
    }
    text.resize(text_bytes);
    return text;
}

// As a job writes: text through write_block, codes through the code buffer, into NUL.
struct DeviceSink final : PrintSink {
    OutputState out;
    DeviceSink() { (void)device_open("NUL", out.device); } // the null device always opens
    ~DeviceSink() { (void)device_close(out.device); }
    DeviceSink(const DeviceSink&) = delete;
    DeviceSink& operator=(const DeviceSink&) = delete;
    AbortStatus text(std::span<const uint8_t> bytes) override { return write_block(out, bytes); }
    void codes(std::span<const uint8_t> bytes) override {
        for (uint8_t b : bytes) append_byte(out, b);
        flush_codes(out);
    }
};

// As in the program, the probe looks at the (here absent) terminal.
AbortStatus look_at_keys() {
    (void)key_waiting();
    return AbortStatus::none;
}

const std::string header_text(6 * 80, '-');

// --plain: the built-in settings, without the page header and line numbers.
bool plain_settings = false;

FormatterOptions setup_print() {
    input_use_terminal();
    settings = default_settings();
    settings.header_off = plain_settings ? 1 : 0;
    settings.line_numbers = plain_settings ? 0 : 1;
    settings.output_device_kind = 2;
    return formatter_options(settings);
}

std::span<const uint8_t> header_bytes() {
    return {reinterpret_cast<const uint8_t*>(header_text.data()), header_text.size()};
}

void BM_format_generated(benchmark::State& state) {
    static const std::vector<uint8_t> text = generated_text();
    FormatterOptions options = setup_print();
    DeviceSink sink;
    for (auto _ : state) {
        PageFormatter formatter(sink, look_at_keys);
        formatter.begin_copy(options, header_bytes());
        for (std::size_t i = 0; i < text.size(); i += block_size)
            (void)formatter.feed({text.data() + i, std::min(block_size, text.size() - i)});
        formatter.end_copy();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_format_generated)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The formatted stream drawn into a PDF document whose bytes are counted and dropped: the
// page renderer and the PDF writer, as a redirect into a ".pdf" name runs them.
struct RendererSink final : PrintSink {
    PageRenderer& renderer;
    explicit RendererSink(PageRenderer& r) : renderer(r) {}
    AbortStatus text(std::span<const uint8_t> bytes) override {
        renderer.feed(bytes);
        return AbortStatus::none;
    }
    void codes(std::span<const uint8_t> bytes) override { renderer.feed(bytes); }
};

// The text formatted and drawn into a PDF whose bytes are counted and dropped.
void format_into_pdf(benchmark::State& state, std::span<const uint8_t> text,
                     FormatterOptions options) {
    uint64_t pdf_bytes = 0;
    for (auto _ : state) {
        PdfSurface surface;
        if (surface.open(paper_a4, [&pdf_bytes](std::span<const uint8_t> b) {
                pdf_bytes += b.size();
                return true;
            }) != PdfStatus::ok) {
            state.SkipWithError("no PDF libraries or font");
            return;
        }
        RendererSetup setup;
        setup.text = options.utf8_text ? RendererText::utf8 : RendererText::cp437;
        PageRenderer renderer(surface, setup);
        RendererSink sink(renderer);
        PageFormatter formatter(sink, look_at_keys);
        formatter.begin_copy(options, header_bytes());
        for (std::size_t i = 0; i < text.size(); i += block_size)
            (void)formatter.feed(text.subspan(i, std::min(block_size, text.size() - i)));
        formatter.end_copy();
        if (renderer.finish() != PdfStatus::ok) state.SkipWithError("the document failed");
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.counters["pdf_bytes"] = double(pdf_bytes) / double(state.iterations());
}

void BM_format_into_pdf(benchmark::State& state) {
    static const std::vector<uint8_t> all = generated_text();
    format_into_pdf(state, std::span<const uint8_t>(all.data(), 10 * 1000 * 1000), setup_print());
}
BENCHMARK(BM_format_into_pdf)->Unit(benchmark::kMillisecond);

// The same through the file reads a job makes; with --utf8 the file is formatted as UTF-8
// text, as a redirect of a UTF-8 file is.
bool sample_is_utf8 = false;

void BM_format_file(benchmark::State& state) {
    FormatterOptions options = setup_print();
    options.utf8_text = sample_is_utf8;
    DeviceSink sink;
    std::vector<uint8_t> block(block_size);
    uint64_t total = 0;
    for (auto _ : state) {
        DosHandle h = dos_no_handle;
        if (dos_open(sample_path, DosAccess::read, h) != DosError::ok) {
            state.SkipWithError("cannot open the --file");
            return;
        }
        PageFormatter formatter(sink, look_at_keys);
        formatter.begin_copy(options, header_bytes());
        for (;;) {
            std::size_t n = 0;
            if (dos_read(h, block, n) != DosError::ok || n == 0) break;
            (void)formatter.feed({block.data(), n});
            total += n;
        }
        formatter.end_copy();
        (void)dos_close(h); // read from
    }
    state.SetBytesProcessed(int64_t(total));
}

// The --file drawn into a PDF, read whole first.
void BM_format_file_into_pdf(benchmark::State& state) {
    std::vector<uint8_t> text;
    if (std::FILE* f = std::fopen(sample_path.c_str(), "rb")) {
        std::vector<uint8_t> block(block_size);
        while (std::size_t n = std::fread(block.data(), 1, block.size(), f))
            text.insert(text.end(), block.begin(), block.begin() + std::ptrdiff_t(n));
        std::fclose(f);
    }
    FormatterOptions options = setup_print();
    options.utf8_text = sample_is_utf8;
    format_into_pdf(state, text, options);
}

} // namespace

// --write-text PATH writes the generated text to a file (for the side-by-side script).
bool write_text(const char* path) {
    std::vector<uint8_t> text = generated_text();
    FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--write-text") == 0) return write_text(argv[2]) ? 0 : 1;
    for (bool* flag : {&sample_is_utf8, &plain_settings}) {
        const char* name = flag == &sample_is_utf8 ? "--utf8" : "--plain";
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], name) == 0) {
                *flag = true;
                for (int j = i; j + 1 <= argc; ++j) argv[j] = argv[j + 1];
                --argc;
                break;
            }
        }
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--file") == 0) {
            sample_path = argv[i + 1];
            for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
            argc -= 2;
            break;
        }
    }
    dos_init();
    if (!sample_path.empty()) {
        benchmark::RegisterBenchmark("BM_format_file", BM_format_file)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_format_file_into_pdf", BM_format_file_into_pdf)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
