// The margins screen: margins, compress margins, page length and skip, and the text
// clean-up switches.
#pragma once

// From the defaults screen the main screen's status line is not refreshed on closing.
void margins_screen(bool from_defaults_screen = false);
