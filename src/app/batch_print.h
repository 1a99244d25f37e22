// tavrel --print: the files printed without the screen, with the saved settings, through
// the print job's own core.
#pragma once

#include "app/command_line.h"

#include <cstdio>

// Prints the request; progress (when `err` is a terminal) and a one-line message for a
// failure go to `err`, the job id of a print server's job to `out`. The exit status: 0
// when everything was printed, else 1.
[[nodiscard]] int run_batch_print(const BatchPrintRequest& request, std::FILE* out, std::FILE* err);
