// Temporary: entry points of subsystems that are not merged yet do nothing.
#include "app/title.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "help/info.h"
#include "setup/box_chars.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "setup/printer_codes.h"
#include "ui/menu.h"
#include "viewer/viewer.h"

bool disk_full = false;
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
void view_menu() { menu_bar_position = 1; }
void view_file() {}
void copy_move_tagged(CopyMode) {}
FileMenuChoice file_menu() {
    menu_bar_position = 3;
    return FileMenuChoice::none;
}
void delete_tagged_files() {}
void delete_entry_under_cursor() {}
void rename_entry_under_cursor() {}
void make_directory() {}
