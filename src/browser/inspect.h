// F8: form feeds, common indentation, tabs and the longest line of a file's beginning.
#pragma once

#include "model/file_ref.h"

#include <cstddef>
#include <cstdint>

struct InspectResults {
    bool has_form_feeds = false;
    bool has_tabs = false;
    bool all_indented = true;
    uint16_t min_indent = 999;
    uint16_t longest_line = 0;
    bool margin_found = false; // a line with text was examined
};

// The print driver's inspection shows the box for a moment and awaits no key.
enum class InspectCall : uint8_t { from_list, from_printing };

// F8: the box of what the file's first bytes show; nothing when the file cannot be read.
InspectResults inspect_file(const FileRef& file, InspectCall call = InspectCall::from_list);
// The analysis alone, on a sample of a file's first bytes.
InspectResults inspect_sample(const uint8_t* bytes, std::size_t count);
