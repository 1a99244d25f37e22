// The main screen's command loop.
#pragma once

// Returns when the user confirmed quitting.
void main_loop();
