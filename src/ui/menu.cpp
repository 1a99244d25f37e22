/*
 * Drives a pull-down menu through a MenuSession that the owner holds. menu_open saves the cursor
 * and colour, draws the box and confines the mouse. menu_next_event then waits, moves the bar for
 * Up and Down by itself and hands other input back as a MenuEvent. An event leaves the menu on the
 * screen until the owner calls menu_close, which uncovers what was below.
 */
#include "ui/menu.h"

#include "core/settings.h"
#include "ui/input.h"

constexpr uint8_t initial_menu_colour = 0x1F;
uint8_t menu_colour = initial_menu_colour;

namespace {

constexpr int clickable_items = 8;

// Recolours the item's row without touching its text. paint_row_attr takes its columns from
// window_rect and stops before the right one, so the window is borrowed here and the frame column
// at box.right keeps its colour.
void paint_bar(const MenuSession& s, int item, uint8_t attr) {
    ScopedDrawingState saved{DrawingPart::window};
    window_rect.left = s.menu->bar_left;
    window_rect.right = s.menu->box.right;
    paint_row_attr(menu_item_row(*s.menu, item), attr);
    if (attr == settings.color_highlight)
        mark_selection(menu_item_row(*s.menu, item), s.menu->text_col);
}

// Gives the 1-based item, or 0 for no match. Only the typed character is put in upper case, so
// item_keys must hold capitals: with the keys C, space and D, a typed d gives 3.
int item_of_key(const PullDownMenu& m, uint8_t ch) {
    uint8_t upper = to_upper(ch);
    for (std::size_t i = 0; i < m.item_keys.size() && i < m.item_count; ++i)
        if (m.item_keys[i] != ' ' && uint8_t(m.item_keys[i]) == upper) return int(i) + 1;
    return 0;
}

MenuEvent neighbour(const PullDownMenu& m, bool left) {
    MenuEvent event{left ? MenuEventKind::left : MenuEventKind::right};
    event.neighbour = left ? m.left_neighbour : m.right_neighbour;
    return event;
}

// A left click, read from where the pointer is within the menu's confinement.
bool handle_click(MenuSession& s, MenuEvent& event) {
    const PullDownMenu& m = *s.menu;
    int col = mouse_state.x / 8;
    int row = mouse_state.y / 8;
    // menu_open confines the pointer to the box, at eight units a cell, so a click in either frame
    // column asks for the menu on that side.
    if (col <= mouse_state.x_min / 8) {
        event = neighbour(m, true);
        return true;
    }
    if (col >= mouse_state.x_max / 8) {
        event = neighbour(m, false);
        return true;
    }
    for (int item = 1; item <= m.item_count && item <= clickable_items; ++item) {
        if (row == menu_item_row(m, item)) {
            menu_select(s, item);
            event = {MenuEventKind::choose, item};
            return true;
        }
    }
    event = {MenuEventKind::click_between, 0, 0, row};
    return true;
}

// Returns false when the key only moved the bar, which tells menu_next_event to go on waiting.
bool handle_key(MenuSession& s, Key k, MenuEvent& event) {
    const PullDownMenu& m = *s.menu;
    uint8_t ch = key_char(k);
    if (ch == 0x1B) {
        event = {MenuEventKind::cancel, 0, key_esc};
    } else if (ch == 0x0D) {
        event = {MenuEventKind::choose, s.selected};
    } else if (k == key_down) {
        // The bar wraps: with five items, Down on 5 goes to 1 and Up on 1 goes to 5.
        menu_select(s, s.selected >= m.item_count ? 1 : s.selected + 1);
        return false;
    } else if (k == key_up) {
        menu_select(s, s.selected <= 1 ? m.item_count : s.selected - 1);
        return false;
    } else if (k == key_left) {
        event = neighbour(m, true);
    } else if (k == key_right) {
        event = neighbour(m, false);
    } else if (int item = ch ? item_of_key(m, ch) : 0) {
        // A letter chooses without moving the bar, unlike a click, so the owner must read
        // event.item and not s.selected.
        event = {MenuEventKind::choose, item};
    } else {
        event = {MenuEventKind::key, 0, k};
    }
    return true;
}

} // namespace

// The session keeps a pointer to m, so m must outlive it.
void menu_open(MenuSession& s, const PullDownMenu& m) {
    s.menu = &m;
    s.saved_cursor = text_cursor;
    s.saved_attr = current_attr;
    s.selected = m.default_item;
    open_framed_window(m.box.top, m.box.left, m.box.bottom, m.box.right, menu_colour,
                       settings.color_normal);
    uint8_t last_row = menu_item_row(m, m.item_count);
    mouse_set_area(uint16_t(m.box.left * 8), uint16_t(m.box.right * 8),
                   uint16_t(m.first_item_row * 8), uint16_t(last_row * 8));
    put_string_at(4, m.connector_col, m.connector);
    current_attr = menu_colour;
    // A line break in the items returns to window_rect.left, so the left edge is the text column
    // while they are drawn.
    window_rect.left = m.text_col;
    put_string_at(m.text_row ? m.text_row : m.first_item_row, m.text_col, m.items);
    window_rect = m.box;
    paint_bar(s, s.selected, settings.color_highlight);
    wait_buttons_released();
}

MenuEvent menu_next_answer(MenuSession& s) {
    MenuEvent e = menu_next_event(s);
    while (e.kind == MenuEventKind::key || e.kind == MenuEventKind::click_between)
        e = menu_next_event(s);
    return e;
}

void menu_select(MenuSession& s, int item) {
    if (item == s.selected) return;
    paint_bar(s, s.selected, menu_colour);
    s.selected = item;
    paint_bar(s, s.selected, settings.color_highlight);
}

MenuEvent menu_next_event(MenuSession& s) {
    MenuEvent event;
    for (;;) {
        mouse_read();
        if (mouse_state.present && mouse_state.right) {
            wait_buttons_released();
            return {MenuEventKind::cancel};
        }
        if (mouse_state.present && mouse_state.left) {
            handle_click(s, event);
            wait_buttons_released();
            return event;
        }
        if (key_waiting()) {
            if (handle_key(s, read_key(), event)) return event;
            continue;
        }
        wait_for_input();
    }
}

void menu_close(MenuSession& s) {
    close_window();
    text_cursor = s.saved_cursor;
    current_attr = s.saved_attr;
    mouse_main_area();
}

void menu_reset_state() {
    menu_colour = initial_menu_colour;
}
