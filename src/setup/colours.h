// Alt-C: the five screen colours picked from all 256 attributes.
#pragma once

#include "core/next_step.h"

// The colour screen; the main screen is drawn again in the new colours.
NextStep colour_setup();

// Back to the state at start: the first item is edited next.
void colours_reset_state();
