/*
 * Shows the quit pull-down and reads menu events until one of them gives an answer. It only asks:
 * ending the program, or opening the neighbour it was left for, is up to the caller.
 */
#include "app/quit_menu.h"

#include "ui/input.h"
#include "ui/menu.h"

namespace {

constexpr PullDownMenu quit_layout{
    .position = MenuPosition::quit,
    .left_neighbour = MenuPosition::help,
    .right_neighbour = MenuPosition::view,
    .box = {56, 4, 79, 11},
    .connector_col = 68,
    .connector = "\xBC          \xBA",
    .first_item_row = 7,
    .text_col = 57,
    .items = "  Quit Tavrel?\r\r       [Y]es\r\r       [N]o",
    .item_count = 2,
    .item_keys = "Y ",
    .bar_left = 56,
    .text_row = 5,
};

} // namespace

MenuResult quit_menu() {
    MenuSession session;
    menu_open(session, quit_layout);
    MenuResult result;
    // An alias of the returned item, so setting it both ends the loop and fills the result; 0
    // means no answer yet.
    uint8_t& answer = result.item;
    while (answer == 0) {
        MenuEvent e = menu_next_event(session);
        switch (e.kind) {
        // Choosing the second item answers Esc, while typing N answers 'N'.
        case MenuEventKind::choose: answer = e.item == 1 ? quit_answer_yes : quit_answer_esc; break;
        case MenuEventKind::cancel: answer = e.key == key_esc ? quit_answer_esc : quit_answer_no; break;
        case MenuEventKind::click_between: answer = quit_answer_esc; break;
        case MenuEventKind::left:
        case MenuEventKind::right:
            answer = quit_answer_esc;
            result.neighbour = e.neighbour;
            break;
        case MenuEventKind::key:
            // The second item has a blank in item_keys, so N is recognised here.
            if (to_upper(key_char(e.key)) == 'N') answer = quit_answer_no;
            break;
        }
    }
    menu_close(session);
    wait_buttons_released();
    return result;
}
