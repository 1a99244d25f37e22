#include "app/batch_print.h"

#include "app/startup.h"
#include "core/output_choice.h"
#include "core/printer_choices.h"
#include "core/settings.h"
#include "dosfs/devices.h"
#include "dosfs/dosfs.h"
#include "platform/system.h"
#include "platform/terminal.h"
#include "print/job.h"
#include "print/job_core.h"
#include "print/output.h"
#include "print/pdf_output.h"
#include "print/queue_words.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view standard_input_name = "-";
// The header's name for standard input, as lp names such a job.
constexpr std::string_view standard_input_title = "(stdin)";

struct ErrorText {
    DosError error;
    std::string_view text;
};

constexpr ErrorText error_texts[] = {
    {DosError::file_not_found, "No such file or directory"},
    {DosError::path_not_found, "No such file or directory"},
    {DosError::access_denied, "Permission denied"},
    {DosError::too_many_open_files, "Too many open files"},
    {DosError::invalid_drive, "No such file or directory"},
};

std::string_view error_text(DosError error) {
    for (const ErrorText& e : error_texts)
        if (e.error == error) return e.text;
    return "Input/output error";
}

// A one-line message on standard error; the exit status of a failure.
int failure(std::FILE* err, std::string_view what, std::string_view why) {
    std::fprintf(err, "tavrel: %.*s: %.*s\n", int(what.size()), what.data(), int(why.size()),
                 why.data());
    return 1;
}

std::string_view last_name(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The files of the job, each open at its start; closed with the job.
struct OpenInputs {
    std::vector<CoreJobFile> files;
    OpenInputs() = default;
    OpenInputs(const OpenInputs&) = delete;
    OpenInputs& operator=(const OpenInputs&) = delete;
    ~OpenInputs() {
        for (const CoreJobFile& f : files) (void)dos_close(f.input);
    }
};

bool names_directory(const std::string& path) {
    uint8_t attributes = 0;
    return dos_get_attributes(path, attributes) == DosError::ok &&
           (attributes & dos_attr_directory) != 0;
}

// Opens one file of the job, or standard input; a one-line message when it cannot be.
bool open_input(const std::string& name, CoreJobFile& f, std::FILE* err) {
    if (name == standard_input_name) {
        f.file = {std::string(standard_input_title), {}, {}};
        DosError error = dos_open_standard_input_copy(f.input);
        if (error == DosError::ok) return true;
        (void)failure(err, "standard input", error_text(error));
        return false;
    }
    f.file = {std::string(last_name(name)), dos_path_of_host(name), {}};
    if (names_directory(f.file.path)) {
        (void)failure(err, name, "Is a directory");
        return false;
    }
    DosError error = dos_open(f.file.path, DosAccess::read, f.input);
    if (error == DosError::ok) return true;
    (void)failure(err, name, error_text(error));
    return false;
}

// Every file is opened before anything is written: a missing one prints nothing.
bool open_inputs(const std::vector<std::string>& names, OpenInputs& inputs, std::FILE* err) {
    std::size_t standard_inputs = 0;
    for (const std::string& name : names) standard_inputs += name == standard_input_name;
    if (standard_inputs > 1) {
        (void)failure(err, "standard input", "can be printed once only");
        return false;
    }
    for (const std::string& name : names) {
        CoreJobFile f;
        if (!open_input(name, f, err)) return false;
        inputs.files.push_back(std::move(f));
    }
    return true;
}

bool is_device_path(std::string_view name) {
    return name.starts_with("/dev/");
}

// Where the job's bytes go, and why they stopped going there.
class BatchOutput final : public JobDestination {
  public:
    // A special file is a device or a FIFO named by -o: written as it is, never replaced.
    enum class Kind : uint8_t { standard_output, file, pdf_file, special_file, device };

    BatchOutput(Kind kind, std::string name) : kind_(kind), name_(std::move(name)) {}
    [[nodiscard]] const std::string& name() const { return name_; }
    [[nodiscard]] const std::string& failure_reason() const { return reason_; }
    // The job a print server took, once finished.
    [[nodiscard]] const QueueJob& job() const { return job_; }
    [[nodiscard]] CopyTarget target() const { return {kind_ != Kind::device, out_.pdf != nullptr}; }

    [[nodiscard]] DosError open(std::FILE* stream);
    void name_job(const std::string& name) { device_set_job_name(out_.device, name); }
    // A printer that did not take the job, and why when the print server said.
    [[nodiscard]] std::string not_ready() const {
        QueueReport report = out_.printer_report;
        if (report.problem == QueueProblem::none) report = device_report(out_.device);
        std::string why = queue_problem_words(report);
        return why.empty() ? "printer not ready" : "printer not ready: " + why;
    }
    // A file the saved output device appends to: the job may not print it into itself.
    [[nodiscard]] bool is_input(const CoreJobFile& f) const {
        DosIdentity identity;
        return out_.identity_known && !f.file.path.empty() &&
               dos_identity(f.file.path, identity) == DosError::ok && identity == out_.identity;
    }
    [[nodiscard]] DosError open_file(const std::string& path);
    [[nodiscard]] bool write(std::span<const uint8_t> bytes) override;
    void begin_copy(const FileRef& file, bool utf8_text) override {
        if (!out_.pdf) return;
        pdf_output_set_title(*out_.pdf, file.name);
        pdf_output_set_utf8(*out_.pdf, utf8_text);
    }
    // Puts a finished output in place; false (with the reason) when that failed.
    [[nodiscard]] bool finish();

  private:
    bool put(std::span<const uint8_t> bytes);
    bool fail(std::string_view reason) {
        reason_ = reason;
        return false;
    }

    Kind kind_;
    std::string name_;
    std::string reason_;
    std::FILE* stream_ = nullptr;
    DosStagedFile staged_;
    OutputState out_;
    QueueJob job_;
};

DosError BatchOutput::open(std::FILE* stream) {
    std::string path = dos_path_of_host(name_);
    switch (kind_) {
    case Kind::standard_output:
        stream_ = stream;
        return DosError::ok;
    case Kind::file:
    case Kind::pdf_file:
        return open_file(path);
    case Kind::special_file:
    case Kind::device:
        break;
    }
    DosError error = DosError::ok;
    if (name_.empty())
        // A named PDF document of the settings is replaced, as -o replaces its file: whole
        // or not at all.
        error = open_saved_output(out_, [](const std::string&) { return true; })
                    ? DosError::ok
                    : DosError::file_not_found;
    else if (is_device_path(name_))
        error = device_open(path, out_.device);
    else if (device_class_of(name_) != DeviceClass::file)
        error = device_open(name_, out_.device, chosen_queue(printer_choices, name_));
    else
        error = device_open_queue(name_, out_.device);
    if (error != DosError::ok || name_.empty()) return error;
    // The options chosen for the queue in the program; a chosen paper is the pages' paper.
    device_set_job_options(out_.device, queue_options(printer_choices, out_.device.queue));
    if (!out_.pdf && out_.device.takes_pdf) {
        out_.pdf = std::make_unique<PdfOutput>();
        pdf_output_to_printer(*out_.pdf, out_.device);
    }
    return error;
}

DosError BatchOutput::open_file(const std::string& path) {
    int error = 0;
    if (path_kind(name_, error) == PathKind::other) {
        bool pdf = kind_ == Kind::pdf_file;
        kind_ = Kind::special_file;
        DosError opened = device_open(path, out_.device);
        if (opened == DosError::ok && pdf) {
            out_.pdf = std::make_unique<PdfOutput>();
            pdf_output_to_printer(*out_.pdf, out_.device);
        }
        return opened;
    }
    // Written beside the target and renamed over it when whole.
    if (kind_ == Kind::file) return dos_create_staged(path, staged_);
    out_.pdf = std::make_unique<PdfOutput>();
    return pdf_output_to_file(*out_.pdf, path, pdf_file_page(printer_choices));
}

bool BatchOutput::write(std::span<const uint8_t> bytes) {
    // An ending signal that arrived while a print server's call was under way ends the
    // program here, after its job was cancelled.
    terminal_end_if_asked();
    bool written = put(bytes);
    terminal_end_if_asked();
    return written;
}

bool BatchOutput::put(std::span<const uint8_t> bytes) {
    if (kind_ == Kind::standard_output) {
        std::size_t n = std::fwrite(bytes.data(), 1, bytes.size(), stream_);
        return n == bytes.size() || fail(system_error_text(errno));
    }
    if (out_.pdf)
        return pdf_output_write(*out_.pdf, bytes) || fail("the PDF document could not be made");
    std::size_t written = 0;
    if (kind_ == Kind::file) {
        DosError error = dos_write(staged_.handle, bytes, written);
        if (error != DosError::ok) return fail(error_text(error));
        return written == bytes.size() || fail("No space left on device");
    }
    return device_write_paced(out_.device, bytes, written, {}) == WriteEnd::done ||
           fail(kind_ == Kind::device ? not_ready() : "write error");
}

bool BatchOutput::finish() {
    switch (kind_) {
    case Kind::standard_output:
        return std::fflush(stream_) == 0 || fail(system_error_text(errno));
    case Kind::file: {
        DosError error = dos_commit_staged(staged_);
        return error == DosError::ok || fail(error_text(error));
    }
    case Kind::pdf_file:
    case Kind::special_file:
    case Kind::device:
        break;
    }
    bool delivered = !out_.pdf || pdf_output_close(*out_.pdf);
    out_.pdf.reset();
    if (kind_ == Kind::pdf_file) return delivered || fail("the PDF document could not be made");
    job_ = device_job(out_.device);
    delivered = device_close(out_.device) && delivered;
    return delivered || fail(kind_ == Kind::device ? not_ready() : "write error");
}

BatchOutput::Kind output_kind(const BatchPrintRequest& request) {
    if (!request.output) return BatchOutput::Kind::device;
    if (*request.output == "-") return BatchOutput::Kind::standard_output;
    return is_pdf_name(*request.output) ? BatchOutput::Kind::pdf_file : BatchOutput::Kind::file;
}

std::string output_name(const BatchPrintRequest& request) {
    if (request.output) return *request.output;
    return request.printer ? *request.printer : std::string();
}

// What the user calls the output in a message.
std::string shown_output_name(const BatchOutput& output) {
    if (!output.name().empty()) return output.name() == "-" ? "standard output" : output.name();
    return output_device_name();
}

void show_progress(const CoreJobFile& f, uint16_t copy, uint16_t copies, std::FILE* err) {
    if (copies == 1)
        std::fprintf(err, "tavrel: printing %s\n", f.file.name.c_str());
    else
        std::fprintf(err, "tavrel: printing %s, copy %u of %u\n", f.file.name.c_str(), copy,
                     copies);
}

// The name of a print server's job, as the screen's job names its own.
std::string job_name(const std::vector<CoreJobFile>& files) {
    PrintRequest request;
    request.under_cursor = files.front().file;
    if (files.size() > 1)
        for (const CoreJobFile& f : files) request.files.push_back({0, 0, f.file, 1});
    return job_name_of(request);
}

// As lp says it, for a job a print server took.
void show_job_id(const QueueJob& job, std::size_t files, std::FILE* out) {
    if (job.id == 0) return;
    std::fprintf(out, "request id is %s-%d (%zu file(s))\n", job.queue.c_str(), job.id, files);
    std::fflush(out);
}

} // namespace

int run_batch_print(const BatchPrintRequest& request, std::FILE* out, std::FILE* err) {
    start_without_terminal();
    load_settings_without_screen();
    if (request.header) settings.header_off = *request.header ? 0 : 1;
    // No one is there to feed single sheets.
    settings.single_sheet = 0;
    OpenInputs inputs;
    if (!open_inputs(request.files, inputs, err)) return 1;
    BatchOutput output(output_kind(request), output_name(request));
    if (DosError error = output.open(out); error != DosError::ok)
        return failure(err, shown_output_name(output),
                       request.output ? error_text(error) : output.not_ready());
    for (const CoreJobFile& f : inputs.files)
        if (output.is_input(f)) return failure(err, f.file.name, "is the output file itself");
    output.name_job(job_name(inputs.files));
    CoreJob job;
    job.files = inputs.files;
    job.copies = request.copies;
    job.pages = request.pages;
    job.target = output.target();
    if (standard_error_is_terminal())
        job.on_copy_start = [&request, err](const CoreJobFile& f, uint16_t copy) {
            show_progress(f, copy, request.copies, err);
        };
    CoreJobResult result = run_core_job(job, output);
    if (result.end == CoreJobEnd::read_failed)
        return failure(err, request.files[result.file], "read error");
    if (result.end == CoreJobEnd::write_failed || !output.finish())
        return failure(err, shown_output_name(output), output.failure_reason());
    show_job_id(output.job(), request.files.size(), out);
    return 0;
}
