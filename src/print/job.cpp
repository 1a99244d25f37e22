#include "print/job.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/inspect.h"
#include "core/file_encoding.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "platform/clock.h"
#include "print/formatter_options.h"
#include "print/job_screens.h"
#include "print/output.h"
#include "print/page_header.h"
#include "print/printer_text.h"
#include "print/queue_words.h"
#include "print/single_sheet.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t bar_cells = 74;

struct Progress {
    uint32_t cell_size = 1;
    uint32_t cells = 1;
    uint64_t bytes_into_cell = 0;
    bool bar_drawn = false;
    bool suppressed = false;
    uint64_t drawn_ms = 0;
};

// One job under way: what it prints, where it stands and what it reads through.
struct Job {
    Job(OutputState& output, ListModel* from, const PrintRequest& asked)
        : out(output), list(from), request(asked) {}

    OutputState& out;
    ListModel* list; // the list the files come from; none for a preview
    const PrintRequest& request;
    PageDisplay display;
    PrintJobResult result;
    uint16_t copies_left = 1; // of the file being printed
    bool tagged_printed = false;
    bool failed = false;       // ended with the error tone
    bool output_begun = false; // the job codes went out, ahead of the job's first byte
    bool single_sheet = false;
    bool progress_area_open = false;
    PageRange range;               // of the file being printed
    std::vector<PageRange> ranges; // asked for each file so far, kept for a restarted job
    SheetFeeder sheets;
    const PageFormatter* formatter = nullptr; // of the copy being printed
    // A stop answered while printer codes of the copy waited for the device: the copy's
    // next text or the formatter's next probe takes it, else the end of the copy.
    AbortStatus codes_stop = AbortStatus::none;
    uint32_t shown_page = 1;
    uint64_t page_shown_ms = 0;
    Progress progress;
    CopyReader reader;
};

AbortStatus look_for_abort(Job& job);

CopyTarget copy_target(const OutputState& out) {
    return {out.redirecting, out.pdf != nullptr};
}

AbortProbe abort_probe(Job& job) {
    return [&job] { return look_for_abort(job); };
}

void note_codes_stop(Job& job, AbortStatus stop) {
    if (job.codes_stop == AbortStatus::none) job.codes_stop = stop;
}

// Printer codes sent while a copy is formatted wait for the device as its text does: Esc
// asks the abort question. Around the copies Esc ends the wait.
void flush_job_codes(Job& job, bool in_copy) {
    if (in_copy)
        note_codes_stop(job, flush_codes_asking(job.out, abort_probe(job)));
    else
        flush_codes(job.out);
}

void send_job_codes(Job& job, bool in_copy) {
    if (!job_sends_codes(copy_target(job.out), settings)) return;
    for (uint8_t b : job_start_codes(settings)) append_byte(job.out, b);
    flush_job_codes(job, in_copy);
}

// The job's codes go out with its first byte, so a job that prints nothing sends nothing.
void begin_output(Job& job, bool in_copy) {
    if (job.output_begun) return;
    job.output_begun = true;
    send_job_codes(job, in_copy);
}

void send_code(Job& job, const PrinterCode& code) {
    begin_output(job, false);
    append_code(job.out, code);
    flush_codes(job.out);
}

// The formatter's bytes: nothing in a preview; text through the print error dialog or
// the single-sheet prompts, the header and the end of a copy as printer codes.
class JobSink final : public PrintSink {
  public:
    explicit JobSink(Job& job) : job_(job) {}
    AbortStatus text(std::span<const uint8_t> bytes) override {
        if (job_.out.preview) return AbortStatus::none;
        begin_output(job_, true);
        if (job_.codes_stop != AbortStatus::none)
            return std::exchange(job_.codes_stop, AbortStatus::none);
        if (job_.single_sheet)
            return write_single_sheet(job_.out, bytes, job_.sheets, abort_probe(job_));
        return write_block(job_.out, bytes, abort_probe(job_));
    }
    void codes(std::span<const uint8_t> bytes) override {
        if (job_.out.preview) return;
        begin_output(job_, true);
        if (job_.single_sheet)
            note_codes_stop(job_, release_sheet(job_.out, job_.sheets, abort_probe(job_)));
        for (uint8_t b : bytes) append_byte(job_.out, b);
        flush_job_codes(job_, true);
    }

  private:
    Job& job_;
};

void show_page_number(Job& job, bool now) {
    const PageDisplay& page_display = job.display;
    if (!page_display.enabled || !job.formatter) return;
    uint32_t page = job.formatter->state().page_number;
    if (page == job.shown_page) return;
    // A number that changes faster than a person can read is shown now and then.
    uint64_t ms = clock_steady_ms();
    if (!now && ms - job.page_shown_ms < redraw_interval_ms) return;
    job.page_shown_ms = ms;
    job.shown_page = page;
    ScopedDrawingState s;
    current_attr = page_display.attr;
    std::string text = count_field(page, 5);
    int col = page_display.col - (page_display.grows_left ? int(text.size()) - 5 : 0);
    set_cursor(page_display.row, uint8_t(col));
    put_text(text);
}

// Asked by the formatter while it works: Esc opens the abort question (in a preview it
// stops at once); other keys are thrown away.
AbortStatus look_for_abort(Job& job) {
    if (job.codes_stop != AbortStatus::none)
        return std::exchange(job.codes_stop, AbortStatus::none);
    show_page_number(job, false);
    while (key_waiting()) {
        if (read_key() != key_esc) continue;
        if (job.out.preview) return AbortStatus::this_file;
        return ask_abort();
    }
    return AbortStatus::none;
}

void start_progress(Job& job, const std::string& path) {
    uint64_t size = 0;
    DosHandle h = dos_no_handle;
    if (dos_open(path, DosAccess::read, h) == DosError::ok) {
        DosFile file(h);
        // A FIFO or a device has no size: its bar moves a cell a byte.
        if (dos_seek(h, 0, DosSeek::end, size) != DosError::ok) size = 0;
    }
    job.progress = Progress{};
    job.progress.cell_size = uint32_t(std::clamp<uint64_t>(size / bar_cells, 1, UINT32_MAX));
}

void draw_bar(Progress& progress) {
    ScopedDrawingState s;
    if (!progress.bar_drawn) {
        current_attr = settings.color_normal;
        std::string track = "\xB0" + std::string(bar_cells, '\xB2') + "\xB0";
        put_string_at(3, 2, track);
        progress.bar_drawn = true;
    }
    current_attr = progress.suppressed ? settings.color_normal : settings.mouse_pointer_attr;
    put_string_at(3, 3, std::string(progress.cells, '\xC4') + "\xDB");
    progress.drawn_ms = clock_steady_ms();
}

void progress_add(Progress& progress, std::size_t consumed, bool suppressed) {
    progress.bytes_into_cell += consumed;
    uint64_t whole = progress.bytes_into_cell / progress.cell_size;
    progress.bytes_into_cell %= progress.cell_size;
    progress.cells = uint32_t(std::min<uint64_t>(progress.cells + whole, bar_cells));
    progress.suppressed = suppressed;
    if (!progress.bar_drawn || clock_steady_ms() - progress.drawn_ms >= redraw_interval_ms)
        draw_bar(progress);
}

void fail_job(Job& job) {
    beep(tone_error);
    job.failed = true;
}

bool same_file_as_output(const OutputState& out, const std::string& path) {
    DosIdentity identity;
    return out.identity_known && dos_identity(path, identity) == DosError::ok &&
           identity == out.identity;
}

InspectResults measure_left_margin(const OutputState& out, const FileRef& file) {
    if (!out.preview) return inspect_file(file, InspectCall::from_printing);
    // The preview counts quietly, with what the inspection window would have found.
    std::array<uint8_t, 10240> sample;
    std::size_t count = 0;
    if (!dos_read_file_start(file.path, sample, count)) return {};
    return inspect_sample(sample.data(), count);
}

CopySetup screen_copy_setup(const OutputState& out, PageRange range, bool single_sheet,
                            const FileRef& file, DosHandle input) {
    CopySetup setup = copy_setup(copy_target(out), file, input,
                                 [&out, &file] { return measure_left_margin(out, file); });
    setup.format.options.range = range;
    setup.format.options.page_end_marks = single_sheet;
    return setup;
}

// restart_job: the print server lost the job; every file and copy it held goes again.
enum class Next : uint8_t { next_file, end_job, restart_job };

// What the screen's job does after each block of a copy; false when the copy is to end,
// and `go_on` false when the job is to end at once.
bool after_block(Job& job, const PageFormatter& formatter, std::size_t used, bool& go_on) {
    if (!job.out.preview) progress_add(job.progress, used, formatter.state().suppress_output);
    show_page_number(job, false);
    if (job.out.restart_copy) return false;
    if (job.out.write_failed) {
        fail_job(job);
        go_on = false;
        return false;
    }
    if (formatter.state().range_done) return false;
    switch (formatter.state().abort_status) {
    case AbortStatus::none:
        return true;
    case AbortStatus::all:
        // The line still held back for line breaking is not printed after the abort.
        job.result.abort_status = AbortStatus::all;
        if (job_sends_codes(copy_target(job.out), settings))
            send_code(job, settings.printer_codes[slot_formfeed]);
        go_on = false;
        return false;
    default:
        return false;
    }
}

// The read loop of one copy; false when the job is to end at once.
bool print_blocks(Job& job, DosHandle input, PageFormatter& formatter) {
    bool go_on = true;
    CopyFeed feed = feed_copy(job.reader, input, formatter, [&](std::size_t used) {
        return after_block(job, formatter, used, go_on);
    });
    if (feed == CopyFeed::read_failed) {
        fail_job(job);
        return false;
    }
    return go_on;
}

// A file of the job that cannot be opened is named; the job goes on with the next.
void show_cannot_open(const OutputState& out, const FileRef& file) {
    beep(tone_error);
    if (out.preview) return;
    ScopedDrawingState s;
    set_window(1, 1, 3, 78);
    current_attr = 0x40;
    open_window();
    constexpr std::string_view before = " Cannot open ";
    constexpr std::string_view after = ". Press a key";
    std::string name = text_in_field(file.name, 76 - before.size() - after.size());
    put_string_at(2, 2, std::string(before) + name + std::string(after));
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
}

enum class CopyEnd : uint8_t { printed, restart, skip_file, end_job };

// One copy of `file`.
CopyEnd print_copy(Job& job, PageFormatter& formatter, const FileRef& file) {
    if (same_file_as_output(job.out, file.path)) {
        fail_job(job);
        return CopyEnd::end_job;
    }
    start_progress(job, file.path);
    DosHandle h = dos_no_handle;
    if (dos_open(file.path, DosAccess::read, h) != DosError::ok) {
        show_cannot_open(job.out, file);
        return CopyEnd::skip_file;
    }
    DosFile input(h);
    if (!job.out.preview) {
        // Rows 1 to 3 keep what they show until the progress window covers them.
        if (!job.progress_area_open) open_progress_area();
        job.progress_area_open = true;
        draw_progress_window(file.name, job.out.redirecting, job.range.start_page);
        job.display = {true, 2, 30, settings.color_highlight};
    }
    CopySetup setup = screen_copy_setup(job.out, job.range, job.single_sheet, file, h);
    const FormatterOptions& options = setup.format.options;
    job.reader.transcoding = setup.transcoding;
    if (job.out.pdf) {
        pdf_output_set_title(*job.out.pdf, file.name);
        pdf_output_set_utf8(*job.out.pdf, options.utf8_text);
    }
    job.reader.transcoder = Cp437Transcoder{};
    if (job.single_sheet) {
        job.sheets = SheetFeeder{};
        job.sheets.range = job.range;
        if (!sheet_prompt(job.sheets)) {
            job.result.abort_status = AbortStatus::sheet_cancelled;
            fail_job(job);
            return CopyEnd::end_job;
        }
    }
    job.codes_stop = AbortStatus::none;
    formatter.begin_copy(options, setup.format.header);
    job.formatter = &formatter;
    job.shown_page = formatter.state().page_number;
    bool go_on = print_blocks(job, h, formatter);
    if (job.out.restart_copy) {
        // The job went with the print server: a new one gets the job codes and this copy
        // from its start.
        job.out.restart_copy = false;
        job.output_begun = false;
        job.formatter = nullptr;
        return CopyEnd::restart;
    }
    if (go_on) {
        input.close();
        formatter.end_copy();
        show_page_number(job, true);
        if (job.progress.bar_drawn) draw_bar(job.progress);
    }
    job.formatter = nullptr;
    job.result.abort_status = formatter.state().abort_status;
    AbortStatus codes_stop = std::exchange(job.codes_stop, AbortStatus::none);
    if (job.result.abort_status == AbortStatus::none) job.result.abort_status = codes_stop;
    job.result.last_copy_pages = formatter.pages_with_text();
    return go_on && codes_stop != AbortStatus::all ? CopyEnd::printed : CopyEnd::end_job;
}

// The page range of the job's file number `index`: asked once (Ctrl-P), then kept.
bool take_page_range(Job& job, std::size_t index) {
    job.range = job.request.pages;
    if (!job.request.ask_page_range || job.out.preview) return true;
    if (index < job.ranges.size()) {
        job.range = job.ranges[index];
        return true;
    }
    if (!ask_page_range(job.range)) return false;
    job.ranges.push_back(job.range);
    return true;
}

// Every copy of `file`, the job's file number `index`.
Next print_file(Job& job, PageFormatter& formatter, const FileRef& file, std::size_t index) {
    if (!take_page_range(job, index)) return Next::end_job;
    if (job.copies_left == 0) job.copies_left = 1;
    for (;;) {
        switch (print_copy(job, formatter, file)) {
        case CopyEnd::end_job:
            return Next::end_job;
        case CopyEnd::skip_file:
            return Next::next_file;
        case CopyEnd::restart:
            return Next::restart_job;
        case CopyEnd::printed:
            break;
        }
        --job.copies_left;
        if (job.copies_left == 0 || job.result.abort_status != AbortStatus::none)
            return Next::next_file;
    }
}

// The file under the cursor where the job began, when no file was tagged.
void print_file_under_cursor(Job& job, PageFormatter& formatter) {
    FileRef file = job.request.under_cursor;
    if (!job.out.redirecting && !confirm_print_file_name(file, job.request.cursor_cell)) return;
    // The confirmation may have taken another name: the job is named after what it prints.
    if (!job.out.preview) device_set_job_name(job.out.device, file.name);
    do {
        // An untagged file prints once, whatever count an earlier tagged file left.
        job.copies_left = 1;
    } while (print_file(job, formatter, file, 0) == Next::restart_job);
}

// Each tagged file in list order, untagged as it starts. A job the print server lost
// starts again from its first file, in a new job; the list run goes on from where it is.
void print_tagged_files(Job& job, PageFormatter& formatter) {
    ListModel& list = *job.list;
    ListRun run;
    const std::vector<SelectedFile>& files = job.request.files;
    std::size_t started = 0;
    std::size_t i = 0;
    while (i < files.size()) {
        const SelectedFile& f = files[i];
        job.result.abort_status = AbortStatus::none;
        if (i == started) {
            run_to(list, run, f);
            job.tagged_printed = true;
            toggle_file_tag(list, f);
            run_past(run);
            ++started;
        }
        show_copies(f.copies);
        job.copies_left = job.out.redirecting ? 1 : f.copies;
        Next next = print_file(job, formatter, f.file, i);
        if (next == Next::end_job) return;
        i = next == Next::restart_job ? 0 : i + 1;
    }
    job.result.abort_status = AbortStatus::none;
    run_end(list, run);
    if (!job.tagged_printed) print_file_under_cursor(job, formatter);
}

void run_job(Job& job) {
    ScopedDrawingState saved{DrawingPart::cursor};
    job.single_sheet = settings.single_sheet != 0 && !job.out.preview;
    JobSink sink(job);
    PageFormatter formatter(sink, abort_probe(job));
    if (job.list) {
        print_tagged_files(job, formatter);
    } else {
        job.copies_left = 1;
        (void)print_file(job, formatter, job.request.under_cursor, 0);
    }
}

void job_end_tone(const Job& job) {
    if (job.failed || job.out.device_status != device_ok)
        beep(tone_error);
    else
        beep(tone_confirm);
}

void close_progress(Job& job) {
    if (job.progress_area_open) close_progress_area();
    job.progress_area_open = false;
}

void send_end_code(Job& job) {
    if (!job.output_begun) return;
    append_code(job.out, settings.printer_codes[slot_end]);
    flush_codes(job.out);
}

// The job to an output it opens itself, to the end code and the closing of the output.
// The job a print queue took (id 0: none).
QueueJob run_framed_job(ListModel* list, const PrintRequest& request) {
    OutputState out;
    Job job{out, list, request};
    if (open_output(out)) {
        device_set_job_name(out.device, job_name_of(request));
        run_job(job);
    } else if (out.declined) {
        return {};
    }
    job_end_tone(job);
    if (job.result.abort_status != AbortStatus::sheet_cancelled && out.device_status == device_ok)
        send_end_code(job);
    close_after_job(out);
    close_progress(job);
    if (out.device_status == device_not_ready) show_printer_not_ready(out.printer_report);
    return out.device_status == device_ok ? out.job_taken : QueueJob{};
}

} // namespace

PrintRequest print_request(const ListModel& list, bool ask_page_range) {
    return {selected_files(list),
            cursor_file(list),
            place_of_cell(list.view.cursor),
            ask_page_range,
            {}};
}

void show_copies(uint8_t count) {
    ScopedDrawingState saved;
    current_attr = settings.color_mark;
    set_window(0, 0, 0, 16);
    clear_window();
    put_string_at(0, 1, "Copies:");
    set_cursor(0, 9);
    put_decimal(count, 5);
}

void ask_copies(ListModel& list) {
    uint16_t count = 0;
    std::optional<std::size_t> entry = cursor_entry(list);
    if (ask_copy_count(count) && entry) list.selection.set_copies(*entry, uint8_t(count));
}

PrintJobResult run_print_job(OutputState& out, ListModel& list, const PrintRequest& request) {
    Job job{out, &list, request};
    run_job(job);
    return job.result;
}

std::string job_name_of(const PrintRequest& request) {
    if (request.files.empty()) return request.under_cursor.name;
    std::string name = request.files.front().file.name;
    if (request.files.size() > 1)
        name += " + " + std::to_string(request.files.size() - 1) + " more";
    return name;
}

QueueJob print_job_with_framing(ListModel& list, const PrintRequest& request) {
    return run_framed_job(&list, request);
}

void show_job_taken(const QueueJob& job) {
    if (job.id == 0) return;
    ScopedDrawingState saved;
    set_window(0, 0, 24, 79);
    clear_area(24, 0, 24, 79, settings.color_highlight);
    std::string request = job.queue + "-" + std::to_string(job.id);
    put_string_at(24, 0,
                  text_in_field(" Printing on " + job.queue + ": request id is " + request, 79));
}

void print_pages(const FileRef& file, PageRange pages) {
    PrintRequest request{{}, file, {}, false, pages};
    (void)run_framed_job(nullptr, request);
}

CopyFormat redirect_copy_format(const FileRef& file, DosHandle input) {
    OutputState out;
    out.redirecting = true;
    out.preview = true; // the inspection is made quietly
    return screen_copy_setup(out, {}, false, file, input).format;
}

void run_redirect_job(OutputState& out, ListModel& list, const PrintRequest& request) {
    Job job{out, &list, request};
    run_job(job);
    if (job_sends_codes(copy_target(out), settings)) send_end_code(job);
    close_after_job(out);
    close_progress(job);
}

PrintJobResult run_preview_job(const FileRef& file, const PageDisplay& display) {
    OutputState out;
    out.preview = true;
    PrintRequest request{{}, file, {}, false, {}};
    Job job{out, nullptr, request};
    job.display = display;
    run_job(job);
    return job.result;
}
