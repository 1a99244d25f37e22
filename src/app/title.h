// The title screen drawn at start-up.
#pragma once

void show_title_screen();
