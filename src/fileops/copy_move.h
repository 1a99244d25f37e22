// Copying and moving the tagged files to a typed directory.
#pragma once

#include "core/next_step.h"
#include "model/list_model.h"

enum class CopyMode { copy, move };

struct [[nodiscard]] CopyOutcome {
    NextStep next = NextStep::stay; // a move took files out of the list
    bool disk_full = false;         // the last write came up short: the DISK FULL box
};

// The tagged files of `list`'s page, each untagged once it is copied.
CopyOutcome copy_move_tagged(ListModel& list, CopyMode mode);
