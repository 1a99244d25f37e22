// The print job driver: job codes, the tagged files (or the confirmed file under the
// cursor) with their copies and page ranges, progress and abort.
#pragma once

// Ctrl-P asks for a page range for each file of the next job.
extern bool page_range_requested;

// The # key: the number of copies of the tagged file under the cursor.
void ask_copies();
// Shows the copy count of the tagged file under the cursor at the top left.
void show_copies();
// Runs one job to an output that start_print_job (main loop) has opened.
void run_print_job();
// The whole job: opens the output, runs the job, sends the end code, closes, and shows
// " Printer not ready. Press a key" when the output failed.
void print_job_with_framing();
