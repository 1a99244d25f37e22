/*
 * Runs the main screen as a loop of rebuild, wait and dispatch. command_wait hands back a letter,
 * and dispatch passes it to run_command, which does the job or opens a menu and answers with a
 * CommandStep. That step can name the next command, so moving from menu to menu does not go back
 * to the list in between. Rebuild requests are collected along such a chain and acted on once,
 * after it has ended.
 */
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

// Quitting cannot come out of a NextStep; it travels in CommandStep::quit instead.
After after_step(NextStep next) { return next == NextStep::rebuild ? After::rebuild : After::next_command; }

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
    // Has to follow the scan: the start and size of the group to sort are read from file_table as
    // the scan left it.
    sort_group(file_table.file_group_start, file_table.group_count, true);
    draw_page();
    // Cleared only after the sort and the page are done, so the flag view_the_file sets lasts for
    // exactly one rebuild.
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
        // The step goes back even after the disk full box, so a rebuild the copy asked for is not
        // lost.
        return outcome.next;
    }
    if (choice == FileMenuChoice::delete_tagged) {
        (void)delete_tagged_files();
        // The result of the deletion is dropped: the list is read again however far it got.
        return NextStep::rebuild;
    }
    return NextStep::stay;
}

NextStep view_the_file() {
    view_file();
    suppress_sort_message = true;
    return NextStep::rebuild;
}

// What one command leaves: what the main screen needs, and the command to run next (a
// neighbour the menu was left for, or what its choice goes on with).
struct CommandStep {
    NextStep next = NextStep::stay;
    uint8_t command = command_none;
    bool quit = false;
};

// Turns a menu's result into a step. Without a neighbour the command is command_none, which ends
// the chain in dispatch.
CommandStep follow(MenuResult result, uint8_t from) {
    return {result.next, menu_command_of(result.neighbour, from)};
}

CommandStep run_quit_menu() {
    MenuResult result = quit_menu();
    if (result.item == quit_answer_yes) return {NextStep::stay, command_none, true};
    return follow(result, command_quit);
}

// Shows the entry's details, then goes on with V for a file. A directory goes to D, and so does an
// entry that was not found.
CommandStep run_enter() {
    show_file_info();
    if (!info_display_on) clear_area(1, 1, 1, 65, settings.color_normal);
    return {NextStep::stay, cursor_entry_kind() == EntryKind::file ? uint8_t('V') : uint8_t('D')};
}

CommandStep run_view_menu() {
    MenuResult result = view_menu();
    if (result.item == view_menu_view) result.next = view_the_file();
    return follow(result, 'V');
}

CommandStep run_print_menu() {
    MenuResult result = print_menu();
    if (result.item == print_menu_print) start_print_job();
    // Redirecting is handed on as command R, so it runs on the next turn of the loop in dispatch.
    if (result.item == print_menu_redirect) return {NextStep::stay, 'R'};
    return follow(result, 'P');
}

CommandStep run_file_menu() {
    MenuResult result = file_menu();
    // The menu only reports the item; the work is done here, and its outcome replaces the menu's
    // own next step.
    result.next = run_file_choice(FileMenuChoice(result.item));
    return follow(result, 'F');
}

CommandStep run_command(uint8_t command) {
    switch (command) {
    case command_quit:
        return run_quit_menu();
    case command_enter:
        return run_enter();
    case 'V':
        return run_view_menu();
    case 'P':
        return run_print_menu();
    case 'R':
        return {redirect_to_file()};
    case 'F':
        return run_file_menu();
    case 'X':
        return follow(drive_menu(), command);
    case 'D':
        // change_directory, called from dir_menu, decides by current_name, so the name under the
        // cursor is read first.
        read_cell_name_into_current();
        return follow(dir_menu(), command);
    case 'S':
        return follow(set_menu(), command);
    case 'H':
        return follow(help_menu(), command);
    default:
        return {};
    }
}

// Runs one command; a menu left towards a neighbour opens that neighbour at once.
After dispatch(uint8_t command) {
    NextStep step = NextStep::stay;
    while (command != command_none) {
        CommandStep done = run_command(command);
        if (done.quit) return After::quit;
        // Example: Enter on a file gives stay and 'V'; leaving the view menu for its print
        // neighbour gives 'P'; closing that gives 0 and ends the loop. A rebuild asked for on the
        // way stays in step.
        step = step | done.next;
        command = done.command;
    }
    return after_step(step);
}

} // namespace

uint8_t menu_command_of(MenuPosition neighbour, uint8_t from) {
    switch (neighbour) {
    case MenuPosition::view:
        return 'V';
    case MenuPosition::print:
        return 'P';
    case MenuPosition::file:
        return 'F';
    case MenuPosition::file_x_drive_boundary:
        // drive_menu answers with the boundary when it is left to the left; from is 'X' then, so
        // 'F' opens.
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
    case MenuPosition::none:
        return command_none;
    }
    return command_none;
}

void start_print_job() {
    ScopedDrawingState saved{DrawingPart::cursor};
    print_job_with_framing();
    // Restored by hand, not at the end of the scope, so that the cursor is back before the redraw.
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
    // Columns come first here: this is the same full screen as set_window(0, 0, 24, 79).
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
        // Drops keys typed during a rebuild or a job, which would otherwise act on a list the user
        // had not seen yet.
        flush_keys();
        LoopCommand command = command_wait();
        if (command.print_pages) {
            page_range_requested = true;
            start_print_job();
            // The flag covers this one job, so a later print from the menu does not inherit the
            // page range.
            page_range_requested = false;
        }
        // When a command done in place wants a rebuild, its letter is not dispatched.
        after = command.next == NextStep::rebuild ? After::rebuild : dispatch(command.letter);
        if (after == After::quit) return;
    }
}
