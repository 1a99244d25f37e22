#include "print/output.h"

#include "core/output_choice.h"
#include "core/printer_choices.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

namespace {

constexpr std::string_view print_error_text = "Print Error!  [C]ontinue    [Esc] ";
constexpr std::string_view overwrite_question = " File Exist!  Overwrite? (y/n)";

bool is_device_name(const std::string& name) {
    return device_class_of(name) != DeviceClass::file;
}

bool names_a_device_file(std::string_view name) {
    return name.starts_with("/dev/");
}

bool esc_typed() {
    while (key_waiting())
        if (read_key() == key_esc) return true;
    return false;
}

// What a write asks while the device keeps it waiting: the probe, whose answer other than
// none stops the write and is kept in `stopped_by`; without one, whether Esc was typed
// (taken, and kept as all).
DeviceWaitHook wait_hook(const AbortProbe& probe, AbortStatus& stopped_by) {
    if (probe)
        return [&probe, &stopped_by] {
            stopped_by = probe();
            return stopped_by == AbortStatus::none;
        };
    return [&stopped_by] {
        if (!esc_typed()) return true;
        stopped_by = AbortStatus::all;
        return false;
    };
}

WriteEnd write_all(OutputState& out, std::span<const uint8_t> bytes, std::size_t& written,
                   const DeviceWaitHook& hook) {
    if (!out.pdf) return device_write_paced(out.device, bytes, written, hook);
    bool taken = pdf_output_write(*out.pdf, bytes);
    written = taken ? bytes.size() : 0;
    return taken ? WriteEnd::done : WriteEnd::failed;
}

// The print error dialog; true when the user asks to try again.
bool ask_retry() {
    ScopedDrawingState saved;
    open_framed_window(5, 20, 7, 60, settings.color_highlight);
    put_string_at(6, 22, print_error_text);
    bool retry = false;
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch == 'C') {
            retry = true;
            break;
        }
        if (ch == 27) break;
    }
    close_window();
    return retry;
}

// A print into a named PDF document replaces the file: only when the user says so. The
// question stands where R asks it.
bool may_replace(const std::string& name) {
    if (!file_exists(name)) return true;
    ScopedDrawingState saved{DrawingPart::attr};
    open_framed_window(2, 8, 4, 40, settings.color_normal);
    bool replace = overwrite_confirmed();
    close_window();
    return replace;
}

} // namespace

// Y creates the file anew; N or Esc leaves it alone.
bool overwrite_confirmed() {
    put_string_at(3, 9, overwrite_question);
    for (;;) {
        uint8_t ch = to_upper(key_char(read_key()));
        if (ch == 'Y') return true;
        if (ch == 'N' || ch == 27) return false;
    }
}

bool file_exists(const std::string& name) {
    uint8_t attributes = 0;
    return dos_get_attributes(name, attributes) == DosError::ok;
}

void show_print_error() {
    ask_retry();
}

bool open_output(OutputState& out) {
    if (open_saved_output(out, may_replace)) return true;
    if (!out.declined) beep(tone_error);
    return false;
}

bool open_saved_output(OutputState& out, const ReplaceQuestion& replace) {
    out.identity_known = false;
    std::string name = output_device_name();
    bool named_file = settings.output_device_kind == 2 && !is_device_name(name);
    if (named_file && is_pdf_name(name)) {
        // A PDF document is whole or nothing: it replaces the file instead of growing it.
        if (!replace(name)) {
            out.declined = true;
            return false;
        }
        if (create_output_file(out, name) == DosError::ok) return true;
        out.device_status = device_not_ready;
        return false;
    }
    // While a print server keeps the opening waiting, Esc gives up on it.
    device_set_server_wait_hook([] { return !esc_typed(); });
    DosError error = device_open(name, out.device, chosen_queue(printer_choices, name));
    device_set_server_wait_hook({});
    // Only a file that is not there yet is made, and never a device that is not there
    // (an unplugged printer); any other failure leaves the name alone.
    if (error == DosError::file_not_found && named_file && !names_a_device_file(name))
        error = device_create_file(name, out.device);
    if (error != DosError::ok) {
        out.device_status = device_not_ready;
        out.printer_report = device_report(out.device);
        return false;
    }
    if (named_file) {
        device_seek_end(out.device);
        out.identity_known = dos_identity(name, out.identity) == DosError::ok;
    }
    // The options chosen for the queue; a chosen paper is the pages' paper.
    device_set_job_options(out.device, queue_options(printer_choices, out.device.queue));
    if (out.device.takes_pdf) {
        out.pdf = std::make_unique<PdfOutput>();
        pdf_output_to_printer(*out.pdf, out.device);
    }
    return true;
}

DosError create_output_file(OutputState& out, const std::string& name) {
    if (!is_pdf_name(name)) {
        DosError error = device_create_file(name, out.device);
        if (error == DosError::ok)
            out.identity_known = dos_identity(name, out.identity) == DosError::ok;
        return error;
    }
    auto pdf = std::make_unique<PdfOutput>();
    DosError error = pdf_output_to_file(*pdf, name, pdf_file_page(printer_choices));
    if (error != DosError::ok) return error;
    out.pdf = std::move(pdf);
    return DosError::ok;
}

void close_after_job(OutputState& out) {
    // A document that could not be finished did not print, and is not left as a file.
    bool delivered = !out.pdf || pdf_output_close(*out.pdf);
    out.pdf.reset();
    QueueReport during_job = device_report(out.device);
    out.job_taken = device_job(out.device);
    // A job whose end never reached the printer did not print.
    bool closed = device_close(out.device);
    out.printer_report = closed ? std::move(during_job) : device_report(out.device);
    delivered = closed && delivered;
    if (!delivered && out.device_status == device_ok) out.device_status = device_not_ready;
    out.identity_known = false;
}

void append_code(OutputState& out, const PrinterCode& code) {
    for (std::size_t i = 0; i < 9 && code[i] != printer_code_end; ++i) append_byte(out, code[i]);
}

void append_byte(OutputState& out, uint8_t byte) {
    if (out.code_count == out.codes.size()) flush_codes(out);
    out.codes[out.code_count++] = byte;
}

void flush_codes(OutputState& out) {
    static_cast<void>(flush_codes_asking(out, {}));
}

AbortStatus flush_codes_asking(OutputState& out, const AbortProbe& probe) {
    std::size_t n = out.code_count;
    out.code_count = 0;
    if (n == 0 || out.preview) return AbortStatus::none;
    AbortStatus stopped_by = AbortStatus::none;
    std::size_t written = 0;
    WriteEnd end = write_all(out, {out.codes.data(), n}, written, wait_hook(probe, stopped_by));
    if (end != WriteEnd::done) out.device_status = device_code_write_failed;
    return end == WriteEnd::stopped ? stopped_by : AbortStatus::none;
}

namespace {

// A new document for the printer: the one whose job was lost cannot go on in another.
void restart_pdf_document(OutputState& out) {
    device_restart_job(out.device);
    out.pdf = std::make_unique<PdfOutput>();
    pdf_output_to_printer(*out.pdf, out.device);
}

// Formatted text into the PDF pages. A renderer that failed stays failed, so C helps only
// when the printer's job was lost: the copy then starts again in a new document and job.
AbortStatus write_pdf_block(OutputState& out, std::span<const uint8_t> bytes) {
    for (;;) {
        out.device_status = device_ok;
        out.write_failed = false;
        if (pdf_output_write(*out.pdf, bytes)) return AbortStatus::none;
        out.device_status = device_not_ready;
        out.write_failed = true;
        if (!ask_retry()) return AbortStatus::this_file;
        if (!out.pdf->to_file && device_job_lost(out.device)) {
            restart_pdf_document(out);
            out.restart_copy = true;
            out.device_status = device_ok;
            out.write_failed = false;
            return AbortStatus::this_file;
        }
    }
}

} // namespace

AbortStatus write_block(OutputState& out, std::span<const uint8_t> bytes, const AbortProbe& probe) {
    if (out.pdf) return write_pdf_block(out, bytes);
    AbortStatus stopped_by = AbortStatus::none;
    DeviceWaitHook hook = wait_hook(probe, stopped_by);
    for (;;) {
        out.device_status = device_ok;
        out.write_failed = false;
        std::size_t written = 0;
        WriteEnd end = device_write_paced(out.device, bytes, written, hook);
        if (end == WriteEnd::done) return AbortStatus::none;
        // Told to stop while the device was slow: the rest of the text is not written.
        if (end == WriteEnd::stopped) return stopped_by;
        // What went out before the failure is not written again.
        bytes = bytes.subspan(written);
        out.device_status = device_not_ready;
        out.write_failed = true;
        if (!ask_retry()) return AbortStatus::this_file;
        if (device_job_lost(out.device)) {
            // What went before is gone with the job: the copy starts again in a new one.
            device_restart_job(out.device);
            out.restart_copy = true;
            out.device_status = device_ok;
            out.write_failed = false;
            return AbortStatus::this_file;
        }
    }
}

AbortStatus write_byte(OutputState& out, uint8_t byte, const AbortProbe& probe) {
    AbortStatus stopped_by = AbortStatus::none;
    std::size_t written = 0;
    WriteEnd end = write_all(out, {&byte, 1}, written, wait_hook(probe, stopped_by));
    if (end == WriteEnd::done) return AbortStatus::none;
    if (end == WriteEnd::stopped) return stopped_by;
    if (device_job_lost(out.device)) {
        if (out.pdf)
            restart_pdf_document(out);
        else
            device_restart_job(out.device);
        // The rest would go to a new job without what went before: the copy starts again.
        out.restart_copy = true;
        return AbortStatus::this_file;
    }
    out.device_status = device_not_ready;
    out.write_failed = true;
    return AbortStatus::none;
}

bool send_form_feed_now(QueueReport& why) {
    why = QueueReport{};
    // A PDF document has no sheet to move on: a file would only be spoilt, a queue with a
    // driver would print a stray page.
    std::string name = output_device_name();
    if (settings.output_device_kind == 2 && !is_device_name(name) && is_pdf_name(name)) return true;
    OutputState out;
    device_set_server_wait_hook([] { return !esc_typed(); });
    DosError opened = device_open(name, out.device, chosen_queue(printer_choices, name));
    device_set_server_wait_hook({});
    if (opened != DosError::ok) {
        why = device_report(out.device);
        return false;
    }
    if (out.device.takes_pdf) {
        device_close(out.device);
        return true;
    }
    append_code(out, settings.printer_codes[slot_formfeed]);
    std::size_t n = out.code_count;
    out.code_count = 0;
    std::size_t written = 0;
    AbortStatus stopped_by = AbortStatus::none;
    bool sent =
        write_all(out, {out.codes.data(), n}, written, wait_hook({}, stopped_by)) == WriteEnd::done;
    if (!sent) why = device_report(out.device);
    sent = device_close(out.device) && sent;
    if (!sent && why.problem == QueueProblem::none) why = device_report(out.device);
    return sent;
}
