// The print job driver: job codes, the tagged files (or the confirmed file under the
// cursor) with their copies and page ranges, progress and abort. It feeds the page
// formatter and owns the windows of a job: progress, the abort question, the print error
// dialog and the single-sheet prompts.
#pragma once

#include "model/list_model.h"
#include "print/formatter.h"
#include "print/job_core.h"
#include "print/output.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What a print job prints.
struct PrintRequest {
    std::vector<SelectedFile> files; // the tagged files of the page, in list order
    FileRef under_cursor;            // printed after confirmation when none is tagged
    CellPlace cursor_cell;           // where that confirmation opens
    bool ask_page_range = false;     // Ctrl-P: a page range is asked for each file
    PageRange pages;                 // when active, the pages of every file
};
// The request of the list as it stands: its tagged files, else the file under the cursor.
PrintRequest print_request(const ListModel& list, bool ask_page_range = false);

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

// What a job leaves for its caller.
struct PrintJobResult {
    AbortStatus abort_status = AbortStatus::none; // how the last copy ended
    uint32_t last_copy_pages = 1;                 // pages of the last copy that got text
};

// The # key: the number of copies of the tagged file under the cursor.
void ask_copies(ListModel& list);
// Shows a copy count at the top left.
void show_copies(uint8_t count);
// Runs one job to an output that print_job_with_framing (or the redirect) has opened. Each
// tagged file is untagged in `list` as it starts.
PrintJobResult run_print_job(OutputState& out, ListModel& list, const PrintRequest& request);
// The name a printer's job takes on the server: the first file's real name, "+ N more"
// after it when there are others.
std::string job_name_of(const PrintRequest& request);
// The whole job: opens the output, runs the job, sends the end code, closes, and shows
// " Printer not ready. Press a key" when the output failed. Returns the job a print
// queue took (id 0: none).
QueueJob print_job_with_framing(ListModel& list, const PrintRequest& request);
// On the status line: the queue that took the job and its id, as lp tells them (nothing
// for id 0). It stays until the status line is drawn again.
void show_job_taken(const QueueJob& job);
// The job of a redirect, into the file redirect_to_file has opened in `out`; closes it.
void run_redirect_job(OutputState& out, ListModel& list, const PrintRequest& request);
// The page count preview of one file, to an output that prints nothing, its running page
// number on `display`.
PrintJobResult run_preview_job(const FileRef& file, const PageDisplay& display);
// The pages of one file, printed as print_job_with_framing prints, without asking.
void print_pages(const FileRef& file, PageRange pages);

// The format of a redirect's copy of `file`, open as `input` at its start: what the
// formatter makes of it is byte for byte the text of a redirect of that file.
CopyFormat redirect_copy_format(const FileRef& file, DosHandle input);

// Redraws of the page number and the progress bar at most this often, except the last.
constexpr uint64_t redraw_interval_ms = 40;
