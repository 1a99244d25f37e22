// F8: form feeds, common indentation, tabs and the longest line of a file's beginning.
#pragma once

#include <cstddef>
#include <cstdint>

struct InspectResults {
    bool has_form_feeds = false;
    bool has_tabs = false;
    bool all_indented = true;
    uint16_t min_indent = 999;
    uint16_t longest_line = 0;
};

extern InspectResults inspect_results;
// Set by the print driver for one call: the name is current_name, and no key is awaited.
extern bool inspect_called_from_printing;

void inspect_file();
// The analysis alone, on a sample of a file's first bytes.
InspectResults inspect_sample(const uint8_t* bytes, std::size_t count);

// Back to the state at start: nothing inspected.
void inspect_reset_state();
