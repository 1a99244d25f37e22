// Alt-C: the five screen colours picked from all 256 attributes.
#pragma once

void colour_setup();

// Back to the state at start: the first item is edited next.
void colours_reset_state();
