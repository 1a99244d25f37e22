#include "print/job.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/inspect.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/dosfs.h"
#include "print/formatter.h"
#include "print/job_screens.h"
#include "print/output.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <array>

bool page_range_requested = false;
uint16_t copies_left = 1;
uint16_t last_copy_pages = 1;

namespace {

// Input is read in large blocks; the formatter takes any block size alike.
constexpr std::size_t input_block_size = 64 * 1024;
constexpr uint32_t bar_cells = 74;

std::array<uint8_t, input_block_size> input_block;

struct JobState {
    bool tagged_printed = false;
    bool list_end_reached = false;
    bool failed = false; // ended with the error tone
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

void start_progress(const std::string& name) {
    uint64_t size = 0;
    DosHandle h = dos_no_handle;
    if (dos_open(name, DosAccess::read, h) == dos_ok) {
        dos_seek(h, 0, DosSeek::end, size);
        dos_close(h);
    }
    progress = Progress{};
    progress.cell_size = uint32_t(std::clamp<uint64_t>(size / bar_cells, 1, UINT32_MAX));
}

void draw_bar() {
    TextCursor saved = text_cursor;
    uint8_t saved_attr = current_attr;
    if (!progress.bar_drawn) {
        current_attr = settings.color_normal;
        std::string track = "\xB0" + std::string(bar_cells, '\xB2') + "\xB0";
        put_string_at(3, 2, track);
        progress.bar_drawn = true;
    }
    current_attr = progress.suppressed ? settings.color_normal : settings.mouse_pointer_attr;
    put_string_at(3, 3, std::string(progress.cells, '\xC4') + "\xDB");
    progress.drawn_ms = clock_steady_ms();
    current_attr = saved_attr;
    text_cursor = saved;
}

void fail_job() {
    beep(tone_error);
    job.failed = true;
}

bool same_file_as_output(const std::string& name) {
    DosIdentity identity;
    return output_state.identity_known && dos_identity(name, identity) == dos_ok &&
           identity == output_state.identity;
}

void measure_left_margin() {
    if (!formatter.preview) {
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

enum class Next : uint8_t { next_file, end_job };

// The read loop of one copy; false when the job is to end at once.
bool print_blocks(DosHandle input) {
    for (;;) {
        std::size_t count = 0;
        if (dos_read(input, input_block, count) != dos_ok) {
            fail_job();
            return false;
        }
        if (count == 0) return true;
        format_block({input_block.data(), count});
        if (output_state.write_failed) {
            fail_job();
            return false;
        }
        if (formatter.range_done) return true;
        switch (formatter.abort_status) {
        case abort_none:
            break;
        case abort_all:
            release_held_line();
            if (!(output_state.redirecting && settings.redirect_strip_codes)) {
                append_code(settings.printer_codes[slot_formfeed]);
                flush_codes();
            }
            return false;
        default:
            return true;
        }
    }
}

// Every copy of the file in current_name.
Next print_file() {
    if (formatter.range_active && !formatter.preview && !ask_page_range()) return Next::end_job;
    if (copies_left == 0) copies_left = 1;
    for (;;) {
        start_progress(current_path());
        if (settings.delete_left_margin) measure_left_margin();
        DosHandle h = dos_no_handle;
        if (same_file_as_output(current_path()) ||
            dos_open(current_path(), DosAccess::read, h) != dos_ok) {
            fail_job();
            return Next::end_job;
        }
        DosFile input(h);
        if (!formatter.preview)
            draw_progress_window(current_name, output_state.redirecting);
        if (!begin_copy(h)) {
            fail_job();
            return Next::end_job;
        }
        if (!print_blocks(h)) return Next::end_job;
        input.close();
        end_copy();
        if (progress.bar_drawn) draw_bar();
        last_copy_pages = formatter.page_number;
        formatter.page_number = 1;
        --copies_left;
        if (copies_left == 0 || formatter.abort_status != abort_none) return Next::next_file;
    }
}

void send_job_codes() {
    if (output_state.redirecting && settings.redirect_strip_codes) return;
    const PrinterCodeSet& codes = settings.printer_codes;
    append_code(codes[slot_init]);
    if (settings.compress_on) append_code(codes[slot_compress]);
    if (settings.send_pica) append_code(codes[slot_pica]);
    if (settings.send_nlq) append_code(codes[slot_nlq]);
    if (settings.send_special) append_code(codes[slot_special]);
    flush_codes();
}

// The file under the cursor where the job began, when no file was tagged.
void print_file_under_cursor(TextCursor cell) {
    text_cursor = cell;
    read_cell_name_into_current();
    if (!output_state.redirecting && !confirm_print_file_name(job.tagged_printed)) return;
    // An untagged file prints once, whatever count an earlier tagged file left.
    copies_left = 1;
    print_file();
}

void print_tagged_files(TextCursor start_cell) {
    TextCursor list{list_first_row, 1};
    for (;;) {
        formatter.abort_status = abort_none;
        text_cursor = list;
        if (!next_tagged_cell()) break;
        job.tagged_printed = true;
        show_copies();
        if (output_state.redirecting) copies_left = 1;
        toggle_tag();
        paint_cell(settings.color_normal);
        next_cell_down();
        list = text_cursor;
        if (print_file() == Next::end_job) return;
    }
    job.list_end_reached = true;
    if (!job.tagged_printed) print_file_under_cursor(start_cell);
}

void job_end_tone() {
    if (job.failed || output_state.device_status != device_ok)
        beep(tone_error);
    else
        beep(tone_confirm);
}

void show_printer_not_ready() {
    TextCursor saved = text_cursor;
    set_window(1, 1, 3, 78);
    current_attr = 0x40;
    open_window();
    put_string_at(2, 2, " Printer not ready. Press a key");
    beep(tone_error);
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
    text_cursor = saved;
}

} // namespace

void abort_check() {
    formatter.abort_status = abort_none;
    if (!key_waiting()) return;
    if (read_key() != key_esc) return;
    if (formatter.preview) {
        formatter.abort_status = abort_this_file;
        return;
    }
    formatter.abort_status = ask_abort();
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

void show_copies() {
    TextCursor saved = text_cursor;
    WindowRect saved_window = window_rect;
    uint8_t saved_attr = current_attr;
    int index = cell_index();
    uint8_t count = (index >= 0 && index < list_cells) ? copies_table[std::size_t(index)] : 1;
    current_attr = settings.color_mark;
    set_window(0, 0, 0, 16);
    clear_window();
    put_string_at(0, 1, "Copies:");
    set_cursor(0, 9);
    put_decimal(count, 5);
    copies_left = count;
    window_rect = saved_window;
    current_attr = saved_attr;
    text_cursor = saved;
}

void ask_copies() {
    TextCursor cell = text_cursor;
    uint16_t count = 0;
    if (ask_copy_count(count)) {
        text_cursor = cell;
        int index = cell_index();
        if (index >= 0 && index < list_cells) copies_table[std::size_t(index)] = uint8_t(count);
        copies_left = count;
    }
    text_cursor = cell;
}

void run_print_job() {
    TextCursor saved = text_cursor;
    if (output_state.redirecting) copies_left = 1;
    send_job_codes();
    if (formatter.preview) {
        copies_left = 1;
        print_file();
    } else {
        print_tagged_files(saved);
    }
    text_cursor = saved;
}

void print_job_with_framing() {
    job = JobState{};
    formatter.range_done = false;
    formatter.page_number = 1;
    formatter.abort_status = abort_none;
    formatter.range_active = page_range_requested;
    formatter.start_page = 1;
    output_state.redirecting = false;
    open_progress_area();
    if (open_output()) run_print_job();
    job_end_tone();
    if (formatter.abort_status != abort_sheet_cancelled &&
        output_state.device_status == device_ok) {
        append_code(settings.printer_codes[slot_end]);
        flush_codes();
    }
    formatter.page_number = 1;
    formatter.range_active = false;
    formatter.start_page = 1;
    close_after_job();
    close_progress_area();
    if (output_state.device_status == device_not_ready) show_printer_not_ready();
    output_state.device_status = device_ok;
    output_state.write_failed = false;
    page_display.enabled = false;
}

void run_redirect_job() {
    job = JobState{};
    formatter.range_done = false;
    formatter.page_number = 1;
    formatter.abort_status = abort_none;
    formatter.range_active = false;
    formatter.start_page = 1;
    open_progress_area();
    run_print_job();
    if (!settings.redirect_strip_codes) {
        append_code(settings.printer_codes[slot_end]);
        flush_codes();
    }
    formatter.page_number = 1;
    close_after_job();
    close_progress_area();
    page_display.enabled = false;
}

void job_reset_state() {
    page_range_requested = false;
    copies_left = 1;
    last_copy_pages = 1;
    job = JobState{};
    progress = Progress{};
}
