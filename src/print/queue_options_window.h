// The options a print queue supports, set for it in a window from the print menu: paper,
// two-sided, pages per sheet, orientation, colour. Only those the queue supports are
// shown; a queue that takes raw bytes gets none and says so. Each choice is kept in the
// printer choices file at once and goes with every PDF job to that queue.
#pragma once

#include <string>

// For the queue the output device's name (a printer name) stands for.
void queue_options_window(const std::string& device);
