// Alt-C: the five screen colours picked from all 256 attributes.
#pragma once

void colour_setup();
