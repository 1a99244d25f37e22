/*
 * Runs the main screen as a loop: build the list when asked, wait for a command, carry it out,
 * then wait again, rebuild or return. A command travels as one byte; dispatch gives it to
 * run_command, whose CommandStep can name a further command, so one menu leads to the next without
 * a new wait. The NextStep values of such a chain are merged, and the rebuild they ask for is done
 * once, after the chain has ended. main_loop owns the ListModel and lends it by reference to the
 * steps that need it.
 */
#include "app/main_loop.h"

#include "app/command_wait.h"
#include "app/main_help.h"
#include "app/quit_menu.h"
#include "browser/drives.h"
#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/output_choice.h"
#include "core/settings.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "print/job.h"
#include "print/output.h"
#include "print/print_menu.h"
#include "print/printers_window.h"
#include "setup/defaults.h"
#include "setup/margins.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"
#include "viewer/viewer.h"

namespace {

enum class After : uint8_t { next_command, rebuild, quit };

// What the main loop does after a command, and whether its rebuild shows the sort
// message (not after the viewer).
struct Dispatched {
    After after = After::next_command;
    SortMessage sort_message = SortMessage::shown;
};

void redraw_after_job() {
    draw_status_line();
    draw_title_line();
}

// A failed scan may ask for one more rebuild at once.
NextStep rebuild(ListModel& list, SortMessage message) {
    menu_colour = settings.color_mark;
    set_window(0, 0, 24, 79);
    current_attr = settings.color_normal;
    clear_window();
    // The frame is drawn with the window cut to rows 0 to 2; the full window comes back before the
    // scan.
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    NextStep next = scan_directory(list, message);
    // The selection is sized by the new listing, so this has to follow the scan.
    list.selection.reset(list.listing.entries.size());
    // Sorts the file group only, and before draw_page, so that the page shows the final order.
    sort_group(list.listing, list.listing.file_group_start, list.listing.group_count,
               file_sort_key(settings), message);
    draw_page(list);
    // The cursor counts from the top of the page, so 0 is the first entry drawn; it is set before
    // the bar and the top area are painted from it.
    list.view.cursor = 0;
    show_cursor_bar(list);
    draw_top_area(list);
    draw_title_line();
    if (list.view.page_full) show_page_down_marker();
    set_cursor(list_first_row, 1);
    mouse_main_area();
    // Handed back only now: the screen is drawn in full even when the scan asks for another
    // rebuild.
    return next;
}

NextStep run_file_choice(ListModel& list, FileMenuChoice choice) {
    if (choice == FileMenuChoice::copy || choice == FileMenuChoice::move) {
        CopyOutcome outcome = copy_move_tagged(
            list, choice == FileMenuChoice::copy ? CopyMode::copy : CopyMode::move);
        if (outcome.disk_full) show_disk_full_box();
        draw_title_line();
        return outcome.next;
    }
    if (choice == FileMenuChoice::delete_tagged) {
        (void)delete_tagged_files(list);
        // Rebuilds whatever the deletion reports, so the list is read from the directory again.
        return NextStep::rebuild;
    }
    return NextStep::stay;
}

// What one command leaves: what the main screen needs, and the command to run next (a
// neighbour the menu was left for, or what its choice goes on with).
struct CommandStep {
    NextStep next = NextStep::stay;
    uint8_t command = command_none;
    bool quit = false;
    SortMessage sort_message = SortMessage::shown;
};

// Turns a menu's result into a step. With no neighbour the command is command_none, which ends the
// chain in dispatch.
CommandStep follow(MenuResult result, uint8_t from) {
    return {result.next, menu_command_of(result.neighbour, from)};
}

CommandStep run_quit_menu() {
    MenuResult result = quit_menu();
    // Only 'Y' quits. 'N' and Esc go on to follow, where Esc with a neighbour opens that menu.
    if (result.item == quit_answer_yes) return {NextStep::stay, command_none, true};
    return follow(result, command_quit);
}

// Enter runs no action of its own: it shows the entry's details, then leads on to the View menu
// for a file and to the directory menu for any other kind.
CommandStep run_enter(const ListModel& list) {
    FileRef file = cursor_file(list);
    show_file_info(file);
    // Row 1 is cleared again unless the view keeps its info line switched on.
    if (!list.view.info_line) clear_area(1, 1, 1, 65, settings.color_normal);
    return {NextStep::stay, entry_kind(file) == EntryKind::file ? uint8_t('V') : uint8_t('D')};
}

CommandStep run_view_menu(const ListModel& list) {
    MenuResult result = view_menu();
    if (result.item != view_menu_view) return follow(result, 'V');
    view_file(cursor_file(list));
    CommandStep step = follow(result, 'V');
    // Viewing a file always asks for a rebuild, with the sort message held back; leaving the menu
    // without viewing asks for neither.
    step.next = NextStep::rebuild;
    step.sort_message = SortMessage::hidden;
    return step;
}

CommandStep run_print_menu(ListModel& list) {
    MenuResult result = print_menu(print_request(list), [] { margins_screen(); });
    if (result.item == print_menu_print) start_print_job(list, false);
    // Redirect is passed on as command 'R', which dispatch runs next in the same chain.
    if (result.item == print_menu_redirect) return {NextStep::stay, 'R'};
    return follow(result, 'P');
}

CommandStep run_file_menu(ListModel& list) {
    MenuResult result = file_menu();
    // Replaces the menu's own `next` with what the file operation asks for; the neighbour is kept.
    result.next = run_file_choice(list, FileMenuChoice(result.item));
    return follow(result, 'F');
}

CommandStep run_command(ListModel& list, uint8_t command) {
    switch (command) {
    case command_quit:
        return run_quit_menu();
    case command_enter:
        return run_enter(list);
    case 'V':
        return run_view_menu(list);
    case 'P':
        return run_print_menu(list);
    case 'R':
        // Fills only `next`; the command stays command_none, so the chain ends here.
        return {redirect_to_file(list)};
    case 'F':
        return run_file_menu(list);
    case 'X':
        return follow(drive_menu(), command);
    case 'D':
        return follow(dir_menu(cursor_file(list)), command);
    case 'S':
        // The device name is read when the printers window opens, not when the menu does.
        return follow(set_menu([] { printers_window(output_device_name()); }), command);
    case 'H':
        return follow(help_menu([&list] { return show_main_help(list); }), command);
    // An unknown command gives an empty step, which ends the loop in dispatch.
    default:
        return {};
    }
}

// The page that shows the entry `real_name`, with the cursor on it; the first page when
// the list does not hold it.
void place_cursor_on(ListModel& list, std::string_view real_name) {
    const Listing& listing = list.listing;
    std::size_t entry = 0;
    while (entry < listing.total_count && listing.real_name(listing.entries[entry]) != real_name)
        ++entry;
    // Not found: the page and cursor stay as the rebuild left them.
    if (entry == listing.total_count) return;
    ListView& view = list.view;
    while (entry >= view.next_entry() && view.page_full) next_page(list);
    // The paging also stops at a page that is not full, so the entry is checked against the page
    // shown before the cursor moves.
    if (entry < view.page_start || entry >= view.next_entry()) return;
    // The old cell gets its normal colour back while view.cursor still points at it. The new
    // cursor is relative to the page: entry 45 on a page starting at 40 gives 5.
    paint_cell(list, view.cursor, settings.color_normal);
    view.cursor = entry - view.page_start;
    show_cursor_bar(list);
    draw_top_area(list);
}

// Runs one command; a menu left towards a neighbour opens that neighbour at once.
Dispatched dispatch(ListModel& list, uint8_t command) {
    NextStep step = NextStep::stay;
    Dispatched done;
    while (command != command_none) {
        CommandStep ran = run_command(list, command);
        // Quitting returns at once and drops a rebuild asked for earlier in the chain.
        if (ran.quit) return {After::quit};
        step = step | ran.next;
        // Once hidden, the message stays hidden for the whole chain, even when a later menu
        // reports it as shown.
        if (ran.sort_message == SortMessage::hidden) done.sort_message = SortMessage::hidden;
        command = ran.command;
    }
    done.after = step == NextStep::rebuild ? After::rebuild : After::next_command;
    return done;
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
    // The boundary opens the menu on its other side: from 'F' it gives 'X', from 'X' it gives 'F'.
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
    case MenuPosition::none:
        return command_none;
    }
    return command_none;
}

void start_print_job(ListModel& list, bool ask_page_range) {
    ScopedDrawingState saved{DrawingPart::cursor};
    QueueJob taken = print_job_with_framing(list, print_request(list, ask_page_range));
    // The cursor is put back before the status and title lines are redrawn; the notice about the
    // job comes last.
    saved.restore();
    redraw_after_job();
    show_job_taken(taken);
}

void show_disk_full_box() {
    ScopedDrawingState saved{DrawingPart::cursor};
    open_framed_window(1, 1, 3, 78, settings.color_normal);
    put_string_at(2, 4, " DISK FULL! Save not complete.");
    beep(tone_error);
    mouse_pace();
    wait_key_or_click();
    close_window();
    // The fields run column first, unlike set_window(0, 0, 24, 79); both mean the full screen of
    // 25 rows and 80 columns.
    window_rect = {0, 0, 79, 24};
}

void main_loop(std::string_view start_file) {
    ListModel list;
    RightHold right_hold;
    // Starts as a rebuild, so the first pass fills the list before a command is read.
    Dispatched done{After::rebuild};
    for (;;) {
        if (done.after == After::rebuild) {
            NextStep next = rebuild(list, done.sort_message);
            // A failed scan gets one more try before any key is read.
            while (next == NextStep::rebuild) next = rebuild(list, SortMessage::shown);
            if (!start_file.empty()) place_cursor_on(list, start_file);
            // Cleared after the first list, so that later rebuilds leave the cursor on the first
            // entry.
            start_file = {};
        }
        // Drops keys typed during the last command or rebuild, so they do not run as commands.
        flush_keys();
        LoopCommand command = command_wait(list, right_hold);
        if (command.print_pages) start_print_job(list, true);
        // A rebuild asked for by a command done in place goes first, and its letter is not run.
        // With command_none, as after Ctrl-P alone, dispatch returns at once and the loop waits
        // again.
        done = command.next == NextStep::rebuild ? Dispatched{After::rebuild}
                                                 : dispatch(list, command.letter);
        if (done.after == After::quit) return;
    }
}
