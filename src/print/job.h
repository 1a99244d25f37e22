// The print job driver: job codes, the tagged files (or the confirmed file under the
// cursor) with their copies and page ranges, progress and abort.
#pragma once

#include <cstddef>
#include <cstdint>

// Ctrl-P asks for a page range for each file of the next job.
extern bool page_range_requested;
// The copies still to print of the file being printed.
extern uint16_t copies_left;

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

// Pages of the last copy the job formatted (the preview reads its counts here).
extern uint16_t last_copy_pages;

// For the formatter: after consumed characters, a look at the keyboard for Esc ...
void abort_check();
// ... and after each block, the consumed bytes for the progress bar.
void progress_add(std::size_t consumed, bool suppressed);

// Back to the state at start: no job run, one copy, no page range.
void job_reset_state();
