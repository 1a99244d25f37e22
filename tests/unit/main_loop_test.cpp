/*
 * Drives the main loop with scripted keys and mouse actions over a real temporary directory, and
 * checks the screen, the settings and the tones in between. A test first queues its whole script,
 * with then_check callbacks placed among the input; each callback sees the state left by what was
 * queued before it. quit_and_run then adds the keys that leave the loop and starts it, so the
 * queued checks run inside main_loop and not where they are written. The ring test of the menu
 * results is the exception: it calls the menus directly and looks at what they return.
 */
#include "app/command_wait.h"
#include "app/main_help.h"
#include "app/main_loop.h"
#include "app/quit_menu.h"
#include "browser/drives.h"
#include "browser/file_list.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "fileops/file_menu.h"
#include "help/help.h"
#include "platform/key_decoder.h"
#include "print/print_menu.h"
#include "scripted_input.h"
#include "setup/defaults.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/tone.h"
#include "viewer/viewer.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

// The main loop over a real directory of seven files; every script ends with Q, Y.
class MainLoop : public ScriptedTest {
  protected:
    TempDir dir;
    // The directory is filled before it becomes the current one, and the start drive is taken
    // after dos_init. If the change of directory fails, the ASSERT ends SetUp and the test body is
    // not run, so no script runs over some other directory.
    void SetUp() override {
        ScriptedTest::SetUp();
        std::filesystem::create_directory(dir.file("sub"));
        for (int i = 1; i <= 7; ++i) dir.write("file" + std::to_string(i) + ".txt", "text\n");
        dos_init();
        start_state.start_drive = dos_current_drive();
        ASSERT_EQ(dos_change_directory(dir.path), DosError::ok);
        settings.sort_key_length = 12;
    }
    // Steps out of the temporary directory first: dir is destroyed with the fixture, after
    // TearDown, and a directory still in use as the current one cannot be removed on every system.
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    // Has to come last in a test, since input queued after it would be too late for the loop. It
    // is called from the test body, so locals that the checks hold by reference are still alive
    // while they run.
    void quit_and_run() {
        type("qy");
        main_loop();
    }
};

// Rows of the list: 5 ROOT, 6 .., 7 sub, 8 to 14 the files.
constexpr int first_file_row = 8;

} // namespace

// The 5 is tried while the mode is 2, so a digit that is ignored can be told from one that falls
// back to 0. The last value is read after the loop has ended.
TEST_F(MainLoop, PrintModeKeysChangeTheStatusLineAtOnce) {
    type("2");
    then_check([] { EXPECT_EQ(char_at(24, 12), '2'); });
    type("5");
    then_check([] { EXPECT_EQ(settings.print_mode, 2) << "other digits do nothing"; });
    type("0");
    quit_and_run();
    EXPECT_EQ(settings.print_mode, 0);
}

// Down moves from the first answer to No and Enter takes it. The title gone from row 5 shows the
// menu closed, and the loop must still be running to take the second q and y.
TEST_F(MainLoop, QAsksBeforeQuittingAndNoKeepsRunning) {
    type("q");
    then_check([] { EXPECT_EQ(row_text(5, 57, 14), "  Quit Tavrel?"); });
    press(key_down);
    press(key_enter);
    then_check([] { EXPECT_EQ(row_text(5, 57, 14).find("Quit"), std::string::npos); });
    quit_and_run();
}

// Either tag marker counts as tagged, because the files were written during this run. Row 7 holds
// sub, which must keep its directory marker: that is the "exactly" of the name.
TEST_F(MainLoop, TabTogglesExactlyTheFilesOfThePage) {
    press(key_tab);
    then_check([] {
        for (int row = first_file_row; row < first_file_row + 7; ++row)
            EXPECT_TRUE(char_at(row, 13) == marker_tagged ||
                        char_at(row, 13) == marker_tagged_today)
                << row;
        EXPECT_EQ(char_at(7, 13), marker_directory);
    });
    quit_and_run();
}

TEST_F(MainLoop, CtrlNShowsItsNoticeAndTheStatusMark) {
    press(ctrl_key('n'));
    then_check([] {
        EXPECT_EQ(settings.line_numbers, 1);
        EXPECT_EQ(attr_at(24, 76), settings.color_cursor);
        EXPECT_GE(tones_sounded.confirm, 1u);
    });
    quit_and_run();
}

// Blinking is bit 0x80 of the cursor colour. The mark at column 70 is drawn in color_cursor while
// the bit is set and in color_highlight once the second Alt-F has cleared it.
TEST_F(MainLoop, CtrlBSwapsTheButtonsAndAltFTheBlink) {
    press(ctrl_key('b'));
    press(alt_key('f'));
    then_check([] {
        EXPECT_EQ(settings.mouse_buttons_swapped, 1);
        EXPECT_TRUE(settings.color_cursor & 0x80);
        EXPECT_EQ(char_at(24, 70), 0x0F);
        EXPECT_EQ(attr_at(24, 70), settings.color_cursor);
    });
    press(alt_key('f'));
    then_check([] { EXPECT_EQ(attr_at(24, 70), settings.color_highlight); });
    press(ctrl_key('b'));
    quit_and_run();
}

TEST_F(MainLoop, StatusLineClicks) {
    click(24, 6);
    then_check([] { EXPECT_EQ(settings.print_mode, 1); });
    click(24, 16);
    then_check([] { EXPECT_EQ(settings.header_off, 0); });
    click(24, 72);
    then_check([] { EXPECT_EQ(settings.sound_off, 1); });
    click(24, 72);
    click(24, 74);
    then_check([] { EXPECT_EQ(settings.auto_tag_advance, 1); });
    click(24, 74);
    quit_and_run();
}

// Every column of the status line gives the item drawn there, from Inspect at column 0 to
// the filter at 78; the separators, the cells between the indicators and column 79 give
// nothing.
TEST_F(MainLoop, EveryColumnOfTheStatusLineGivesItsItem) {
    enum class Item {
        none,
        inspect,
        print_mode,
        header,
        all_tags,
        box,
        blink,
        sound,
        tag_advance,
        line_numbers,
        filter
    };
    // Each field with the setting it switches; Inspect opens a box, the tag field tags.
    struct Field {
        // Both ends are included, so an indicator of one cell has the same first and last column.
        int first, last;
        Item item;
        uint8_t SettingsRecord::*setting;
    };
    using S = SettingsRecord;
    // Columns 3, 13, 27, 41, 69, 71, 73, 75, 77 and 79 are in no field, and item_at gives none for
    // them. A null setting means the click is recognised by its effect on the screen instead.
    // Blink is watched through color_cursor, whose 0x80 bit it flips.
    const Field fields[] = {
        {0, 2, Item::inspect, nullptr},
        {4, 12, Item::print_mode, &S::print_mode},
        {14, 26, Item::header, &S::header_off},
        {28, 40, Item::all_tags, nullptr},
        {42, 68, Item::box, &S::box_translate},
        {70, 70, Item::blink, &S::color_cursor},
        {72, 72, Item::sound, &S::sound_off},
        {74, 74, Item::tag_advance, &S::auto_tag_advance},
        {76, 76, Item::line_numbers, &S::line_numbers},
        {78, 78, Item::filter, &S::filter_controls},
    };
    auto item_at = [&fields](int col) {
        for (const Field& f : fields)
            if (col >= f.first && col <= f.last) return f.item;
        return Item::none;
    };
    auto tagged_files = [] {
        int tagged = 0;
        for (int row = first_file_row; row < first_file_row + 7; ++row)
            tagged += char_at(row, 13) == marker_tagged || char_at(row, 13) == marker_tagged_today;
        return tagged;
    };
    // The selection starts on row 5, so three steps pass .. and sub and stop at row 8, the first
    // file.
    for (int i = 0; i < 3; ++i) press(key_down); // a file to inspect
    SettingsRecord before{};
    int tagged_before = 0;
    // Tells from its effects which item the last click reached. An open window is looked for
    // first, since a box may cover the rows from which the tags are counted.
    auto item_seen = [&] {
        if (saved_window_count() > 0) return Item::inspect;
        if (tagged_files() != tagged_before) return Item::all_tags;
        for (const Field& f : fields)
            if (f.setting && settings.*f.setting != before.*f.setting) return f.item;
        return Item::none;
    };
    for (int col = 0; col < 80; ++col) {
        // The snapshot is taken inside the script, just before the click. Taken while queuing, it
        // would hold the settings from before the loop started. Comparing with it also means that
        // no click has to be undone.
        then_check([&] {
            before = settings;
            tagged_before = tagged_files();
        });
        click(24, col);
        Item expected = item_at(col);
        // col and expected are copied because the for loop has long finished when this check runs.
        then_check([&, col, expected] { EXPECT_EQ(item_seen(), expected) << "column " << col; });
        if (expected == Item::inspect) type("z"); // closes the box; the main screen ignores it
    }
    quit_and_run();
}

// The Page Dn marker pages on from its first column to its last, and not beside it.
TEST_F(MainLoop, TheClickedPageDownMarkerShowsTheNextPage) {
    // Enough files for the list to turn two pages, as the two columns on the marker each turn one.
    for (int i = 8; i <= 300; ++i) dir.write("file" + std::to_string(i) + ".txt", "text\n");
    // Shared by the copies of the lambdas kept in the script, so each check compares with the top
    // entry that the one before it stored.
    auto top_entry = std::make_shared<std::string>();
    auto page_turned = [top_entry](bool turned, int col) {
        std::string now = row_text(5, 1, 12);
        EXPECT_EQ(now != *top_entry, turned) << "column " << col;
        *top_entry = now;
    };
    then_check([top_entry] { *top_entry = row_text(5, 1, 12); });
    // The columns just outside the marker, 0 and 12, come first and must leave the top entry
    // alone; then its two end columns, 1 and 11, must each change it.
    for (auto [col, turns] : {std::pair{0, false}, {12, false}, {1, true}, {11, true}}) {
        click(4, col);
        then_check([page_turned, col, turns] { page_turned(turns, col); });
    }
    quit_and_run();
}

// The first click only moves the selection: row 7 takes the cursor colour and row 5, selected at
// the start, goes back to the highlight colour.
TEST_F(MainLoop, AClickSelectsAndASecondClickOpensTheEntrysMenu) {
    click(7, 5);
    then_check([] {
        EXPECT_EQ(attr_at(7, 1), settings.color_cursor);
        EXPECT_EQ(attr_at(5, 1), settings.color_highlight);
    });
    click(7, 9); // the same cell, anywhere in it
    then_check([] { EXPECT_EQ(row_text(6, 48, 14), "[D] change Dir"); });
    press(key_esc);
    quit_and_run();
}

TEST_F(MainLoop, EnterOnADirectoryAndASecondEnterChangesIntoIt) {
    press(key_down);
    press(key_down);
    press(key_enter);
    then_check([] {
        EXPECT_EQ(attr_at(6, 50), settings.color_highlight) << "[D] change Dir is selected";
    });
    press(key_enter);
    then_check([] { EXPECT_TRUE(dos_current_path_display().ends_with("\\sub")); });
    quit_and_run();
}

// Each Esc closes the menu still open, so that the next letter goes to the main screen and not to
// that menu.
TEST_F(MainLoop, MenuBarIsARingWalkedWithTheArrows) {
    type("d");
    press(key_left);
    then_check([] { EXPECT_EQ(row_text(5, 33, 21), "Enter letter of Drive"); });
    press(key_right);
    then_check([] { EXPECT_EQ(row_text(6, 48, 14), "[D] change Dir"); });
    press(key_esc);
    type("q");
    press(key_right); // Quit to View
    then_check([] { EXPECT_EQ(row_text(5, 57, 14).find("Quit"), std::string::npos); });
    press(key_esc); // leaves the View menu
    quit_and_run();
}

// Each menu left by an arrow names its neighbour in its result, and the commands those
// results open walk the whole ring of the menu bar, either way round.
TEST_F(MainLoop, MenuResultsWalkTheRing) {
    // Points CUPS at a socket that does not exist, so the print menu does not depend on the
    // printers of the machine running the test.
    setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
    const std::map<uint8_t, std::function<MenuResult()>> menus = {
        {'V', view_menu},
        {'P', [] { return print_menu(PrintRequest{}, [] {}); }},
        {'F', file_menu},
        {'X', drive_menu},
        {'D', [] { return dir_menu(FileRef{}); }},
        {'S', [] { return set_menu(); }},
        {'H', [] { return help_menu([] { return NextStep::stay; }); }},
        {command_quit, quit_menu},
    };
    struct Case {
        Key arrow;
        std::string ring;
    } cases[] = {
        {key_right, "PFXDSH\x1bV"},
        {key_left, "\x1bHSDXFPV"},
    };
    // Eight steps from V come back to V: the right arrow gives P, F, X, D, S, H, the quit command
    // 0x1B and V again. The string is also the progress shown when a step fails.
    for (const Case& c : cases) {
        uint8_t command = 'V';
        std::string walked;
        for (std::size_t step = 0; step < c.ring.size(); ++step) {
            press(c.arrow);
            MenuResult result = menus.at(command)();
            // The quit menu left by an arrow reports the same item as for Esc, so that leaving it
            // sideways cannot be taken for a yes; the other menus report 0.
            EXPECT_EQ(result.item, command == command_quit ? quit_answer_esc : 0) << walked;
            EXPECT_EQ(result.next, NextStep::stay) << walked;
            command = menu_command_of(result.neighbour, command);
            walked += char(command);
        }
        EXPECT_EQ(walked, c.ring);
    }
    press(key_esc);
    EXPECT_EQ(menu_command_of(view_menu().neighbour, 'V'), command_none) << "Esc opens nothing";
}

TEST_F(MainLoop, RightButtonTagsAndWithAutoAdvanceMovesOn) {
    settings.auto_tag_advance = 1;
    settings.mouse_scroll_speed = 80;
    // These calls take the column before the row, unlike click and char_at. The pointer stays on
    // row 8 for the whole hold, so the second and third tags come from the selection moving on,
    // not from the mouse.
    input_script_mouse(3, first_file_row, 0);
    input_script_mouse(3, first_file_row, mouse_bit_right);
    input_script_mouse_hold_ms(hold_repeat_delay_ms + 80); // at the press, 400 and 440 ms
    input_script_mouse(3, first_file_row + 1, 0);
    then_check([] {
        int tagged = 0;
        for (int row = first_file_row; row < first_file_row + 7; ++row)
            tagged += char_at(row, 13) == marker_tagged || char_at(row, 13) == marker_tagged_today;
        EXPECT_EQ(tagged, 3) << "holding the button tags one file after the other";
    });
    quit_and_run();
}

// Three presses go once round: mode 1 after the first, and 0 again after the third.
TEST_F(MainLoop, CtrlXCyclesTheSortModeAndRebuilds) {
    press(ctrl_key('x'));
    then_check([] { EXPECT_EQ(settings.sort_mode, 1); });
    press(ctrl_key('x'));
    press(ctrl_key('x'));
    then_check([] { EXPECT_EQ(settings.sort_mode, 0); });
    quit_and_run();
}

// A dialog that ends on a press leaves the button down; the main screen must not take that
// press again where the mouse is (tagging the file there, opening the menu there).
TEST_F(MainLoop, TheClickThatEndsADialogIsNotReadAgain) {
    struct Case {
        const char* what;
        std::function<void()> open;
        int row, col;
        bool right;
    } const cases[] = {
        {"a make-directory entry cancelled", [] { press(key_f(5)); }, first_file_row, 3, true},
        {"the scroll-speed entry cancelled", [] { press(ctrl_key('s')); }, first_file_row + 1, 3,
         true},
        {"the inspect box closed on View",
         [] {
             for (int i = 0; i < 3; ++i) press(key_down);
             press(key_f(8));
         },
         3, 18, false},
    };
    // The cases share one run of the loop, so each has to leave the main screen clear for the
    // next.
    for (const Case& c : cases) {
        c.open();
        input_script_mouse(c.col, c.row, 0);
        input_script_mouse(c.col, c.row, c.right ? mouse_bit_right : mouse_bit_left);
        // Keeps the button down beyond the end of the dialog, so the main screen finds it still
        // pressed.
        input_script_mouse_hold(4);
        input_script_mouse(c.col, c.row, 0);
        then_check([&c] {
            EXPECT_EQ(saved_window_count(), 0) << c.what << ": nothing opened";
            for (int row = first_file_row; row < first_file_row + 7; ++row)
                EXPECT_NE(char_at(row, 13), marker_tagged) << c.what << ": row " << row;
        });
    }
    quit_and_run();
}

// The margins click on the menu bar opens the margins window, and only that.
TEST_F(MainLoop, TheMarginsClickOpensOnlyTheMarginsWindow) {
    input_script_mouse(5, 3, 0);
    input_script_mouse(5, 3, mouse_bit_left);
    input_script_mouse_hold(4);
    // The margins window alone accounts for two saved windows; a third would be a dialog opened by
    // the button still held.
    then_check(
        [] { EXPECT_EQ(saved_window_count(), 2) << "the margins window, no dialog over it"; });
    input_script_mouse(5, 3, 0);
    press(key_esc);
    then_check([] { EXPECT_EQ(saved_window_count(), 0); });
    quit_and_run();
}

// The copies figure clears the start of row 0; the title comes back with its frame cells.
TEST_F(MainLoop, TheTitleComesBackWithItsFrameAfterTheCopiesFigure) {
    // With auto advance off, the space tags the file and stays on it. Down and up then select the
    // tagged file afresh, which shows the figure, and the last down goes to an untagged file,
    // which brings the title back.
    settings.auto_tag_advance = 0;
    for (int i = 0; i < 3; ++i) press(key_down);
    type(" ");
    press(key_down);
    press(key_up);
    then_check([] { EXPECT_EQ(row_text(0, 1, 7), "Copies:"); });
    press(key_down);
    then_check([] {
        EXPECT_EQ(row_text(0, 1, 14), " TAVREL V6.4v ");
        EXPECT_EQ(char_at(0, 0), 0xC9);
        EXPECT_EQ(char_at(0, 15), 0xCD);
        EXPECT_EQ(char_at(0, 16), 0xCD);
        EXPECT_EQ(attr_at(0, 16), settings.color_normal);
    });
    quit_and_run();
}
