/*
 * Plays scripted keyboard and mouse sessions against the help menu, the key pages and the main
 * help page, and reads the text screen while each is open. These calls do not return until input
 * closes them, so a test queues its whole script first: keys and clicks, with then_check callbacks
 * placed where the screen is to be looked at. A check runs once the input queued ahead of it has
 * been used. The call to help_menu, show_key_page or show_main_help then plays the script, so the
 * order of the queued steps is the order of the session.
 */
#include "app/main_help.h"
#include "browser/file_list.h"
#include "core/settings.h"
#include "help/help.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"

#include <cstring>
#include <functional>
#include <string>

namespace {

class HelpMenu : public ScriptedTest {
  protected:
    // The lambda below reaches this list through the fixture when the menu calls it, so it must
    // live as long as the menu runs.
    ListModel list;
    // The main screen's help page, as the main loop hands it to the menu.
    MainHelpPage main_help = [this] { return show_main_help(list); };
};

// The title row of a key page: every letter highlighted.
void expect_title(const std::string& title) {
    // Key pages write their title in the top frame row, 10, starting at column 14.
    EXPECT_EQ(row_text(10, 14, int(title.size())), title);
    for (std::size_t i = 0; i < title.size(); ++i)
        EXPECT_EQ(attr_at(10, 14 + int(i)), settings.color_highlight) << title << " " << i;
}

} // namespace

TEST_F(HelpMenu, OpensBelowItsMenuBarItem) {
    // A copy of all cells, compared after the menu closes to prove that it put back everything it
    // covered.
    VideoMemory before = video.cells;
    then_check([] {
        // Two frame corners with six blank cells between them, columns 62 to 67: the frame is open
        // there, where it meets the menu bar item above.
        EXPECT_EQ(row_text(4, 61, 8), "\xBC      \xC8");
        const char* items[] = {"[H]elp screen", "[A]lt-keys", "[C]trl-keys", "[M]ouse help",
                               "[Esc]  Abort"};
        // Items stand on every second row: 6, 8, 10, 12 and 14. Clicks in the other tests rely on
        // these rows.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(row_text(6 + 2 * i, 60, int(std::strlen(items[i]))), items[i]);
        // The bar starts at column 55, just inside the frame at column 54, and rests on the first
        // item when the menu opens. Row 8 shows the colour of an item without the bar.
        EXPECT_EQ(attr_at(6, 55), settings.color_highlight);
        EXPECT_EQ(attr_at(6, 54), settings.color_normal) << "the frame";
        EXPECT_EQ(attr_at(8, 55), settings.color_mark);
        EXPECT_EQ(char_at(16, 79), 0xBC);
        // Mouse limits are in pixels, 8 to a cell: 432 / 8 = 54 and 632 / 8 = 79 are the two frame
        // columns, 48 / 8 = 6 and 112 / 8 = 14 the first and last item rows. The frame columns
        // must stay reachable because a click on them moves to the neighbouring menu.
        EXPECT_EQ(mouse_state.x_min, 432);
        EXPECT_EQ(mouse_state.x_max, 632);
        EXPECT_EQ(mouse_state.y_min, 48);
        EXPECT_EQ(mouse_state.y_max, 112);
    });
    press(key_esc);
    // Esc names no neighbour; menu_answer later turns that into the position it is given, which is
    // why Esc gives help in the Answers test.
    EXPECT_EQ(help_menu(main_help).neighbour, MenuPosition::none);
    EXPECT_EQ(video.cells, before);
}

TEST_F(HelpMenu, Answers) {
    // Left and Right, or clicks on frame columns 54 and 79, lead to the menus beside this one; the
    // other inputs end at help. Up from the first item followed by Enter closes the menu without a
    // further key, so the bar goes round to Abort, the item on row 14 that is also clicked
    // directly. The last case opens a page and returns before its Esc, showing that closing a page
    // does not close the menu.
    struct Case {
        std::function<void()> input;
        MenuPosition position;
    } cases[] = {
        {[] { press(key_esc); }, MenuPosition::help},
        {[] { type("q"); }, MenuPosition::help},
        {[] { press(key_left); }, MenuPosition::set},
        {[] { press(key_right); }, MenuPosition::quit},
        {[] { press(key_up), press(key_enter); }, MenuPosition::help},
        {[] { click(14, 60); }, MenuPosition::help},
        {[] { click(10, 60, true); }, MenuPosition::help},
        {[] { click(9, 54); }, MenuPosition::set},
        {[] { click(9, 79); }, MenuPosition::quit},
        {[] { type("hx"), press(key_f(1)), type("x"), press(key_esc); }, MenuPosition::help},
    };
    for (const Case& c : cases) {
        // The input has to be queued before the call, and each case must use up its own, since the
        // next case runs in the same fixture.
        c.input();
        EXPECT_EQ(menu_answer(help_menu(main_help), MenuPosition::help), c.position);
    }
}

TEST_F(HelpMenu, TheMainHelpScreenOpensFromTheMenu) {
    // Moves the bar off the first item, so the later check on row 6 proves that typing the letter
    // brought the bar back.
    press(key_down);
    type("h");
    then_check([] {
        EXPECT_EQ(row_text(1, 2, 58), "Use the cursor keys to move to the file you want to print.");
    });
    // The first x closes the help screen. The menu ignores the second, which gives the check below
    // a moment when the menu is drawn again.
    type("xx");
    then_check([] {
        EXPECT_EQ(row_text(6, 60, 13), "[H]elp screen");
        EXPECT_EQ(attr_at(6, 56), settings.color_highlight) << "the bar on the item chosen";
        int row = 0, col = 0;
        EXPECT_FALSE(mouse_pointer_shown(row, col)) << "no pointer before the mouse reports";
    });
    press(key_esc);
    (void)help_menu(main_help);
}

TEST_F(HelpMenu, EachKeyPageOpensFromTheMenuAndTheMenuStays) {
    // A letter opens its page from wherever the bar is, and the bar moves to that item.
    type("a");
    then_check([] { expect_title("ALT-KEYS"); });
    type(" x"); // the menu ignores x; the check below sees the menu again
    then_check([] {
        EXPECT_EQ(row_text(6, 60, 13), "[H]elp screen") << "the menu is back";
        EXPECT_EQ(attr_at(8, 56), settings.color_highlight) << "the bar on Alt-keys";
        int row = 0, col = 0;
        EXPECT_FALSE(mouse_pointer_shown(row, col)) << "no pointer before the mouse reports";
    });
    type("c");
    then_check([] { expect_title("CTRL-KEYS"); });
    // This click only closes the Ctrl page. The bar is then on row 10, so one Down reaches Mouse
    // help on row 12 and Enter opens it.
    click(15, 30);
    press(key_down);
    press(key_enter);
    then_check([] { expect_title("MOUSE-KEYS"); });
    // Closes the mouse page and leaves the mouse at row 15, column 30, where the last check
    // expects the pointer. The x after it is ignored by the menu, as before.
    click(15, 30, true);
    type("x");
    then_check([] {
        int row = 0, col = 0;
        ASSERT_TRUE(mouse_pointer_shown(row, col));
        EXPECT_EQ(row, 15) << "the pointer stays where the mouse is";
        EXPECT_EQ(col, 30);
    });
    press(key_esc);
    (void)help_menu(main_help);
}

namespace {

class KeyPages : public ScriptedTest {};

} // namespace

TEST_F(KeyPages, TheAltKeyPage) {
    VideoMemory before = video.cells;
    // A position unlike the start of a screen, so that the comparison after closing shows the text
    // cursor was really restored.
    set_cursor(9, 27);
    then_check([] {
        expect_title("ALT-KEYS");
        EXPECT_EQ(row_text(11, 14, 40), std::string(40, ' '));
        EXPECT_EQ(row_text(12, 14, 30), "[Alt-A]    This Alt-Key Screen");
        EXPECT_EQ(row_text(16, 14, 32), "[Alt-F]    Toggle Cursor Flash \x0F");
        EXPECT_EQ(row_text(18, 14, 37), "[Alt-M]    Toggle auto Tag advance  \x11");
        EXPECT_EQ(row_text(21, 14, 27), "[Alt-S]    Toggle Sound   \x0E");
        EXPECT_EQ(attr_at(12, 14), settings.color_mark);
        EXPECT_EQ(attr_at(10, 12), settings.color_highlight) << "the frame";
        // Bottom right corner of the frame; the blank cell beside it shows that the window spills
        // nothing to its right.
        EXPECT_EQ(char_at(23, 68), 0xBC);
        EXPECT_EQ(char_at(23, 69), ' ') << "the window ends at column 68";
    });
    type("x");
    show_key_page(key_page_alt);
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(text_cursor.row, 9);
    EXPECT_EQ(text_cursor.col, 27);
    int row = 0, col = 0;
    EXPECT_FALSE(mouse_pointer_shown(row, col)) << "the program does not put a pointer anywhere";
}

TEST_F(KeyPages, TheCtrlKeyPage) {
    then_check([] {
        expect_title("CTRL-KEYS");
        EXPECT_EQ(row_text(12, 14, 31), "[Ctrl-A]   This Ctrl-Key Screen");
        EXPECT_EQ(row_text(14, 14, 50), std::string(50, ' '));
        // A continuation line: its first eleven columns are blank so that the text stands under
        // the descriptions, not under the key names.
        EXPECT_EQ(row_text(16, 14, 50), "           characters < 32  Except Tabs Lf CR.   \x15");
        EXPECT_EQ(row_text(22, 14, 52), "[Ctrl-X]   Toggle Sorting > Alpha - Extension - None");
        EXPECT_EQ(char_at(23, 68), 0xBC);
    });
    // A click closes a key page just as a key does.
    click(12, 20);
    show_key_page(key_page_ctrl);
}

TEST_F(KeyPages, TheMousePageReachesColumn79) {
    VideoMemory before = video.cells;
    then_check([] {
        expect_title("MOUSE-KEYS");
        // The hint follows the ten letters of the title, 14 + 10 = 24. The literal is split
        // because a hex escape takes in every hex digit after it: written in one piece, the F, 1
        // and 0 of F10 would become part of the escape.
        EXPECT_EQ(row_text(10, 24, 17), "\xFF"
                                        "F10=This\xFFscreen\xFF");
        EXPECT_EQ(row_text(12, 14, 43), "[Ctrl-B]   Reverse Left/Right mouse buttons");
        // The widest line: 65 characters from column 14 end at column 78, directly against the
        // frame. This is why the page reaches column 79 while the Alt and Ctrl pages stop at 68.
        EXPECT_EQ(row_text(20, 14, 65),
                  "mouse and clicking the left button. Inside a menu the LEFT button");
        EXPECT_EQ(row_text(22, 14, 57),
                  "If you reverse the buttons then reverse Left/Right above.");
        EXPECT_EQ(char_at(23, 79), 0xBC);
        EXPECT_EQ(char_at(10, 79), 0xBB);
    });
    press(key_esc);
    show_key_page(key_page_mouse);
    EXPECT_EQ(video.cells, before);
}

TEST_F(KeyPages, AnyOtherSelectorShowsTheAltKeys) {
    then_check([] { expect_title("ALT-KEYS"); });
    press(key_enter);
    // An unmatched selector still opens a page and waits, so the Enter queued above is needed here
    // too.
    show_key_page(0);
}

// The quick-reference page of the file list, every line of it: the key lines and the
// function keys come from the main screen's command table.
TEST_F(HelpMenu, TheMainHelpPageWhole) {
    // One entry for each screen row from 1 to 23. The 0xCD dashes fill up each key name so that
    // the 0x10 arrow falls in the tenth column: "[ H]" takes five dashes, "[Alt-A]" two and "[Page
    // Dn]" none.
    const char* lines[] = {
        "Use the cursor keys to move to the file you want to print.",
        "[Home] = top-left       [End] = bottom-right",
        "The space bar will tag or untag the files.",
        "",
        "[ H]\xCD\xCD\xCD\xCD\xCD\x10 Help menu",
        "[ S]\xCD\xCD\xCD\xCD\xCD\x10 Settings",
        "[Ctrl-A]\xCD\x10 Shows Ctrl-keys functions",
        "[Alt-A]\xCD\xCD\x10 Shows Alt-keys  functions",
        "[TAB]\xCD\xCD\xCD\xCD\x10 Tag All Toggle",
        "[Page Dn]\x10 Display more Files if any.",
        "[ 0]\xCD\xCD\xCD\xCD\xCD\x10 Put you in Print\xFAMode0  normal",
        "[ 1]\xCD\xCD\xCD\xCD\xCD\x10 Put you in Print\xFAMode1",
        "[ 2]\xCD\xCD\xCD\xCD\xCD\x10 Print\xFAMode2  skips extra blank lines past 1",
        "[ 3]\xCD\xCD\xCD\xCD\xCD\x10 Print\xFAMode3  skips most blank lines",
        "[Alt-B]\xCD\xCD\x10 Toggle Ibm/User defined Box Graphics",
        "[Alt-C]\xCD\xCD\x10 Change Colors",
        "[Alt-D]\xCD\xCD\x10 Delete File under cursor",
        "[Alt-F]\xCD\xCD\x10 Toggle Cursor Blink",
        "[Alt-I]\xCD\xCD\x10 Toggle on/off the Information Display.",
        "[Alt-P]\xCD\xCD\x10 Preview # of pages printed for each P_mode",
        "[Alt-R]\xCD\xCD\x10 Rename",
        "[Alt-S]\xCD\xCD\x10 Toggle Sound",
        "[Esc]\xCD\xCD\xCD\xCD\x10 Quit.",
    };
    // Keys are padded to three characters, the width of F10, because the check reads exactly three
    // cells.
    struct FunctionKey {
        const char* key;
        const char* meaning;
    } const function_keys[] = {
        {"F1 ", "Help"},           {"F2 ", "Select Margins"}, {"F4 ", "Pick Printer"},
        {"F5 ", "Make Directory"}, {"F8 ", "Inspect File"},   {"F9 ", "Info"},
        {"F10", "Mouse Help"},
    };
    // Capturing by reference is fine because the check runs inside show_main_help below, while the
    // arrays still exist.
    then_check([&] {
        for (int i = 0; i < 23; ++i) {
            std::string line = lines[i];
            // Padding to 58 also catches leftovers behind a short line. A line must not be longer
            // than 58, the length of the first one, or the unsigned subtraction wraps round to a
            // huge count.
            EXPECT_EQ(row_text(1 + i, 2, 58), line + std::string(58 - line.size(), ' ')) << i;
            EXPECT_EQ(attr_at(1 + i, 2), settings.color_normal) << i;
        }
        for (int i = 0; i < 7; ++i) {
            const FunctionKey& f = function_keys[i];
            // Seven keys on every second row, from 11 to 23.
            EXPECT_EQ(row_text(11 + 2 * i, 61, 3), f.key);
            EXPECT_EQ(attr_at(11 + 2 * i, 61), settings.color_highlight) << f.key;
            EXPECT_EQ(row_text(11 + 2 * i, 65, int(std::strlen(f.meaning))), f.meaning);
            EXPECT_EQ(attr_at(11 + 2 * i, 65), settings.color_normal) << f.meaning;
        }
        // The legend for file colours: each label is drawn in the colour it explains.
        EXPECT_EQ(row_text(1, 65, 13), "TODAY FILES  ");
        EXPECT_EQ(attr_at(1, 65), settings.color_today);
        EXPECT_EQ(row_text(8, 65, 13), "in this color");
        EXPECT_EQ(attr_at(8, 65), settings.color_mark);
        EXPECT_EQ(attr_at(23, 60), settings.color_highlight) << "the column beside the lines";
    });
    type("x");
    EXPECT_EQ(show_main_help(list), NextStep::stay);
    // The page must take its own saved window off the stack, or a later close would restore the
    // wrong one.
    EXPECT_EQ(saved_window_count(), 0);
}

// F2 on the quick-reference screen: the margins screen over it, and the help text intact
// after it closes (the main screen's margin figures are not drawn over the help).
TEST_F(HelpMenu, MarginsFromTheMainHelpScreenLeaveItsText) {
    press(key_f(2));
    // This Esc closes the margins screen; the one queued after the check closes the help page.
    press(key_esc);
    then_check([] {
        EXPECT_EQ(row_text(3, 2, 42), "The space bar will tag or untag the files.");
        // The one window left is the help page's own, so the margins screen has removed its entry.
        EXPECT_EQ(saved_window_count(), 1);
    });
    press(key_esc);
    (void)show_main_help(list);
}
