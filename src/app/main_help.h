// The main screen's help page.
#pragma once

#include "core/next_step.h"
#include "model/list_model.h"

// The quick-reference page of the file list, with its function keys, some of which run over
// it on `list`; a rebuild when one of them changed the directory (F5).
NextStep show_main_help(ListModel& list);
