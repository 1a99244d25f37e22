// The print job without a screen: how each copy of a file is formatted, the read loop
// that feeds the formatter, and a whole job of files and copies into a byte destination,
// with failures as values. The screen's job runs its copies through the same parts; the
// command line's batch print runs the whole job here.
#pragma once

#include "browser/inspect.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "model/file_ref.h"
#include "print/formatter.h"
#include "print/printer_text.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// What a copy is formatted for.
struct CopyTarget {
    bool redirecting = false; // the formatted text of a redirect: no final carriage return
    bool pdf = false;         // PDF pages, which draw every character: UTF-8 stays UTF-8
};

// How a copy of a file is formatted for its output: the formatter's options and the page
// header (none when the header is off).
struct CopyFormat {
    FormatterOptions options;
    std::vector<uint8_t> header;
};

// A copy's format, and whether its UTF-8 text goes out as code page 437 bytes.
struct CopySetup {
    CopyFormat format;
    bool transcoding = false;
};

// The file's common left margin, for delete_left_margin.
using MarginMeasure = std::function<InspectResults()>;
// The margin measured quietly from the first bytes of `input`, which is left at its start.
[[nodiscard]] InspectResults measure_input_margin(DosHandle input);

// The copy of `file`, open as `input` at its start, for `target` under the settings;
// `measure` is asked only when the left margin is to be deleted. The page range and the
// single-sheet marks are the caller's.
[[nodiscard]] CopySetup copy_setup(const CopyTarget& target, const FileRef& file, DosHandle input,
                                   const MarginMeasure& measure);

// The blocks one copy is read and transcoded in.
struct CopyReader {
    std::vector<uint8_t> input_block;
    std::vector<uint8_t> printer_block;
    bool transcoding = false;
    Cp437Transcoder transcoder;
    CopyReader();
};

enum class CopyFeed : uint8_t { ended, read_failed, stopped };
// Asked after every block with the file's bytes it consumed; false stops the copy.
using BlockCheck = std::function<bool(std::size_t consumed)>;
// Reads `input` to its end into the formatter (a UTF-8 file as the bytes it prints as
// when the reader transcodes); the copy's end_copy is the caller's.
[[nodiscard]] CopyFeed feed_copy(CopyReader& reader, DosHandle input, PageFormatter& formatter,
                                 const BlockCheck& after_block);

// A printer code's bytes: up to its first FFh, at most 9.
[[nodiscard]] std::vector<uint8_t> printer_code_bytes(const PrinterCode& code);
// The printer codes a job sends before its first text: the initialize code, then those of
// the modes switched on (compress, pica, NLQ, special).
[[nodiscard]] std::vector<uint8_t> job_start_codes(const SettingsRecord& s);
// Whether a job sends its printer codes (the start codes and the end code): not a
// redirect that strips them.
[[nodiscard]] bool job_sends_codes(const CopyTarget& target, const SettingsRecord& s);

// Where a whole job's bytes go; false from write ends the job.
class JobDestination {
  public:
    [[nodiscard]] virtual bool write(std::span<const uint8_t> bytes) = 0;
    // The copy of `file` that follows is UTF-8 text (else code page 437 bytes), for a
    // destination that draws the characters (PDF pages) and names the document.
    virtual void begin_copy(const FileRef& file, bool utf8_text) {
        static_cast<void>(file);
        static_cast<void>(utf8_text);
    }

  protected:
    ~JobDestination() = default;
};

struct CoreJobFile {
    FileRef file;
    DosHandle input = dos_no_handle; // open; every copy reads it from its start
};

// Told as each copy starts: the file and the copy's number (from 1).
using CopyStart = std::function<void(const CoreJobFile& file, uint16_t copy)>;

struct CoreJob {
    std::vector<CoreJobFile> files;
    uint16_t copies = 1; // of every file
    PageRange pages;
    CopyTarget target;
    CopyStart on_copy_start; // may be empty
};

enum class CoreJobEnd : uint8_t { printed, read_failed, write_failed };
struct CoreJobResult {
    CoreJobEnd end = CoreJobEnd::printed;
    std::size_t file = 0; // the file that failed
};

// Every copy of every file into `destination`, under the settings, as the screen's job
// formats them for the same target: the start codes with the first byte, the end code
// after the last copy.
[[nodiscard]] CoreJobResult run_core_job(const CoreJob& job, JobDestination& destination);
