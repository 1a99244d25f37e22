// Copying and moving the tagged files to a typed directory.
#pragma once

enum class CopyMode { copy, move };

// Set when a write came up short; the main loop shows the DISK FULL box.
extern bool disk_full;

void copy_move_tagged(CopyMode mode);

void copy_move_reset_state();
