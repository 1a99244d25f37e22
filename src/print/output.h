// The output device: where printed bytes go (LPT1, LPT2, or a named device or file),
// the code buffer, block writes with the print error dialog, closing, the immediate form
// feed, and the redirect into a new file.
#pragma once

#include "core/next_step.h"
#include "core/settings.h"
#include "dosfs/devices.h"
#include "dosfs/dosfs.h"
#include "model/list_model.h"
#include "print/formatter.h"
#include "print/pdf_output.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

constexpr uint8_t device_ok = 0;
constexpr uint8_t device_code_write_failed = 1;
constexpr uint8_t device_not_ready = 7;

// The output of one job (or of one form feed): made by whoever opens it and handed to
// everything that writes to it.
struct OutputState {
    OutputDevice device; // the open destination of the job
    uint8_t device_status = device_ok;
    bool write_failed = false; // a text write failed and was not retried
    bool redirecting = false;
    bool preview = false;      // the page count preview: nothing is written
    bool restart_copy = false; // the job went with the print server: print the copy again
    bool identity_known = false;
    bool declined = false;  // the file the job would replace was kept: nothing is printed
    DosIdentity identity{}; // of a destination that is a file, to refuse printing it into itself
    QueueReport printer_report;     // why the printer did not take the job
    QueueJob job_taken;             // the job a print queue took, once the output is closed
    std::unique_ptr<PdfOutput> pdf; // the job is rendered as PDF pages
    std::array<uint8_t, 4096> codes{};
    std::size_t code_count = 0;
};

// F in the print menu: false, with the cause in `why`, when the printer did not take it.
// Esc ends a wait for the print server.
[[nodiscard]] bool send_form_feed_now(QueueReport& why);
// R: the formatted pages of the tagged files (or the file under the cursor) into a new file.
// The new file may be in the list: a rebuild after a redirect that ran.
NextStep redirect_to_file(ListModel& list);

// Opens the destination of a print job; false (with the error tone) when it cannot be,
// or when the user keeps the file a named PDF document would replace (`declined`).
bool open_output(OutputState& out);
// The same without a sound: the output device of the settings (a named file is appended
// to and made when missing, a PDF name written anew when `replace` allows it for a file
// that exists; else `declined`).
using ReplaceQuestion = std::function<bool(const std::string& name)>;
[[nodiscard]] bool open_saved_output(OutputState& out, const ReplaceQuestion& replace);
// The question before an existing file is replaced, at the top left of the screen: true
// for Y, false for N or Esc.
[[nodiscard]] bool overwrite_confirmed();
// Whether `name` names anything (a file, a directory).
[[nodiscard]] bool file_exists(const std::string& name);
// Closes the job's destination.
void close_after_job(OutputState& out);
// The redirect into a new file: a PDF document of the pages for a name ending in ".pdf",
// else the file itself.
[[nodiscard]] DosError create_output_file(OutputState& out, const std::string& name);

// The code buffer: printer codes (up to the first FFh, at most 9 bytes), the page header
// and single control bytes, written with one write (nothing in a preview); a failed
// write only records device_status 1. While a slow device holds the write, Esc ends it
// (a failed write too).
void append_code(OutputState& out, const PrinterCode& code);
void append_byte(OutputState& out, uint8_t byte);
void flush_codes(OutputState& out);
// The same, asking `probe` while the device holds the write, as write_block does: what it
// returns other than none ends the write (a failed write) and is returned.
[[nodiscard]] AbortStatus flush_codes_asking(OutputState& out, const AbortProbe& probe);

// Formatted text: one write; a failure opens the print error dialog, whose C writes what
// had not gone out yet and whose Esc gives up (this_file, write_failed kept). When the
// printer's job was lost with the failure, C asks for the copy again (restart_copy, and
// this_file to end the copy being formatted). While a
// slow device holds the write, `probe` is asked every slice (without one, Esc stops the
// write: all); what it returns other than none stops the write there and is returned.
[[nodiscard]] AbortStatus write_block(OutputState& out, std::span<const uint8_t> bytes,
                                      const AbortProbe& probe = {});
// Single-sheet feeding: one byte, waiting for a slow device as write_block does (what
// `probe` returned when it stopped the wait is returned). A failure is recorded without a
// dialog; this_file when the printer's job was lost with it: the copy is to start again
// (restart_copy).
[[nodiscard]] AbortStatus write_byte(OutputState& out, uint8_t byte, const AbortProbe& probe);
// The print error dialog for a failure found after the last write (a PDF document that
// could not be finished); either answer closes it.
void show_print_error();
