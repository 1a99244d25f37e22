// The printer control codes screen and the table of printer models.
#pragma once

void printer_code_screen();
// F4: installs the codes (and for the laser, the page layout) of a printer model.
void install_printer_model();
