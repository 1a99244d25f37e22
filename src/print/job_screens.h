// The windows of a print job: progress, the abort question, the page range and copies
// entries and the confirmation of the file under the cursor.
#pragma once

#include "model/file_ref.h"
#include "model/list_view.h"
#include "platform/print_queue.h"
#include "print/formatter.h"

#include <cstdint>
#include <string>

// Rows 1 to 3 are kept while a job draws its progress there.
void open_progress_area();
void close_progress_area();
void draw_progress_window(const std::string& name, bool redirect, uint32_t start_page);
// " Printer not ready. Press a key", the queue and the cause on the line under it.
void show_printer_not_ready(const QueueReport& report);
// Esc while printing: abort all, this file or continue.
[[nodiscard]] AbortStatus ask_abort();
// Start and last page of the range for the next file; false on Esc.
[[nodiscard]] bool ask_page_range(PageRange& range);
// "How many copies?"; false when the count stays as it was.
bool ask_copy_count(uint16_t& count);
// The file under the cursor, in the list cell at `cell`: print it (perhaps under a name
// typed instead, which then replaces `file`) or stop.
bool confirm_print_file_name(FileRef& file, CellPlace cell);
