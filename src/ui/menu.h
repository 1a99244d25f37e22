// The pull-down protocol shared by every menu of the menu bar: one component driven by
// each menu's geometry, items and neighbours.
#pragma once

#include "core/menu_position.h"
#include "platform/keys.h"
#include "ui/screen.h"

#include <cstdint>
#include <string_view>

// The working menu colour, a copy of color_mark taken at every rebuild of the main screen.
extern uint8_t menu_colour;

struct PullDownMenu {
    MenuPosition position;       // this menu's place on the menu bar
    MenuPosition left_neighbour; // positions asked for by Left and Right
    MenuPosition right_neighbour;
    WindowRect box;
    uint8_t connector_col;  // row 4: the characters joining the box to the menu bar
    std::string_view connector;
    uint8_t first_item_row;
    uint8_t text_col;
    std::string_view items; // one string, an empty line between items
    uint8_t item_count;
    std::string_view item_keys; // the key letter of each item, in order (' ' for none)
    uint8_t bar_left;           // first column of the selection bar
    uint8_t text_row = 0;       // where the text starts when a title precedes the items
    uint8_t default_item = 1;
};

enum class MenuEventKind : uint8_t { choose, cancel, left, right, key, click_between };

struct MenuEvent {
    MenuEventKind kind = MenuEventKind::cancel;
    int item = 0;  // choose: the item
    Key key = 0;   // key: a key the protocol does not handle
    int row = 0;   // click_between: the row clicked
    MenuPosition neighbour = MenuPosition::none; // left, right: the menu asked for
};
// cancel: key is key_esc for the Esc key and 0 for the right mouse button.

struct MenuSession {
    const PullDownMenu* menu = nullptr;
    int selected = 1;
    TextCursor saved_cursor{};
    uint8_t saved_attr = 0;
};

// Row of item k (1-based).
inline uint8_t menu_item_row(const PullDownMenu& m, int item) { return uint8_t(m.first_item_row + 2 * (item - 1)); }

void menu_open(MenuSession& s, const PullDownMenu& m);
// Runs the protocol until something the owner must act on.
MenuEvent menu_next_event(MenuSession& s);
// The next event that answers the menu (choose, cancel, left or right): keys the protocol
// does not handle and clicks between the items are passed over.
MenuEvent menu_next_answer(MenuSession& s);
void menu_select(MenuSession& s, int item);
void menu_close(MenuSession& s);

// Back to the state at start: the default bar colour.
void menu_reset_state();
