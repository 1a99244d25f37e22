// The boxed page header at the top of every copy: the file name, the date and time of
// printing and the file's own date and time.
#pragma once

#include "platform/dosfs.h"

// Appends the header's six lines to the code buffer; `input` gives the file date.
void write_page_header(DosHandle input);
