// The output device: where printed bytes go (LPT1, LPT2, or a named device or file),
// the code buffer, block writes with the print error dialog, closing, the immediate form
// feed, and the redirect into a new file.
#pragma once

#include <string>

// The name the printer output opens: "Lpt1", "Lpt2" or the named device or file.
std::string output_device_name();
// output_device_kind to the next value; the new name is probed by opening and closing it.
void select_next_device();
// Alt-S on the defaults screen: the line editor on output_device_name.
void edit_device_name();
// F in the print menu.
void send_form_feed_now();
// R: the formatted pages of the tagged files (or the file under the cursor) into a new file.
void redirect_to_file();
