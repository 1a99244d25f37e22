/*
 * Runs the defaults screen and the set menu on scripted keys and clicks, then checks the text
 * cells, colours, mouse limits and settings that come out. Input and checks are queued in order
 * before the screen function is called; the call plays the queue, so a check sees the screen as
 * the keys before it left it. The queue has to end with something that leaves the screen.
 * Settings, video cells and mouse state are shared globals: a toggle made in one run is still
 * there in the next unless a test resets it.
 */
#include "browser/file_list.h"
#include "core/settings.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/video.h"
#include "setup/defaults.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/menu.h"
#include "ui/screen.h"

#include <cstring>
#include <string>

namespace {

class DefaultsScreen : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
    }
};

// Types `keys` on the defaults screen, runs `check`, then leaves with Esc.
void on_screen(std::string_view keys, std::function<void()> check) {
    // Nothing is drawn yet: the three calls queue the script that default_settings_screen() plays.
    // With an empty key string the check sees the screen as it opens.
    type(keys);
    then_check(std::move(check));
    press(key_esc);
    (void)default_settings_screen();
}

void set_device_name(const char* name) {
    // Clears the field first, because the copy brings no terminator: after "eightchr", the name
    // "sevench" would otherwise keep the final r. The name must fit the field, as its length is
    // not checked here.
    settings.output_device_name.fill(0);
    std::memcpy(settings.output_device_name.data(), name, std::strlen(name));
}

} // namespace

TEST_F(DefaultsScreen, ShowsItsTextsAndTheDefaultValues) {
    draw_status_line(); // the screen redraws it
    VideoMemory before = video.cells;
    on_screen("", [] {
        EXPECT_EQ(row_text(7, 3, 36), "DEFAULT SETTINGS  ::: [Esc] to leave");
        EXPECT_EQ(row_text(9, 3, 16), "Box Characters :");
        EXPECT_EQ(row_text(11, 3, 28), "Edit user defined characters");
        EXPECT_EQ(row_text(13, 3, 13), "Change colors");
        EXPECT_EQ(row_text(13, 30, 9), "moUse ptr");
        EXPECT_EQ(row_text(15, 3, 13), "Printer Setup");
        EXPECT_EQ(row_text(15, 30, 4), "snOw");
        EXPECT_EQ(row_text(17, 3, 17), "single sheet Feed");
        EXPECT_EQ(row_text(17, 30, 15), "R-control codes");
        EXPECT_EQ(row_text(9, 54, 5), "Pmode");
        EXPECT_EQ(row_text(11, 54, 6), "Header");
        EXPECT_EQ(row_text(13, 54, 9), "T-printer");
        EXPECT_EQ(row_text(15, 54, 13), "New copy date");
        EXPECT_EQ(row_text(17, 54, 7), "Margins");
        const int hot[][2] = {{9, 3},   {9, 54},  {11, 3},  {11, 54}, {13, 3},  {13, 32}, {13, 54},
                              {15, 11}, {15, 32}, {15, 54}, {17, 16}, {17, 30}, {17, 54}};
        for (const auto& h : hot)
            EXPECT_EQ(attr_at(h[0], h[1]), settings.color_highlight) << h[0] << "," << h[1];
        EXPECT_EQ(attr_at(13, 4), settings.color_mark);
        EXPECT_EQ(attr_at(13, 30), settings.color_mark);
        EXPECT_EQ(attr_at(7, 1), settings.color_highlight) << "the frame";
        EXPECT_EQ(char_at(18, 72), 0xBC);

        EXPECT_EQ(row_text(9, 20, 21), "IBM Box Graphics     ");
        EXPECT_EQ(row_text(9, 65, 3), "PM0");
        EXPECT_EQ(row_text(11, 64, 5), " OFF ");
        EXPECT_EQ(row_text(13, 64, 7), "Lpt1   ");
        EXPECT_EQ(row_text(15, 35, 5), " OFF ");
        EXPECT_EQ(row_text(15, 67, 5), " OFF ");
        EXPECT_EQ(row_text(17, 20, 5), " OFF ");
        EXPECT_EQ(row_text(17, 45, 5), " OFF ") << "control codes are stripped by default";
        EXPECT_EQ(row_text(9, 44, 5), "\xDA\xC4\xC2\xC4\xBF");
        EXPECT_EQ(attr_at(9, 65), settings.color_mark);
        // Mouse limits are cell numbers times 8: columns 1 to 72 give 8 to 576 and rows 7 to 18
        // give 56 to 144, the extent of the frame.
        EXPECT_EQ(mouse_state.x_min, 8);
        EXPECT_EQ(mouse_state.x_max, 576);
        EXPECT_EQ(mouse_state.y_min, 56);
        EXPECT_EQ(mouse_state.y_max, 144);
    });
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(mouse_state.x_min, 8) << "the main area again";
    EXPECT_EQ(mouse_state.y_min, 24);
}

TEST_F(DefaultsScreen, TogglesAndTheirValues) {
    struct Case {
        const char* keys;
        int row, col;
        const char* shown;
    } cases[] = {
        {"h", 11, 64, " ON  "},
        {"hh", 11, 64, " OFF "},
        {"o", 15, 35, " ON  "},
        {"f", 17, 20, " ON  "},
        {"r", 17, 45, " ON  "},
        {"rr", 17, 45, " OFF "},
        {"p", 9, 65, "PM1"},
        {"ppp", 9, 65, "PM3"},
        {"pppp", 9, 65, "PM0"},
        {"b", 9, 20, "User Defined Graphics"},
        {"bb", 9, 20, "IBM Box Graphics     "},
    };
    for (const Case& c : cases) {
        // Each case counts its key presses from the defaults; without the reset "hh" would start
        // from the state "h" left.
        settings = default_settings();
        on_screen(c.keys, [c] {
            // The trailing blanks count: "IBM Box Graphics" is padded from 16 to 21 characters,
            // which shows that the longer user defined text is wiped.
            EXPECT_EQ(row_text(c.row, c.col, int(std::strlen(c.shown))), c.shown) << c.keys;
        });
    }
    settings = default_settings();
    type("HOFRP");
    press(key_esc);
    (void)default_settings_screen();
    // Two fields hold the opposite of what the screen shows: header ON is header_off 0, and
    // control codes ON is redirect_strip_codes 0.
    EXPECT_EQ(settings.header_off, 0);
    EXPECT_EQ(settings.snow_check, 1);
    EXPECT_EQ(settings.single_sheet, 1);
    EXPECT_EQ(settings.redirect_strip_codes, 0);
    EXPECT_EQ(settings.print_mode, 1);
}

TEST_F(DefaultsScreen, BoxModeFollowsOnTheStatusLineAndTheSample) {
    on_screen("b", [] {
        EXPECT_EQ(settings.box_translate, 1);
        EXPECT_EQ(row_text(24, 43, 25), "User Defined Box Graphics");
        EXPECT_EQ(row_text(9, 44, 5), "+-+-+");
        EXPECT_EQ(row_text(15, 44, 5), "#####");
    });
    // Starts from the mode the first run left in the settings, so the same key now switches back.
    on_screen("b", [] {
        EXPECT_EQ(settings.box_translate, 0);
        EXPECT_EQ(row_text(24, 43, 25), "IBM Box Graphics         ");
    });
}

TEST_F(DefaultsScreen, EditedBoxCharactersShowInTheSampleAtOnce) {
    settings.box_translate = 1;
    // Five Enters keep the first five entries, "!" and "=" replace the sixth and seventh, and five
    // more Enters pass over those that follow.
    on_screen("e\r\r\r\r\r!\r=\r\r\r\r\r\r", [] {
        EXPECT_EQ(row_text(9, 44, 5), "+=+=+");
        EXPECT_EQ(row_text(10, 44, 5), "! ! !");
    });
}

TEST_F(DefaultsScreen, ThePrinterPortCyclesAndLongNamesShowAsSpec) {
    set_device_name("nodev");
    // The port is kept between runs, so one key per run steps from Lpt1 to Lpt2, to the named
    // device and round to Lpt1.
    on_screen("t", [] { EXPECT_EQ(row_text(13, 64, 7), "Lpt2   "); });
    on_screen("t", [] { EXPECT_EQ(row_text(13, 64, 7), "nodev  "); });
    on_screen("t", [] { EXPECT_EQ(row_text(13, 64, 7), "Lpt1   "); });
    EXPECT_EQ(settings.output_device_kind, 0);
    set_device_name("eightchr");
    on_screen("tt", [] { EXPECT_EQ(row_text(13, 64, 7), "Spec   "); });
    set_device_name("sevench");
    on_screen("ttt", [] { EXPECT_EQ(row_text(13, 64, 7), "sevench"); });
}

TEST_F(DefaultsScreen, NewCopyDateAsksForCaution) {
    struct Case {
        std::function<void()> answer;
        uint8_t value;
        const char* shown;
    } cases[] = {
        {[] { type("n"); }, 0, " OFF "},     {[] { type("N"); }, 0, " OFF "},
        {[] { type("y"); }, 1, " ON  "},     {[] { press(key_esc); }, 1, " ON  "},
        {[] { click(21, 30); }, 1, " ON  "}, {[] { click(21, 30, true); }, 0, " OFF "},
    };
    for (const Case& c : cases) {
        settings.new_copy_date = 0;
        type("n");
        then_check([] {
            EXPECT_EQ(row_text(21, 22, 43), "CAUTION: unconventional setup. Press a key.");
            EXPECT_EQ(attr_at(21, 22), settings.color_cursor);
            EXPECT_EQ(char_at(20, 20), 0xC9);
            EXPECT_EQ(char_at(22, 67), 0xBC);
            // Already shown as ON while the question is open; a refusal takes it back.
            EXPECT_EQ(row_text(15, 67, 5), " ON  ");
        });
        c.answer();
        // The script now holds the key, the first check, the answer, this check and Esc, played in
        // one call. When the answer is itself Esc, the first one closes the caution and the second
        // leaves.
        on_screen("", [&c] {
            EXPECT_EQ(row_text(15, 67, 5), c.shown);
            EXPECT_EQ(saved_window_count(), 1) << "the caution is closed";
        });
        EXPECT_EQ(settings.new_copy_date, c.value);
    }
}

TEST_F(DefaultsScreen, SwitchingNewCopyDateOffAsksNothing) {
    settings.new_copy_date = 1;
    on_screen("n", [] {
        EXPECT_EQ(saved_window_count(), 1);
        EXPECT_EQ(row_text(15, 67, 5), " OFF ");
    });
    EXPECT_EQ(settings.new_copy_date, 0);
}

TEST_F(DefaultsScreen, NewCopyDateToggle) {
    // The bare toggle turns 0 into 2 and the other values tried into 0; the 1 a user ends up with
    // comes from the answered caution.
    const uint8_t from[] = {0, 1, 2, 7};
    const uint8_t to[] = {2, 0, 0, 0};
    for (int i = 0; i < 4; ++i) {
        settings.new_copy_date = from[i];
        toggle_new_copy_date();
        EXPECT_EQ(settings.new_copy_date, to[i]) << int(from[i]);
    }
}

TEST_F(DefaultsScreen, AClickOnAHotLetterActsAsItsKey) {
    click(13, 3);
    then_check([] { EXPECT_EQ(row_text(1, 1, 34), "Pick one of these to change colors"); });
    press(key_esc);
    click(13, 4); // the second letter of "Change colors"
    click(11, 54);
    then_check([] {
        EXPECT_EQ(saved_window_count(), 1);
        EXPECT_EQ(settings.header_off, 0);
    });
    // Column 27 is the s of [Esc] in the title, which starts at column 3: the click leaves the
    // screen.
    click(7, 27);
    EXPECT_EQ(default_settings_screen(), NextStep::rebuild) << "the colour setup ran";
}

TEST_F(DefaultsScreen, TheRightButtonLeavesAndThePointerComesBackWhereItWasLeft) {
    click(10, 10);
    click(10, 10, true);
    (void)default_settings_screen();
    then_check([] {
        EXPECT_EQ(mouse_driver.x, 80);
        EXPECT_EQ(mouse_driver.y, 80);
    });
    press(key_esc);
    (void)default_settings_screen();
}

TEST_F(DefaultsScreen, OtherKeysDoNothing) {
    SettingsRecord old = settings;
    type("xz9");
    press(key_f(1));
    press(key_esc);
    (void)default_settings_screen();
    EXPECT_EQ(std::memcmp(&settings, &old, sizeof settings), 0);
}

namespace {

class SetMenu : public DefaultsScreen {};

} // namespace

TEST_F(SetMenu, OpensBelowItsMenuBarItemAndLeadsToTheScreen) {
    draw_status_line(); // the defaults screen redraws it
    VideoMemory before = video.cells;
    then_check([] {
        EXPECT_EQ(row_text(4, 54, 8), "\xBC      \xC8");
        EXPECT_EQ(row_text(6, 55, 11), "[S]ettings ");
        EXPECT_EQ(row_text(8, 55, 11), "[Esc] Abort");
        EXPECT_EQ(attr_at(6, 54), settings.color_highlight);
        EXPECT_EQ(attr_at(6, 69), settings.color_highlight);
        EXPECT_EQ(attr_at(8, 55), settings.color_mark);
        EXPECT_EQ(char_at(4, 50), 0xC9);
        EXPECT_EQ(char_at(10, 70), 0xBC);
        // Columns 50 to 70 and rows 6 to 8, times 8: the width of the frame but the height of the
        // items.
        EXPECT_EQ(mouse_state.x_min, 400);
        EXPECT_EQ(mouse_state.x_max, 560);
        EXPECT_EQ(mouse_state.y_min, 48);
        EXPECT_EQ(mouse_state.y_max, 64);
    });
    // Moves the bar off item 1, so that finding it there after the screen closes proves that the
    // bar was reset.
    press(key_down);
    type("s");
    then_check([] { EXPECT_EQ(row_text(7, 3, 16), "DEFAULT SETTINGS"); });
    press(key_esc);
    type("x"); // ignored by the menu; the check below sees the menu again
    then_check([] {
        EXPECT_EQ(attr_at(6, 60), settings.color_highlight) << "item 1 again";
        EXPECT_EQ(attr_at(8, 60), settings.color_mark);
        EXPECT_EQ(mouse_state.x_min, 400) << "the menu's area again";
    });
    press(key_esc);
    EXPECT_EQ(set_menu().neighbour, MenuPosition::none);
    EXPECT_EQ(video.cells, before);
    EXPECT_EQ(mouse_state.x_min, 8);
}

TEST_F(SetMenu, Answers) {
    // Enter on item 1 opens the screen and needs more keys to get out, so Down and Up followed by
    // Enter both have to land on Abort; Up wraps round. Clicks on the frame's columns 50 and 70
    // act as the left and right arrows.
    struct Case {
        std::function<void()> input;
        MenuPosition position;
    } cases[] = {
        {[] { press(key_esc); }, MenuPosition::set},
        {[] { press(key_left); }, MenuPosition::dir},
        {[] { press(key_right); }, MenuPosition::help},
        {[] { press(key_down), press(key_enter); }, MenuPosition::set},
        {[] { press(key_up), press(key_enter); }, MenuPosition::set},
        {[] { click(8, 60); }, MenuPosition::set},
        {[] { click(7, 60), click(6, 60, true); }, MenuPosition::set},
        {[] { click(6, 50); }, MenuPosition::dir},
        {[] { click(8, 70); }, MenuPosition::help},
        {[] { press(key_enter), press(key_esc), press(key_esc); }, MenuPosition::set},
    };
    for (const Case& c : cases) {
        c.input();
        EXPECT_EQ(menu_answer(set_menu(), MenuPosition::set), c.position);
    }
}

TEST_F(SetMenu, ChangedColoursCloseTheMenu) {
    type("sc");
    // These leave the colour list and the defaults screen; the menu gets no Esc and has to close
    // by itself.
    press(key_esc);
    press(key_esc);
    EXPECT_EQ(set_menu().next, NextStep::rebuild);
}

// The click on the M hot letter opens the margins screen and is over there: the held
// button does not go on to open a dialog in it.
TEST_F(DefaultsScreen, TheMarginsClickOpensOnlyTheMarginsScreen) {
    // These calls take the column first, unlike click(). The button goes down on the hot letter
    // and stays down while the windows are counted.
    input_script_mouse(54, 17, 0);
    input_script_mouse(54, 17, mouse_bit_left);
    input_script_mouse_hold(4);
    then_check([] { EXPECT_EQ(saved_window_count(), 3) << "the defaults and margins screens only"; });
    input_script_mouse(54, 17, 0);
    press(key_esc);
    then_check([] { EXPECT_EQ(saved_window_count(), 1); });
    press(key_esc);
    (void)default_settings_screen();
}
