// TEMPORARY: stand-ins for routines other subsystems are writing now, so that the setup
// and help screens link and can be tested. Delete this file when the real ones land.
#include "app/main_loop.h"
#include "app/settings.h"
#include "browser/file_list.h"
#include "print/margins.h"
#include "print/output.h"

bool rebuild_requested = false;
bool reread_requested = false;

void draw_status_line() {}
void show_main_help() {}
void margins_screen(bool) {}

void select_next_device() {
    settings.output_device_kind = uint8_t(settings.output_device_kind >= 2 ? 0 : settings.output_device_kind + 1);
}

void edit_device_name() {}

// Not yet in the DOS file services; the number writers link against it.
#include "platform/dosfs.h"

DosError dos_get_file_time(DosHandle, uint16_t&, uint16_t&) { return dos_invalid_handle; }
