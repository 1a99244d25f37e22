// The print job driver: job codes, the tagged files (or the confirmed file under the
// cursor) with their copies and page ranges, progress and abort. It feeds the page
// formatter and owns the windows of a job: progress, the abort question, the print error
// dialog and the single-sheet prompts.
#pragma once

#include "print/formatter.h"

#include <cstddef>
#include <cstdint>

// Ctrl-P asks for a page range for each file of the next job.
extern bool page_range_requested;
// The copies still to print of the file being printed.
extern uint16_t copies_left;

// Where the running page number is shown (the progress window, or a preview row).
struct PageDisplay {
    bool enabled = false;
    uint8_t row = 0;
    uint8_t col = 0;
    uint8_t attr = 0;
    // A number wider than the 5-column field takes the columns on its left (else on its
    // right), where the window has room.
    bool grows_left = false;
};
extern PageDisplay page_display;

// What a job leaves for its caller.
struct PrintJobResult {
    AbortStatus abort_status = AbortStatus::none; // how the last copy ended
    uint32_t last_copy_pages = 1;                 // pages of the last copy that got text
};
extern PrintJobResult print_job;

// The # key: the number of copies of the tagged file under the cursor.
void ask_copies();
// Shows the copy count of the tagged file under the cursor at the top left.
void show_copies();
// Runs one job to an output that print_job_with_framing (or the redirect) has opened.
void run_print_job();
// The whole job: opens the output, runs the job, sends the end code, closes, and shows
// " Printer not ready. Press a key" when the output failed.
void print_job_with_framing();

// The job of a redirect, into the file redirect_to_file has opened.
void run_redirect_job();

// Redraws of the page number and the progress bar at most this often, except the last.
constexpr uint64_t redraw_interval_ms = 40;

// Back to the state at start: no job run, one copy, no page range.
void job_reset_state();
