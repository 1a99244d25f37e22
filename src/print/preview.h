// Alt-P: how many pages each print mode would print for the file under the cursor.
#pragma once

void page_preview();
