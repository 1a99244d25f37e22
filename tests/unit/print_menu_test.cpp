// The Print pull-down: its answers, the toggles and their invariant, the mode cells and
// the device name field.
#include "core/settings.h"
#include "print/output.h"
#include "print/print_menu.h"
#include "test_support.h"
#include "ui/menu.h"
#include "ui/screen.h"

#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

class PrintMenu : public ScriptedTest {
  protected:
    int margins_opened = 0;
    // The margins screen the main loop hands to the menu, here only counted.
    std::function<void()> margins = [this] { ++margins_opened; };
    void SetUp() override {
        ScriptedTest::SetUp();
        // No printing system answers here: probes of printer names fail at once.
        setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
        settings.output_device_kind = 1;
        set_cursor(5, 1);
    }
};

// Counts the three codes that exclude one another. The special code is left out because it may be
// on together with one of them.
int codes_on() {
    return (settings.send_pica != 0) + (settings.send_nlq != 0) + (settings.compress_on != 0);
}

TEST_F(PrintMenu, Answers) {
    struct Case {
        const char* keys;
        uint8_t result;
        MenuPosition position;
    } cases[] = {
        {"p", print_menu_print, MenuPosition::print},
        {"P", print_menu_print, MenuPosition::print},
        {"r", print_menu_redirect, MenuPosition::print},
        {"\x1b", print_menu_nothing, MenuPosition::print},
        {"\r", print_menu_print, MenuPosition::print},
        {"\x1b[A\r", print_menu_redirect, MenuPosition::print},
        {"\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\x1b[B\r", print_menu_nothing,
         MenuPosition::print}, // item 8: Abort
        {"\x1b[C", print_menu_nothing, MenuPosition::file},
        {"\x1b[D", print_menu_nothing, MenuPosition::view},
    };
    for (const Case& c : cases) {
        type(c.keys);
        MenuResult result = print_menu(PrintRequest{}, margins);
        EXPECT_EQ(result.item, c.result) << c.keys;
        EXPECT_EQ(menu_answer(result, MenuPosition::print), c.position) << c.keys;
        EXPECT_EQ(saved_window_count(), 0);
    }
}

TEST_F(PrintMenu, AtMostOneOfPicaNlqAndCompress) {
    settings.send_pica = settings.send_nlq = settings.compress_on = 0;
    const char* keys = "anccnaaNCAsss";
    for (const char* k = keys; *k; ++k) {
        char one[2] = {*k, 0};
        type(one);
        then_check([] { EXPECT_LE(codes_on(), 1); });
    }
    type("\x1b");
    (void)print_menu(PrintRequest{}, margins);
    // The last of a, n, c turned pica on, then s thrice: special on.
    EXPECT_EQ(settings.send_pica, 1);
    EXPECT_EQ(settings.send_special, 1);
}

TEST_F(PrintMenu, TogglesShowTheirState) {
    settings.send_nlq = 1;
    settings.header_off = 1;
    type("z"); // ignored; the fields stand after every key
    then_check([] {
        EXPECT_EQ(row_text(5, 25, 4), "picA");
        EXPECT_EQ(attr_at(5, 28), settings.color_highlight) << "the hot letter";
        EXPECT_EQ(attr_at(5, 25), settings.color_normal) << "pica off";
        EXPECT_EQ(attr_at(5, 37), settings.color_highlight) << "NLQ on";
        EXPECT_EQ(row_text(10, 54, 5), " OFF ");
        EXPECT_EQ(row_text(23, 53, 10), "Filter OFF");
        EXPECT_EQ(row_text(4, 25, 4), "Lpt2");
    });
    type("h");
    then_check([] {
        EXPECT_EQ(settings.header_off, 0);
        EXPECT_EQ(row_text(10, 54, 5), " ON  ");
    });
    type("\x1b");
    (void)print_menu(PrintRequest{}, margins);
}

TEST_F(PrintMenu, EnterOnTheModeItemCyclesTheMode) {
    settings.print_mode = 2;
    type("\x1b[B\x1b[B"); // to item 3
    then_check([] {
        EXPECT_EQ(attr_at(12, 38), settings.color_normal) << "the current mode's cell";
        EXPECT_EQ(attr_at(12, 28), settings.color_highlight) << "the other cells under the bar";
    });
    type("\r");
    then_check([] { EXPECT_EQ(settings.print_mode, 3); });
    type("\r\r\r");
    then_check([] { EXPECT_EQ(settings.print_mode, 2) << "four times returns to the start"; });
    type("0\x1b");
    (void)print_menu(PrintRequest{}, margins);
    EXPECT_EQ(settings.print_mode, 0);
}

TEST_F(PrintMenu, LongDeviceNamesShowAsSpec) {
    const std::string long_name(35, 'x');
    std::memcpy(settings.output_device_name.data(), long_name.data(), long_name.size());
    settings.output_device_kind = 2; // the three probing steps come back to it
    type("z");
    then_check([] { EXPECT_EQ(row_text(4, 25, 5), "Spec "); });
    type("\x1b");
    (void)print_menu(PrintRequest{}, margins);
    EXPECT_EQ(settings.output_device_kind, 2);
}

TEST_F(PrintMenu, MouseOnCodesItemsAndEdges) {
    settings.send_pica = settings.send_nlq = settings.compress_on = settings.send_special = 0;
    click(5, 44); // compress
    then_check([] { EXPECT_EQ(settings.compress_on, 1); });
    click(5, 26); // pica turns compress off
    then_check([] {
        EXPECT_EQ(settings.send_pica, 1);
        EXPECT_EQ(settings.compress_on, 0);
    });
    click(5, 33); // between the toggles: nothing
    click(7, 30); // the row below item 0 is item 0: redirect
    EXPECT_EQ(print_menu(PrintRequest{}, margins).item, print_menu_redirect);
    EXPECT_EQ(settings.send_pica, 1);
    EXPECT_EQ(codes_on(), 1);
    click(8, 64); // the right edge: the File menu
    MenuResult to_file = print_menu(PrintRequest{}, margins);
    EXPECT_EQ(to_file.item, print_menu_nothing);
    EXPECT_EQ(to_file.neighbour, MenuPosition::file);
    click(12, 40, true);
    MenuResult cancelled = print_menu(PrintRequest{}, margins);
    EXPECT_EQ(cancelled.item, print_menu_nothing);
    EXPECT_EQ(cancelled.neighbour, MenuPosition::none);
}

// M, F2 and a click on the item open the margins screen handed to the menu, which stays.
TEST_F(PrintMenu, TheMarginsItemOpensTheScreenItIsGiven) {
    type("m");
    then_check([this] { EXPECT_EQ(margins_opened, 1); });
    press(key_f(2));
    then_check([this] {
        EXPECT_EQ(margins_opened, 2);
        EXPECT_EQ(saved_window_count(), 1) << "the menu is still open";
    });
    click(20, 30);
    type("\x1b");
    EXPECT_EQ(print_menu(PrintRequest{}, margins).item, print_menu_nothing);
    EXPECT_EQ(margins_opened, 3);
}

} // namespace
