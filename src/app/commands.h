// The main screen's commands in one table: each command's key, where it sits on the menu
// bar and the status line, its line on the help page and its action. The dispatcher, the
// help page and the click areas of both bars read it. An action takes the records it acts
// on and answers what the main loop is to do next.
#pragma once

#include "browser/main_screen.h"
#include "core/next_step.h"
#include "model/list_model.h"
#include "platform/keys.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Commands handed back to the main loop: an upper-case letter of the menu bar, Enter (0Dh),
// Esc (1Bh), or none (0) when a command done in place only asks for a rebuild or a print.
constexpr uint8_t command_none = 0;
constexpr uint8_t command_enter = 0x0D;
constexpr uint8_t command_quit = 0x1B;

// What a command leaves for the main loop; nothing at all when it was done in place and the
// main screen goes on waiting.
struct LoopCommand {
    uint8_t letter = command_none;
    NextStep next = NextStep::stay; // a command done in place changed what the list shows
    bool print_pages = false;       // Ctrl-P: print from page n to page m

    constexpr bool for_the_loop() const {
        return letter != command_none || next == NextStep::rebuild || print_pages;
    }
};

// Where a command is given: on the main screen, or on its help page, which covers it.
enum class CommandPlace : uint8_t { main_screen, help_page };

// What every action acts on.
struct CommandState {
    ListModel& list;
    CommandPlace place = CommandPlace::main_screen;
};

using CommandAction = LoopCommand (*)(CommandState&);

// What a function key listed on the help page does there.
enum class OnHelpPage : uint8_t {
    closes,          // closes the page, as every key not listed there does
    ignored,         // the page stays as it is
    runs,            // runs over the page, which stays
    runs_and_closes, // runs, then the page closes
};

struct Command {
    Key key = 0; // 0: reached only by a click
    CommandAction action = nullptr;
    // Its line on the help page (none when empty); a function key's stands in the column
    // of function keys beside the others.
    std::string_view help{};
    Columns menu_bar{}; // the columns of the menu line that give it
    Columns status{};   // the columns of the status line that give it
    OnHelpPage on_help_page = OnHelpPage::closes;
};

// Every command, the help page's lines first, in their order on the page.
std::span<const Command> main_screen_commands();

// The command of a key typed on the main screen (its character upper-cased), or none.
const Command* command_of_key(Key k);
// The command a left click on the menu bar or on the status line gives at a column, or none.
const Command* command_on_menu_bar(int col);
const Command* command_on_status_line(int col);
// From the first to the last column that gives a command on either bar.
Columns command_bar_columns();

// F1 to F10 stand in the help page's column of function keys.
constexpr bool is_function_key(Key k) {
    return key_char(k) == 0 && key_scan(k) >= scan_f1 && key_scan(k) <= scan_f10;
}
// A key as the help page names it: " H", "Ctrl-A", "Alt-B", "TAB", "Page Dn", "Esc", "F10".
std::string help_key_label(Key k);
