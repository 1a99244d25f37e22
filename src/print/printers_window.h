// "Printers": the destinations the print server has and the printers it finds on the
// network, each with its state, to choose the queue the printer name in use (LPT1, LPT2,
// LPT3, PRN) stands for. The choice is kept in the printer choices file at once.
#pragma once

#include <string>

// The current output device's name; a name that is not a printer's can only look.
void printers_window(const std::string& device);
// What the print menu shows after the device's name: "(psq)", "(default)", or "" for a
// name that stands for no queue.
std::string queue_label(const std::string& device);
