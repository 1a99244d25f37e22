// Temporary: entry points of subsystems that are not merged yet do nothing.
#include "app/title.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "help/info.h"
#include "print/job.h"
#include "print/margins.h"
#include "print/output.h"
#include "print/preview.h"
#include "print/print_menu.h"
#include "setup/box_chars.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "setup/printer_codes.h"
#include "ui/menu.h"
#include "viewer/viewer.h"

bool page_range_requested = false;
bool disk_full = false;
void ask_copies() {}
void show_copies() {}
void run_print_job() {}
void print_job_with_framing() {}
void margins_screen(bool) {}
std::string output_device_name() { return "Lpt1"; }
void select_next_device() {}
void edit_device_name() {}
void send_form_feed_now() {}
void redirect_to_file() {}
void page_preview() {}
uint8_t print_menu() { return print_menu_nothing; }
void toggle_box_translate() {}
void show_box_translate_label() {}
void edit_box_chars() {}
void show_box_sample() {}
void colour_setup() {}
void set_menu() { menu_bar_position = 7; }
void default_settings_screen() {}
void mouse_pointer_picker() {}
void ask_mouse_scroll_speed() {}
void printer_code_screen() {}
void install_printer_model() {}
void help_menu() { menu_bar_position = 8; }
void show_key_page(uint8_t) {}
void show_info_screen() {}
void show_title_screen() {}
void copy_move_tagged(CopyMode) {}
FileMenuChoice file_menu() {
    menu_bar_position = 3;
    return FileMenuChoice::none;
}
void delete_tagged_files() {}
void delete_entry_under_cursor() {}
void rename_entry_under_cursor() {}
void make_directory() {}
