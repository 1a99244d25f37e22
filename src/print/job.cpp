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
#include "print/single_sheet.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>
#include <vector>

bool page_range_requested = false;
uint16_t copies_left = 1;
PageDisplay page_display{};
PrintJobResult print_job{};

namespace {

// Input is read in large blocks; the formatter takes any block size alike.
constexpr std::size_t input_block_size = 64 * 1024;
constexpr uint32_t bar_cells = 74;

std::array<uint8_t, input_block_size> input_block;
// A UTF-8 file goes to a printer as the code page 437 bytes its characters print as; a
// redirect formats it as UTF-8.
std::array<uint8_t, input_block_size + transcode_slack> printer_block;
bool transcoding = false;
Cp437Transcoder transcoder;

struct JobState {
    bool tagged_printed = false;
    bool list_end_reached = false;
    bool failed = false;       // ended with the error tone
    bool output_begun = false; // the job codes went out, ahead of the job's first byte
    bool single_sheet = false;
    bool progress_area_open = false;
    PageRange range; // of the file being printed
    SheetFeeder sheets;
    const PageFormatter* formatter = nullptr; // of the copy being printed
    // A stop answered while printer codes of the copy waited for the device: the copy's
    // next text or the formatter's next probe takes it, else the end of the copy.
    AbortStatus codes_stop = AbortStatus::none;
    uint32_t shown_page = 1;
    uint64_t page_shown_ms = 0;
};
JobState job;

struct Progress {
    uint32_t cell_size = 1;
    uint32_t cells = 1;
    uint64_t bytes_into_cell = 0;
    bool bar_drawn = false;
    bool suppressed = false;
    uint64_t drawn_ms = 0;
};
Progress progress;

AbortStatus look_for_abort();

void note_codes_stop(AbortStatus stop) {
    if (job.codes_stop == AbortStatus::none) job.codes_stop = stop;
}

// Printer codes sent while a copy is formatted wait for the device as its text does: Esc
// asks the abort question. Around the copies Esc ends the wait.
void flush_job_codes(bool in_copy) {
    if (in_copy)
        note_codes_stop(flush_codes_asking(look_for_abort));
    else
        flush_codes();
}

void send_job_codes(bool in_copy) {
    if (output_state.redirecting && settings.redirect_strip_codes) return;
    const PrinterCodeSet& codes = settings.printer_codes;
    append_code(codes[slot_init]);
    if (settings.compress_on) append_code(codes[slot_compress]);
    if (settings.send_pica) append_code(codes[slot_pica]);
    if (settings.send_nlq) append_code(codes[slot_nlq]);
    if (settings.send_special) append_code(codes[slot_special]);
    flush_job_codes(in_copy);
}

// The job's codes go out with its first byte, so a job that prints nothing sends nothing.
void begin_output(bool in_copy) {
    if (job.output_begun) return;
    job.output_begun = true;
    send_job_codes(in_copy);
}

void send_code(const PrinterCode& code) {
    begin_output(false);
    append_code(code);
    flush_codes();
}

// The formatter's bytes: nothing in a preview; text through the print error dialog or
// the single-sheet prompts, the header and the end of a copy as printer codes.
class JobSink final : public PrintSink {
  public:
    AbortStatus text(std::span<const uint8_t> bytes) override {
        if (output_state.preview) return AbortStatus::none;
        begin_output(true);
        if (job.codes_stop != AbortStatus::none)
            return std::exchange(job.codes_stop, AbortStatus::none);
        if (job.single_sheet) return write_single_sheet(bytes, job.sheets, look_for_abort);
        return write_block(bytes, look_for_abort);
    }
    void codes(std::span<const uint8_t> bytes) override {
        if (output_state.preview) return;
        begin_output(true);
        if (job.single_sheet) note_codes_stop(release_sheet(job.sheets, look_for_abort));
        for (uint8_t b : bytes) append_byte(b);
        flush_job_codes(true);
    }
};

void show_page_number(bool now) {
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
AbortStatus look_for_abort() {
    if (job.codes_stop != AbortStatus::none)
        return std::exchange(job.codes_stop, AbortStatus::none);
    show_page_number(false);
    while (key_waiting()) {
        if (read_key() != key_esc) continue;
        if (output_state.preview) return AbortStatus::this_file;
        return ask_abort();
    }
    return AbortStatus::none;
}

void start_progress(const std::string& name) {
    uint64_t size = 0;
    DosHandle h = dos_no_handle;
    if (dos_open(name, DosAccess::read, h) == DosError::ok) {
        DosFile file(h);
        // A FIFO or a device has no size: its bar moves a cell a byte.
        if (dos_seek(h, 0, DosSeek::end, size) != DosError::ok) size = 0;
    }
    progress = Progress{};
    progress.cell_size = uint32_t(std::clamp<uint64_t>(size / bar_cells, 1, UINT32_MAX));
}

void draw_bar() {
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

void progress_add(std::size_t consumed, bool suppressed) {
    progress.bytes_into_cell += consumed;
    uint64_t whole = progress.bytes_into_cell / progress.cell_size;
    progress.bytes_into_cell %= progress.cell_size;
    progress.cells = uint32_t(std::min<uint64_t>(progress.cells + whole, bar_cells));
    progress.suppressed = suppressed;
    if (!progress.bar_drawn || clock_steady_ms() - progress.drawn_ms >= redraw_interval_ms)
        draw_bar();
}

void fail_job() {
    beep(tone_error);
    job.failed = true;
}

bool same_file_as_output(const std::string& name) {
    DosIdentity identity;
    return output_state.identity_known && dos_identity(name, identity) == DosError::ok &&
           identity == output_state.identity;
}

void measure_left_margin() {
    if (!output_state.preview) {
        inspect_called_from_printing = true;
        inspect_file();
        return;
    }
    // The preview counts quietly, with what the inspection window would have found.
    std::array<uint8_t, 10240> sample;
    std::size_t count = 0;
    if (dos_read_file_start(current_path(), sample, count))
        inspect_results = inspect_sample(sample.data(), count);
}

FormatterOptions options_for_copy() {
    FormatterOptions o = formatter_options(settings);
    o.range = job.range;
    o.page_end_marks = job.single_sheet;
    o.final_return = !output_state.redirecting;
    o.final_form_feed = !(output_state.redirecting && settings.redirect_strip_codes);
    if (settings.delete_left_margin) {
        measure_left_margin();
        o.common_indent = inspect_results.all_indented ? inspect_results.min_indent : 0;
    }
    return o;
}

enum class Next : uint8_t { next_file, end_job };

// A block of the file to the formatter, a UTF-8 file as the bytes it prints as; returns
// the file's bytes consumed, for the progress bar.
std::size_t feed_block(PageFormatter& formatter, std::span<const uint8_t> block) {
    if (!transcoding) return formatter.feed(block);
    std::size_t n = transcode_to_cp437(transcoder, block, printer_block.data());
    std::size_t used = formatter.feed({printer_block.data(), n});
    return used == n ? block.size() : used;
}

// The read loop of one copy; false when the job is to end at once.
bool print_blocks(DosHandle input, PageFormatter& formatter) {
    for (;;) {
        std::size_t count = 0;
        if (dos_read(input, input_block, count) != DosError::ok) {
            fail_job();
            return false;
        }
        if (count == 0) {
            // The '?' of each byte of a sequence the file ends in.
            if (transcoding)
                formatter.feed(
                    {printer_block.data(), finish_cp437(transcoder, printer_block.data())});
            return true;
        }
        std::size_t used = feed_block(formatter, {input_block.data(), count});
        if (!output_state.preview) progress_add(used, formatter.state().suppress_output);
        show_page_number(false);
        if (output_state.restart_copy) return true;
        if (output_state.write_failed) {
            fail_job();
            return false;
        }
        if (formatter.state().range_done) return true;
        switch (formatter.state().abort_status) {
        case AbortStatus::none:
            break;
        case AbortStatus::all:
            // The line still held back for line breaking is not printed after the abort.
            print_job.abort_status = AbortStatus::all;
            if (!(output_state.redirecting && settings.redirect_strip_codes))
                send_code(settings.printer_codes[slot_formfeed]);
            return false;
        default:
            return true;
        }
    }
}

// A file of the job that cannot be opened is named; the job goes on with the next.
void show_cannot_open() {
    beep(tone_error);
    if (output_state.preview) return;
    ScopedDrawingState s;
    set_window(1, 1, 3, 78);
    current_attr = 0x40;
    open_window();
    constexpr std::string_view before = " Cannot open ";
    constexpr std::string_view after = ". Press a key";
    std::string name = current_name_in_field(76 - before.size() - after.size());
    put_string_at(2, 2, std::string(before) + name + std::string(after));
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
}

enum class CopyEnd : uint8_t { printed, restart, skip_file, end_job };

// One copy of the file in current_name.
CopyEnd print_copy(PageFormatter& formatter) {
    if (same_file_as_output(current_path())) {
        fail_job();
        return CopyEnd::end_job;
    }
    start_progress(current_path());
    FormatterOptions options = options_for_copy();
    DosHandle h = dos_no_handle;
    if (dos_open(current_path(), DosAccess::read, h) != DosError::ok) {
        show_cannot_open();
        return CopyEnd::skip_file;
    }
    DosFile input(h);
    if (!output_state.preview) {
        // Rows 1 to 3 keep what they show until the progress window covers them.
        if (!job.progress_area_open) open_progress_area();
        job.progress_area_open = true;
        draw_progress_window(current_name, output_state.redirecting, job.range.start_page);
    }
    bool utf8 = chosen_encoding(detect_file_encoding(h)) == TextEncoding::utf8;
    // A redirect, and a PDF document, which draws every character, take UTF-8 as it is;
    // a printer gets code page 437.
    bool keeps_utf8 = output_state.redirecting || output_state.pdf;
    options.utf8_text = utf8 && keeps_utf8;
    transcoding = utf8 && !keeps_utf8;
    if (output_state.pdf) pdf_output_set_utf8(*output_state.pdf, options.utf8_text);
    transcoder = Cp437Transcoder{};
    std::vector<uint8_t> header;
    if (options.header)
        header = page_header(h, options.utf8_text ? TextEncoding::utf8 : TextEncoding::cp437);
    if (job.single_sheet) {
        job.sheets = SheetFeeder{};
        job.sheets.range = job.range;
        if (!sheet_prompt(job.sheets)) {
            print_job.abort_status = AbortStatus::sheet_cancelled;
            fail_job();
            return CopyEnd::end_job;
        }
    }
    job.codes_stop = AbortStatus::none;
    formatter.begin_copy(options, header);
    job.formatter = &formatter;
    job.shown_page = formatter.state().page_number;
    bool go_on = print_blocks(h, formatter);
    if (output_state.restart_copy) {
        // The job went with the print server: a new one gets the job codes and this copy
        // from its start.
        output_state.restart_copy = false;
        job.output_begun = false;
        job.formatter = nullptr;
        return CopyEnd::restart;
    }
    if (go_on) {
        input.close();
        formatter.end_copy();
        show_page_number(true);
        if (progress.bar_drawn) draw_bar();
    }
    job.formatter = nullptr;
    print_job.abort_status = formatter.state().abort_status;
    AbortStatus codes_stop = std::exchange(job.codes_stop, AbortStatus::none);
    if (print_job.abort_status == AbortStatus::none) print_job.abort_status = codes_stop;
    print_job.last_copy_pages = formatter.pages_with_text();
    return go_on && codes_stop != AbortStatus::all ? CopyEnd::printed : CopyEnd::end_job;
}

// Every copy of the file in current_name.
Next print_file(PageFormatter& formatter) {
    job.range = PageRange{};
    if (page_range_requested && !output_state.preview && !ask_page_range(job.range))
        return Next::end_job;
    if (copies_left == 0) copies_left = 1;
    for (;;) {
        switch (print_copy(formatter)) {
        case CopyEnd::end_job:
            return Next::end_job;
        case CopyEnd::skip_file:
            return Next::next_file;
        case CopyEnd::restart:
            continue;
        case CopyEnd::printed:
            break;
        }
        --copies_left;
        if (copies_left == 0 || print_job.abort_status != AbortStatus::none) return Next::next_file;
    }
}

// The file under the cursor where the job began, when no file was tagged.
void print_file_under_cursor(PageFormatter& formatter, TextCursor cell) {
    text_cursor = cell;
    read_cell_name_into_current();
    if (!output_state.redirecting && !confirm_print_file_name(job.tagged_printed)) return;
    // An untagged file prints once, whatever count an earlier tagged file left.
    copies_left = 1;
    (void)print_file(formatter);
}

void print_tagged_files(PageFormatter& formatter, TextCursor start_cell) {
    TextCursor list{list_first_row, 1};
    for (;;) {
        print_job.abort_status = AbortStatus::none;
        text_cursor = list;
        if (!next_tagged_cell()) break;
        job.tagged_printed = true;
        show_copies();
        if (output_state.redirecting) copies_left = 1;
        toggle_tag();
        paint_cell(settings.color_normal);
        next_cell_down();
        list = text_cursor;
        if (print_file(formatter) == Next::end_job) return;
    }
    job.list_end_reached = true;
    if (!job.tagged_printed) print_file_under_cursor(formatter, start_cell);
}

void job_end_tone() {
    if (job.failed || output_state.device_status != device_ok)
        beep(tone_error);
    else
        beep(tone_confirm);
}

void show_printer_not_ready() {
    ScopedDrawingState saved{DrawingPart::cursor};
    set_window(1, 1, 3, 78);
    current_attr = 0x40;
    open_window();
    put_string_at(2, 2, " Printer not ready. Press a key");
    beep(tone_error);
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
}

void reset_job() {
    job = JobState{};
    print_job.abort_status = AbortStatus::none;
}

void close_progress() {
    if (job.progress_area_open) close_progress_area();
    job.progress_area_open = false;
}

void send_end_code() {
    if (!job.output_begun) return;
    append_code(settings.printer_codes[slot_end]);
    flush_codes();
}

} // namespace

void show_copies() {
    ScopedDrawingState saved;
    int index = cell_index();
    uint8_t count = (index >= 0 && index < list_cells) ? copies_table[std::size_t(index)] : 1;
    current_attr = settings.color_mark;
    set_window(0, 0, 0, 16);
    clear_window();
    put_string_at(0, 1, "Copies:");
    set_cursor(0, 9);
    put_decimal(count, 5);
    copies_left = count;
}

void ask_copies() {
    ScopedDrawingState saved{DrawingPart::cursor};
    uint16_t count = 0;
    if (ask_copy_count(count)) {
        text_cursor = saved.cursor;
        int index = cell_index();
        if (index >= 0 && index < list_cells) copies_table[std::size_t(index)] = uint8_t(count);
        copies_left = count;
    }
}

void run_print_job() {
    ScopedDrawingState saved{DrawingPart::cursor};
    if (output_state.redirecting) copies_left = 1;
    job.single_sheet = settings.single_sheet != 0 && !output_state.preview;
    JobSink sink;
    PageFormatter formatter(sink, look_for_abort);
    if (output_state.preview) {
        copies_left = 1;
        (void)print_file(formatter);
    } else {
        print_tagged_files(formatter, saved.cursor);
    }
}

void print_job_with_framing() {
    reset_job();
    output_state.redirecting = false;
    if (open_output()) run_print_job();
    job_end_tone();
    if (print_job.abort_status != AbortStatus::sheet_cancelled &&
        output_state.device_status == device_ok)
        send_end_code();
    close_after_job();
    close_progress();
    if (output_state.device_status == device_not_ready) show_printer_not_ready();
    output_state.device_status = device_ok;
    output_state.write_failed = false;
    page_display.enabled = false;
}

void run_redirect_job() {
    reset_job();
    run_print_job();
    if (!settings.redirect_strip_codes) send_end_code();
    close_after_job();
    close_progress();
    page_display.enabled = false;
}

void job_reset_state() {
    page_range_requested = false;
    copies_left = 1;
    page_display = PageDisplay{};
    print_job = PrintJobResult{};
    job = JobState{};
    progress = Progress{};
}
