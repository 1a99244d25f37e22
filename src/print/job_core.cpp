#include "print/job_core.h"

#include "core/file_encoding.h"
#include "print/formatter_options.h"
#include "print/page_header.h"

#include <array>
#include <utility>

namespace {

// Input is read in large blocks; the formatter takes any block size alike.
constexpr std::size_t input_block_size = 64 * 1024;
// The start of a file that the left margin is measured on, as the inspection window does.
constexpr std::size_t margin_sample_size = 10240;

// A block of the file to the formatter, a UTF-8 file as the bytes it prints as; returns
// the file's bytes consumed.
std::size_t feed_block(CopyReader& reader, PageFormatter& formatter,
                       std::span<const uint8_t> block) {
    if (!reader.transcoding) return formatter.feed(block);
    std::size_t n = transcode_to_cp437(reader.transcoder, block, reader.printer_block.data());
    std::size_t used = formatter.feed({reader.printer_block.data(), n});
    return used == n ? block.size() : used;
}

// The formatter's bytes, codes and text alike, into the destination; the first failure
// is kept and stops the copy.
class DestinationSink final : public PrintSink {
  public:
    DestinationSink(JobDestination& destination, const CopyTarget& target)
        : destination_(destination), target_(target) {}
    AbortStatus text(std::span<const uint8_t> bytes) override {
        put(bytes);
        return failed_ ? AbortStatus::all : AbortStatus::none;
    }
    void codes(std::span<const uint8_t> bytes) override { put(bytes); }
    // The end code, after the last copy of a job that wrote anything.
    void end_job() {
        if (!begun_ || !job_sends_codes(target_, settings)) return;
        write_bytes(printer_code_bytes(settings.printer_codes[slot_end]));
    }
    [[nodiscard]] bool failed() const { return failed_; }
    void begin_copy(const FileRef& file, bool utf8_text) {
        destination_.begin_copy(file, utf8_text);
    }

  private:
    // The job's codes go out with its first byte, so a job that prints nothing sends nothing.
    void put(std::span<const uint8_t> bytes) {
        if (!std::exchange(begun_, true) && job_sends_codes(target_, settings))
            write_bytes(job_start_codes(settings));
        write_bytes(bytes);
    }
    void write_bytes(std::span<const uint8_t> bytes) {
        if (!failed_ && !bytes.empty() && !destination_.write(bytes)) failed_ = true;
    }

    JobDestination& destination_;
    CopyTarget target_;
    bool begun_ = false;
    bool failed_ = false;
};

// One copy of a file; false when the job is to end.
bool run_core_copy(const CoreJob& job, const CoreJobFile& f, PageFormatter& formatter,
                   CopyReader& reader, DestinationSink& sink, CoreJobResult& result) {
    // Every copy, and the measures of its setup, read the file from its start.
    uint64_t position = 0;
    if (dos_seek(f.input, 0, DosSeek::start, position) != DosError::ok) {
        result.end = CoreJobEnd::read_failed;
        return false;
    }
    CopySetup setup =
        copy_setup(job.target, f.file, f.input, [&f] { return measure_input_margin(f.input); });
    setup.format.options.range = job.pages;
    sink.begin_copy(f.file, setup.format.options.utf8_text);
    reader.transcoding = setup.transcoding;
    reader.transcoder = Cp437Transcoder{};
    formatter.begin_copy(setup.format.options, setup.format.header);
    CopyFeed feed = feed_copy(reader, f.input, formatter, [&formatter, &sink](std::size_t) {
        return !sink.failed() && !formatter.state().range_done;
    });
    if (feed == CopyFeed::read_failed) result.end = CoreJobEnd::read_failed;
    if (feed != CopyFeed::read_failed && !sink.failed()) formatter.end_copy();
    if (sink.failed()) result.end = CoreJobEnd::write_failed;
    return result.end == CoreJobEnd::printed;
}

} // namespace

InspectResults measure_input_margin(DosHandle input) {
    std::array<uint8_t, margin_sample_size> sample;
    std::size_t count = 0;
    uint64_t position = 0;
    if (dos_read(input, sample, count) != DosError::ok) count = 0;
    [[maybe_unused]] DosError rewound = dos_seek(input, 0, DosSeek::start, position);
    return inspect_sample(sample.data(), count);
}

CopySetup copy_setup(const CopyTarget& target, const FileRef& file, DosHandle input,
                     const MarginMeasure& measure) {
    CopySetup setup;
    FormatterOptions& o = setup.format.options;
    o = formatter_options(settings);
    o.page_end_marks = false;
    o.final_return = !target.redirecting;
    o.final_form_feed = !(target.redirecting && settings.redirect_strip_codes);
    if (settings.delete_left_margin) {
        InspectResults found = measure();
        o.common_indent = found.all_indented ? found.min_indent : 0;
    }
    bool utf8 = chosen_encoding(detect_file_encoding(input)) == TextEncoding::utf8;
    // A redirect, and a PDF document, which draws every character, take UTF-8 as it is;
    // a printer gets code page 437.
    bool keeps_utf8 = target.redirecting || target.pdf;
    o.utf8_text = utf8 && keeps_utf8;
    setup.transcoding = utf8 && !keeps_utf8;
    if (o.header)
        setup.format.header =
            page_header(file.name, input, o.utf8_text ? TextEncoding::utf8 : TextEncoding::cp437);
    return setup;
}

CopyReader::CopyReader()
    : input_block(input_block_size), printer_block(input_block_size + transcode_slack) {}

CopyFeed feed_copy(CopyReader& reader, DosHandle input, PageFormatter& formatter,
                   const BlockCheck& after_block) {
    for (;;) {
        std::size_t count = 0;
        if (dos_read(input, reader.input_block, count) != DosError::ok)
            return CopyFeed::read_failed;
        if (count == 0) {
            // The '?' of each byte of a sequence the file ends in.
            if (reader.transcoding)
                formatter.feed({reader.printer_block.data(),
                                finish_cp437(reader.transcoder, reader.printer_block.data())});
            return CopyFeed::ended;
        }
        std::size_t used = feed_block(reader, formatter, {reader.input_block.data(), count});
        if (!after_block(used)) return CopyFeed::stopped;
    }
}

std::vector<uint8_t> printer_code_bytes(const PrinterCode& code) {
    std::vector<uint8_t> bytes;
    for (std::size_t i = 0; i < 9 && code[i] != printer_code_end; ++i) bytes.push_back(code[i]);
    return bytes;
}

std::vector<uint8_t> job_start_codes(const SettingsRecord& s) {
    std::vector<uint8_t> bytes;
    auto add = [&bytes](const PrinterCode& code) {
        std::vector<uint8_t> code_bytes = printer_code_bytes(code);
        bytes.insert(bytes.end(), code_bytes.begin(), code_bytes.end());
    };
    const PrinterCodeSet& codes = s.printer_codes;
    add(codes[slot_init]);
    if (s.compress_on) add(codes[slot_compress]);
    if (s.send_pica) add(codes[slot_pica]);
    if (s.send_nlq) add(codes[slot_nlq]);
    if (s.send_special) add(codes[slot_special]);
    return bytes;
}

bool job_sends_codes(const CopyTarget& target, const SettingsRecord& s) {
    return !(target.redirecting && s.redirect_strip_codes);
}

CoreJobResult run_core_job(const CoreJob& job, JobDestination& destination) {
    CoreJobResult result;
    DestinationSink sink(destination, job.target);
    PageFormatter formatter(sink, [] { return AbortStatus::none; });
    CopyReader reader;
    for (std::size_t i = 0; i < job.files.size(); ++i) {
        result.file = i;
        for (uint16_t copy = 1; copy <= job.copies; ++copy) {
            if (job.on_copy_start) job.on_copy_start(job.files[i], copy);
            if (!run_core_copy(job, job.files[i], formatter, reader, sink, result)) return result;
        }
    }
    sink.end_job();
    if (sink.failed()) result.end = CoreJobEnd::write_failed;
    return result;
}
