// The View pull-down of the menu bar.
#include "viewer/viewer.h"

#include "ui/input.h"
#include "ui/menu.h"

namespace {

constexpr PullDownMenu view_layout{
    .position = MenuPosition::view,
    .left_neighbour = MenuPosition::quit,
    .right_neighbour = MenuPosition::print,
    .box = {15, 4, 32, 10},
    .connector_col = 15,
    .connector = "\xBA       \xC8",
    .first_item_row = 6,
    .text_col = 17,
    .items = "[V]iew file\r\r[Esc]  Abort",
    .item_count = 2,
    .item_keys = "V ",
    .bar_left = 16,
};

} // namespace

MenuResult view_menu() {
    uint16_t saved_x = mouse_state.x, saved_y = mouse_state.y;
    MenuSession session;
    menu_open(session, view_layout);
    // Other keys are ignored; a click between the items answers nothing, as Esc does.
    MenuEvent e = menu_next_event(session);
    while (e.kind == MenuEventKind::key) e = menu_next_event(session);
    MenuResult result{e.neighbour};
    if (e.kind == MenuEventKind::choose && e.item == 1) result.item = view_menu_view;
    menu_close(session);
    mouse_set_position(saved_x, saved_y);
    return result;
}
