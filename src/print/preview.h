// Alt-P: how many pages each print mode would print for the file under the cursor.
#pragma once

#include "model/file_ref.h"

void page_preview(const FileRef& file);
