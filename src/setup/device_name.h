// The entry of the output device's name (Alt-S on the defaults screen).
#pragma once

// The line editor on the output device name of the settings.
void edit_device_name();
