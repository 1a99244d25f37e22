// The output the settings choose for printing: Lpt1, Lpt2, or the device or file they name.
#pragma once

#include <string>

// The name the printer output opens: "Lpt1", "Lpt2" or the named device or file.
std::string output_device_name();
// output_device_kind to the next value (the device name follows it; nothing is opened).
void select_next_device();
