// The View pull-down: its box, and the answer every key and click gives.
#include "core/settings.h"
#include "platform/video.h"
#include "platform/mouse_driver.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "viewer/viewer.h"

#include <vector>

namespace {

class ViewMenu : public ScriptedTest {};

// Builds the key with both its scan code and its character, as a key press delivers it, so the
// menu may look at either.
Key letter(char c) {
    return make_key(scan_code_of_char(uint8_t(c)), uint8_t(c));
}

} // namespace

TEST_F(ViewMenu, DrawsItsBoxUnderViewAndRestoresTheScreen) {
    // Fills a row that the menu will cover with something other than blanks, so that the
    // comparison with the saved screen at the end can tell a real restore from mere clearing.
    for (int c = 0; c < 80; ++c) video_cell(6, c) = Cell{'.', 0x07};
    VideoMemory before = video.cells;
    set_cursor(9, 27);
    mouse_set_position(200, 100);
    // Checks and key presses are queued in order and run once view_menu asks for input, so this
    // one sees the menu as first drawn, before the Down key.
    then_check([] {
        EXPECT_EQ(row_text(4, 15, 9), "\xBA       \xC8");
        EXPECT_EQ(char_at(4, 32), 0xBB);
        EXPECT_EQ(row_text(6, 17, 11), "[V]iew file");
        EXPECT_EQ(row_text(8, 17, 12), "[Esc]  Abort");
        EXPECT_EQ(char_at(10, 15), 0xC8);
        EXPECT_EQ(char_at(10, 32), 0xBC);
        EXPECT_EQ(attr_at(4, 32), settings.color_normal) << "the frame";
        EXPECT_EQ(attr_at(6, 16), settings.color_highlight) << "item 1 is selected";
        EXPECT_EQ(attr_at(6, 31), settings.color_highlight);
        EXPECT_EQ(attr_at(8, 20), settings.color_mark);
        EXPECT_EQ(attr_at(7, 20), settings.color_mark);
        // Pointer positions count eight units to a cell: columns 15 to 32 are 120 to 256, and rows
        // 6 to 8 are 48 to 64. Both side frames are inside the area because clicks on them have
        // answers.
        EXPECT_EQ(mouse_state.x_min, 120);
        EXPECT_EQ(mouse_state.x_max, 256);
        EXPECT_EQ(mouse_state.y_min, 48);
        EXPECT_EQ(mouse_state.y_max, 64);
    });
    press(key_down);
    then_check([] {
        EXPECT_EQ(attr_at(6, 20), settings.color_mark);
        EXPECT_EQ(attr_at(8, 20), settings.color_highlight);
    });
    press(key_esc);
    EXPECT_EQ(view_menu().item, 0);
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(text_cursor.row, 9);
    EXPECT_EQ(text_cursor.col, 27);
    int pointer_row = 0, pointer_col = 0;
    EXPECT_FALSE(mouse_pointer_shown(pointer_row, pointer_col)) << "the program puts no pointer anywhere";
    EXPECT_EQ(mouse_state.y_min, 24) << "the main screen's pointer area";
}

// The menu has two items and the selection wraps, so two steps either way come back to the first.
// Enter on the second, Abort, answers as Esc does: the View position with item 0. Left and Right
// lead to the neighbouring menus, and keys without a meaning here are passed over until Enter.
TEST_F(ViewMenu, KeyAnswers) {
    struct Case {
        std::vector<Key> keys;
        MenuPosition position; // view with item: view the file
        uint8_t item = 0;
    } cases[] = {
        {{letter('v')}, MenuPosition::view, view_menu_view},
        {{letter('V')}, MenuPosition::view, view_menu_view},
        {{key_enter}, MenuPosition::view, view_menu_view},
        {{key_down, key_enter}, MenuPosition::view},
        {{key_up, key_enter}, MenuPosition::view},
        {{key_down, key_down, key_enter}, MenuPosition::view, view_menu_view},
        {{key_up, key_up, key_enter}, MenuPosition::view, view_menu_view},
        {{key_esc}, MenuPosition::view},
        {{key_left}, MenuPosition::quit},
        {{key_right}, MenuPosition::print},
        {{letter('x'), key_f(1), letter('e'), key_enter}, MenuPosition::view, view_menu_view},
    };
    for (const Case& c : cases) {
        // The whole sequence is queued first, because view_menu returns only when a key has given
        // an answer.
        for (Key k : c.keys) press(k);
        MenuResult result = view_menu();
        EXPECT_EQ(menu_answer(result, MenuPosition::view), c.position)
            << "first key " << c.keys.front();
        EXPECT_EQ(result.item, c.item) << "first key " << c.keys.front();
    }
}

// A click on the left or right frame answers as the Left or Right key does. The line between the
// items and the Abort item give no item, and the right button gives none even on the first item.
TEST_F(ViewMenu, MouseAnswers) {
    struct Case {
        int row, col;
        bool right;
        MenuPosition position;
        uint8_t item = 0;
    } cases[] = {
        {6, 20, false, MenuPosition::view, view_menu_view},
        {6, 31, false, MenuPosition::view, view_menu_view},
        {8, 20, false, MenuPosition::view},
        {7, 20, false, MenuPosition::view},
        {6, 15, false, MenuPosition::quit},
        {8, 15, false, MenuPosition::quit},
        {6, 32, false, MenuPosition::print},
        {7, 32, false, MenuPosition::print},
        {6, 20, true, MenuPosition::view},
    };
    for (const Case& c : cases) {
        click(c.row, c.col, c.right);
        MenuResult result = view_menu();
        EXPECT_EQ(menu_answer(result, MenuPosition::view), c.position)
            << "row " << c.row << ", column " << c.col;
        EXPECT_EQ(result.item, c.item) << "row " << c.row << ", column " << c.col;
    }
}
