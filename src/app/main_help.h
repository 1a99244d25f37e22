// The main screen's help page.
#pragma once

#include "core/next_step.h"

// The quick-reference page of the file list, with its function keys; a rebuild when F5
// made a directory.
NextStep show_main_help();
