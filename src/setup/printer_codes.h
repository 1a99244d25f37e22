// The printer control codes screen and the table of printer models.
#pragma once

#include "core/settings.h"

#include <cstdint>
#include <string_view>

void printer_code_screen();
// The entry of one code, in decimal, from a window under the code's screen row. Esc
// leaves the code as it was.
void edit_printer_code(PrinterCodeSlot slot, std::string_view label, uint8_t row);
// F4: installs the codes (and for the laser, the page layout) of a printer model.
void install_printer_model();
