// F9: what start-up found about the machine and where the settings live.
#pragma once

void show_info_screen();
