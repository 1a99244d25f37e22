// View pages: the pages a print makes, page by page on the whole screen, as the formatter
// makes them for a redirect of the file.
#pragma once

#include "print/job.h"

// The pages of the request's tagged files one after the other, else of its file under the
// cursor. P prints pages of the file shown.
void view_pages(const PrintRequest& request);
