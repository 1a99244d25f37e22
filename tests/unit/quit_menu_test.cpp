/*
 * Runs the quit menu on queued keys and mouse events and checks its drawing, its answers and the
 * pointer limits. Input is queued first, since quit_menu reads it until an answer is reached. The
 * result goes on to menu_answer, which tells the menu position to continue from: quit itself, or a
 * neighbour when the user moves sideways.
 */
#include "app/quit_menu.h"
#include "core/settings.h"
#include "platform/key_decoder.h"
#include "platform/video.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/menu.h"

#include <vector>

namespace {

class QuitMenu : public ScriptedTest {};

struct Answer {
    uint8_t answer;
    MenuPosition position;
};

// The position is worked out from the result with quit as the current menu, so it differs from
// quit only when the input moved to the left or right.
Answer run() {
    MenuResult result = quit_menu();
    return {result.item, menu_answer(result, MenuPosition::quit)};
}

} // namespace

TEST_F(QuitMenu, DrawsItsBoxBelowTheQuitItemAndRestoresTheScreen) {
    // Dots across row 6 run through the area of the box, so the final comparison fails if the
    // cells beneath it are not put back.
    for (int c = 0; c < 80; ++c) video_cell(6, c) = Cell{'.', 0x07};
    VideoMemory before = video.cells;
    then_check([] {
        EXPECT_EQ(row_text(4, 68, 12), "\xBC          \xBA");
        EXPECT_EQ(row_text(5, 57, 14), "  Quit Tavrel?");
        EXPECT_EQ(row_text(7, 57, 12), "       [Y]es");
        EXPECT_EQ(row_text(9, 57, 11), "       [N]o");
        EXPECT_EQ(char_at(4, 56), 0xC9);
        EXPECT_EQ(char_at(11, 79), 0xBC);
        EXPECT_EQ(attr_at(7, 60), settings.color_highlight) << "Yes is selected";
        EXPECT_EQ(attr_at(9, 60), settings.color_mark);
        EXPECT_EQ(attr_at(4, 56), settings.color_normal) << "the frame is in the normal colour";
    });
    press(key_down);
    then_check([] {
        EXPECT_EQ(attr_at(7, 60), settings.color_mark);
        EXPECT_EQ(attr_at(9, 60), settings.color_highlight);
    });
    press(key_esc);
    (void)quit_menu();
    EXPECT_EQ(video.cells, before);
}

TEST_F(QuitMenu, KeyAnswers) {
    struct Case {
        // Enter on No gives quit_answer_esc, while the letter n gives quit_answer_no. The
        // selection wraps over the two items: up from Yes reaches No, and two downs return to Yes.
        std::vector<Key> keys;
        uint8_t answer;
        MenuPosition position;
    } cases[] = {
        {{make_key(0x15, 'y')}, quit_answer_yes, MenuPosition::quit},
        {{make_key(0x15, 'Y')}, quit_answer_yes, MenuPosition::quit},
        {{make_key(0x31, 'n')}, quit_answer_no, MenuPosition::quit},
        {{key_esc}, quit_answer_esc, MenuPosition::quit},
        {{key_enter}, quit_answer_yes, MenuPosition::quit},
        {{key_down, key_enter}, quit_answer_esc, MenuPosition::quit},
        {{key_up, key_enter}, quit_answer_esc, MenuPosition::quit},
        {{key_down, key_down, key_enter}, quit_answer_yes, MenuPosition::quit},
        {{make_key(0x1E, 'a'), key_f(1), key_enter}, quit_answer_yes, MenuPosition::quit},
        {{key_right}, quit_answer_esc, MenuPosition::view},
        {{key_left}, quit_answer_esc, MenuPosition::help},
    };
    for (const Case& c : cases) {
        for (Key k : c.keys) press(k);
        Answer a = run();
        EXPECT_EQ(a.answer, c.answer);
        EXPECT_EQ(a.position, c.position);
    }
}

TEST_F(QuitMenu, MouseAnswers) {
    // Columns 56 and 79 are the sides of the frame, and a left click there acts like the left or
    // right arrow key. Row 8 lies between the two items and answers like Esc.
    struct Case {
        int row, col;
        bool right;
        uint8_t answer;
        MenuPosition position;
    } cases[] = {
        {7, 60, false, quit_answer_yes, MenuPosition::quit},
        {9, 60, false, quit_answer_esc, MenuPosition::quit},
        {8, 60, false, quit_answer_esc, MenuPosition::quit},
        {7, 56, false, quit_answer_esc, MenuPosition::help},
        {9, 79, false, quit_answer_esc, MenuPosition::view},
        {8, 60, true, quit_answer_no, MenuPosition::quit},
        {20, 10, true, quit_answer_no, MenuPosition::quit}, // the right button cancels anywhere
    };
    for (const Case& c : cases) {
        click(c.row, c.col, c.right);
        Answer a = run();
        EXPECT_EQ(a.answer, c.answer) << c.row << "," << c.col;
        EXPECT_EQ(a.position, c.position) << c.row << "," << c.col;
    }
}

// A left click outside the items' area is not moved onto its edge: it does nothing.
TEST_F(QuitMenu, LeftClicksOutsideItsAreaAreIgnored) {
    struct Place {
        int row, col;
        const char* what;
    } const places[] = {
        {3, 63, "Help on the menu bar"}, {5, 60, "the box title"},     {20, 10, "the file list"},
        {8, 40, "left of the box"},      {4, 70, "the connector row"},
    };
    for (const Place& p : places) {
        click(p.row, p.col);
        // This key ends the menu and also exposes a click that was taken, because the left clicks
        // that do count answer yes or esc, not no.
        press(make_key(0x31, 'n'));
        Answer a = run();
        EXPECT_EQ(a.answer, quit_answer_no) << p.what;
        EXPECT_EQ(a.position, MenuPosition::quit) << p.what;
    }
}

TEST_F(QuitMenu, ConfinesThePointerToItsItemsAndGivesTheMainAreaBack) {
    then_check([] {
        // The limits are in pixels, eight to a cell: columns 56 to 79 give 448 to 632, and rows 7
        // to 9 give 56 to 72. The frame's sides are included, since clicks on them lead to the
        // neighbouring menus.
        EXPECT_EQ(mouse_state.x_min, 448);
        EXPECT_EQ(mouse_state.x_max, 632);
        EXPECT_EQ(mouse_state.y_min, 56);
        EXPECT_EQ(mouse_state.y_max, 72);
    });
    press(key_esc);
    (void)quit_menu();
    EXPECT_EQ(mouse_state.x_min, 8);
    EXPECT_EQ(mouse_state.x_max, 624);
    EXPECT_EQ(mouse_state.y_min, 24);
    EXPECT_EQ(mouse_state.y_max, 192);
}

TEST_F(QuitMenu, AClickHeldWhileTheMenuOpensIsNotTaken) {
    // The button is already down over Yes when the menu opens and is released later. Neither may
    // count, so the answer has to come from the n.
    input_script_mouse(60, 7, mouse_bit_left);
    input_script_mouse_hold(2);
    input_script_mouse(60, 7, 0);
    press(make_key(0x31, 'n'));
    EXPECT_EQ(quit_menu().item, quit_answer_no);
}

TEST_F(QuitMenu, WorksWithoutAMouse) {
    mouse_state.present = 0;
    press(key_down);
    press(key_down);
    press(key_enter);
    EXPECT_EQ(quit_menu().item, quit_answer_yes);
}
