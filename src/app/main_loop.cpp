#include "app/main_loop.h"

#include "app/command_wait.h"
#include "app/quit_menu.h"
#include "app/settings.h"
#include "browser/drives.h"
#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "print/job.h"
#include "print/output.h"
#include "print/print_menu.h"
#include "setup/defaults.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"
#include "viewer/viewer.h"

bool rebuild_requested = false;
bool reread_requested = false;
bool print_pages_requested = false;
uint8_t last_command = 0;
bool skip_title_redraw = false;

namespace {

enum class After : uint8_t { next_command, rebuild, quit };

// The letter of the menu a neighbour request names; position 4 is the File / X Drive
// boundary, asked for from either side.
uint8_t neighbour_command(uint8_t from) {
    switch (menu_bar_position) {
    case 1: return 'V';
    case 2: return 'P';
    case 3: return 'F';
    case 4: return from == 'F' ? 'X' : 'F';
    case 5: return 'X';
    case 6: return 'D';
    case 7: return 'S';
    case 8: return 'H';
    case 9: return command_quit;
    default: return command_none;
    }
}

uint8_t own_position(uint8_t command) {
    switch (command) {
    case 'V': return 1;
    case 'P': return 2;
    case 'F': return 3;
    case 'X': return 5;
    case 'D': return 6;
    case 'S': return 7;
    case 'H': return 8;
    case command_quit: return 9;
    default: return 0;
    }
}

void redraw_after_job() {
    draw_status_line();
    draw_title_line();
}

void rebuild() {
    copies_table.fill(1);
    rebuild_requested = false;
    menu_colour = settings.color_mark;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    scan_directory();
    sort_group(file_table.file_group_start, file_table.group_count, true);
    draw_page();
    suppress_sort_message = false;
    set_cursor(5, 1);
    paint_cell(settings.color_cursor);
    draw_top_area();
    draw_title_line();
    if (file_list.page_full) show_page_down_marker();
    set_cursor(5, 1);
    mouse_main_area();
    if (mouse_state.present) saved_mouse_position = {mouse_state.x, mouse_state.y};
}

void run_file_choice(FileMenuChoice choice) {
    if (choice == FileMenuChoice::copy || choice == FileMenuChoice::move) {
        copy_move_tagged(choice == FileMenuChoice::copy ? CopyMode::copy : CopyMode::move);
        if (disk_full) show_disk_full_box();
        draw_title_line();
    } else if (choice == FileMenuChoice::delete_tagged) {
        delete_tagged_files();
        rebuild_requested = true;
    }
}

void view_the_file() {
    view_file();
    suppress_sort_message = true;
    rebuild_requested = true;
}

// Runs one command; a menu left towards a neighbour opens that neighbour at once.
After dispatch(uint8_t command) {
    while (command != command_none) {
        uint8_t next = command_none;
        uint8_t own = own_position(command);
        switch (command) {
        case command_quit:
            if (quit_menu() == quit_answer_yes) return After::quit;
            break;
        case command_enter: {
            show_file_info();
            if (!info_display_on) clear_area(1, 1, 1, 65, settings.color_normal);
            EntryKind kind = cursor_entry_kind();
            next = kind == EntryKind::file ? 'V' : 'D';
            own = 0;
            break;
        }
        case 'V':
            last_command = 'v';
            view_menu();
            if (menu_bar_position == 10) view_the_file();
            break;
        case 'P': {
            last_command = 'p';
            uint8_t answer = print_menu();
            if (answer == print_menu_print) {
                start_print_job();
            } else if (answer == print_menu_redirect) {
                next = 'R';
                own = 0;
            }
            break;
        }
        case 'R':
            last_command = 'R';
            redirect_to_file();
            break;
        case 'F': run_file_choice(file_menu()); break;
        case 'X': drive_menu(); break;
        case 'D': {
            read_cell_name_into_current();
            dir_menu();
            break;
        }
        case 'S': set_menu(); break;
        case 'H': help_menu(); break;
        default: break;
        }
        if (next == command_none && own != 0 && menu_bar_position != own) next = neighbour_command(command);
        if (reread_requested) {
            reread_requested = false;
            rebuild_requested = true;
        }
        command = next;
    }
    return rebuild_requested ? After::rebuild : After::next_command;
}

} // namespace

void start_print_job() {
    TextCursor saved = text_cursor;
    print_job_with_framing();
    text_cursor = saved;
    redraw_after_job();
}

void show_disk_full_box() {
    TextCursor saved = text_cursor;
    open_framed_window(1, 1, 3, 78, settings.color_normal);
    put_string_at(2, 4, " DISK FULL! Save not complete.");
    beep(tone_error);
    mouse_pace();
    wait_key_or_click();
    close_window();
    window_rect = {0, 0, 79, 24};
    text_cursor = saved;
}

void main_loop() {
    rebuild();
    for (;;) {
        if (rebuild_requested) {
            rebuild();
        } else {
            last_command = 0;
            reread_requested = false;
            print_pages_requested = false;
        }
        mouse_set_position(saved_mouse_position.x, saved_mouse_position.y);
        flush_keys();
        uint8_t command = command_wait();
        if (print_pages_requested) {
            page_range_requested = true;
            start_print_job();
            page_range_requested = false;
        }
        if (reread_requested) {
            rebuild();
            continue;
        }
        if (dispatch(command) == After::quit) return;
    }
}

void main_loop_reset_state() {
    rebuild_requested = false;
    reread_requested = false;
    print_pages_requested = false;
    last_command = 0;
    skip_title_redraw = false;
}
