#include "app/main_loop.h"

#include "app/command_wait.h"
#include "app/quit_menu.h"
#include "browser/drives.h"
#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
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

namespace {

enum class After : uint8_t { next_command, rebuild, quit };

After after_step(NextStep next) { return next == NextStep::rebuild ? After::rebuild : After::next_command; }

// The letter of the menu a neighbour request names; the File / X Drive boundary is asked
// for from either side and opens the other one.
uint8_t neighbour_command(uint8_t from) {
    switch (menu_bar_position) {
    case MenuPosition::view:
        return 'V';
    case MenuPosition::print:
        return 'P';
    case MenuPosition::file:
        return 'F';
    case MenuPosition::file_x_drive_boundary:
        return from == 'F' ? 'X' : 'F';
    case MenuPosition::x_drive:
        return 'X';
    case MenuPosition::dir:
        return 'D';
    case MenuPosition::set:
        return 'S';
    case MenuPosition::help:
        return 'H';
    case MenuPosition::quit:
        return command_quit;
    default: return command_none;
    }
}

MenuPosition own_position(uint8_t command) {
    switch (command) {
    case 'V':
        return MenuPosition::view;
    case 'P':
        return MenuPosition::print;
    case 'F':
        return MenuPosition::file;
    case 'X':
        return MenuPosition::x_drive;
    case 'D':
        return MenuPosition::dir;
    case 'S':
        return MenuPosition::set;
    case 'H':
        return MenuPosition::help;
    case command_quit:
        return MenuPosition::quit;
    default:
        return MenuPosition::none;
    }
}

void redraw_after_job() {
    draw_status_line();
    draw_title_line();
}

// A failed scan may ask for one more rebuild at once.
NextStep rebuild() {
    copies_table.fill(1);
    menu_colour = settings.color_mark;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    NextStep next = scan_directory();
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
    return next;
}

NextStep run_file_choice(FileMenuChoice choice) {
    if (choice == FileMenuChoice::copy || choice == FileMenuChoice::move) {
        CopyOutcome outcome = copy_move_tagged(choice == FileMenuChoice::copy ? CopyMode::copy : CopyMode::move);
        if (outcome.disk_full) show_disk_full_box();
        draw_title_line();
        return outcome.next;
    }
    if (choice == FileMenuChoice::delete_tagged) {
        (void)delete_tagged_files();
        return NextStep::rebuild;
    }
    return NextStep::stay;
}

NextStep view_the_file() {
    view_file();
    suppress_sort_message = true;
    return NextStep::rebuild;
}

// Runs one command; a menu left towards a neighbour opens that neighbour at once.
After dispatch(uint8_t command) {
    NextStep step = NextStep::stay;
    while (command != command_none) {
        uint8_t next = command_none;
        MenuPosition own = own_position(command);
        switch (command) {
        case command_quit:
            if (quit_menu() == quit_answer_yes) return After::quit;
            break;
        case command_enter: {
            show_file_info();
            if (!info_display_on) clear_area(1, 1, 1, 65, settings.color_normal);
            EntryKind kind = cursor_entry_kind();
            next = kind == EntryKind::file ? 'V' : 'D';
            own = MenuPosition::none;
            break;
        }
        case 'V':
            view_menu();
            if (menu_bar_position == MenuPosition::view_file) step = step | view_the_file();
            break;
        case 'P': {
            uint8_t answer = print_menu();
            if (answer == print_menu_print) {
                start_print_job();
            } else if (answer == print_menu_redirect) {
                next = 'R';
                own = MenuPosition::none;
            }
            break;
        }
        case 'R': step = step | redirect_to_file(); break;
        case 'F': step = step | run_file_choice(file_menu()); break;
        case 'X': step = step | drive_menu(); break;
        case 'D': {
            read_cell_name_into_current();
            step = step | dir_menu();
            break;
        }
        case 'S': step = step | set_menu(); break;
        case 'H': step = step | help_menu(); break;
        default: break;
        }
        if (next == command_none && own != MenuPosition::none && menu_bar_position != own)
            next = neighbour_command(command);
        command = next;
    }
    return after_step(step);
}

} // namespace

void start_print_job() {
    ScopedDrawingState saved{DrawingPart::cursor};
    print_job_with_framing();
    saved.restore();
    redraw_after_job();
}

void show_disk_full_box() {
    ScopedDrawingState saved{DrawingPart::cursor};
    open_framed_window(1, 1, 3, 78, settings.color_normal);
    put_string_at(2, 4, " DISK FULL! Save not complete.");
    beep(tone_error);
    mouse_pace();
    wait_key_or_click();
    close_window();
    window_rect = {0, 0, 79, 24};
}

void main_loop() {
    After after = After::rebuild;
    for (;;) {
        if (after == After::rebuild) {
            NextStep next = rebuild();
            // A failed scan gets one more try before any key is read.
            while (next == NextStep::rebuild) next = rebuild();
        }
        flush_keys();
        LoopCommand command = command_wait();
        if (command.print_pages) {
            page_range_requested = true;
            start_print_job();
            page_range_requested = false;
        }
        after = command.next == NextStep::rebuild ? After::rebuild : dispatch(command.letter);
        if (after == After::quit) return;
    }
}
