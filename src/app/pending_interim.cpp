// Temporary: entry points of subsystems that are not merged yet do nothing.
#include "app/settings.h"
#include "print/job.h"
#include "print/margins.h"
#include "print/output.h"
#include "print/preview.h"
#include "print/print_menu.h"
#include "ui/menu.h"
#include "viewer/viewer.h"

// main_loop sets this just before a Ctrl-P job and clears it right after.
bool page_range_requested = false;
void ask_copies() {}
void show_copies() {}
void run_print_job() {}
void print_job_with_framing() {}
void margins_screen(bool) {}
// The name is fixed, whichever device kind is selected.
std::string output_device_name() { return "Lpt1"; }
// Steps through kinds 0, 1 and 2; from 2 the sum is 3 and wraps to 0.
void select_next_device() { settings.output_device_kind = uint8_t((settings.output_device_kind + 1) % 3); }
void edit_device_name() {}
void send_form_feed_now() {}
void redirect_to_file() {}
void page_preview() {}
uint8_t print_menu() { return print_menu_nothing; }
