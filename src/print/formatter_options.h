// The formatter's options as the settings record gives them.
#pragma once

#include "core/settings.h"
#include "print/formatter.h"

// Everything but what the job decides per copy: the page range, the common left margin,
// single-sheet marks and the end of a redirected copy.
[[nodiscard]] FormatterOptions formatter_options(const SettingsRecord& s);
