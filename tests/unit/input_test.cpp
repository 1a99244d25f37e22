/*
 * Drives the mouse, keyboard and delay functions with scripted input and a virtual clock. Mouse
 * reports and keys are queued first, then mouse_read or one of the waits takes them in order and
 * leaves the result in the shared mouse_state. Positions there count 8 units to a cell, while the
 * script gives cells as column, row. Several tests depend on how many reports one call takes, so
 * adding or dropping a mouse_read shifts what the later checks see.
 */
#include "core/settings.h"
#include "platform/clock.h"
#include "platform/mouse_driver.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace {

class Input : public ScriptedTest {};

// Hundredths of a second since midnight, so the difference of two results is right only if
// midnight does not fall between them.
long now_hundredths() {
    DosTime t = clock_time();
    return ((long(t.hour) * 60 + t.minute) * 60 + t.second) * 100 + t.hundredths;
}

} // namespace

TEST_F(Input, MouseReadReportsCellsInDriverUnits) {
    input_script_mouse(13, 5, mouse_bit_left);
    mouse_read();
    // Column 13 times 8 is 104, and row 5 times 8 is 40.
    EXPECT_EQ(mouse_state.x, 104);
    EXPECT_EQ(mouse_state.y, 40);
    EXPECT_EQ(mouse_state.left, 1);
    EXPECT_EQ(mouse_state.right, 0);
    EXPECT_EQ(mouse_state.any, 1);
    input_script_mouse(13, 5, mouse_bit_middle);
    mouse_read();
    EXPECT_EQ(mouse_state.left, 0);
    EXPECT_NE(mouse_state.right, 0) << "the middle button counts as right";
    input_script_mouse(13, 5, 0);
    mouse_read();
    EXPECT_EQ(mouse_state.any, 0);
}

TEST_F(Input, SwappedButtonsExchangeLeftAndRight) {
    settings.mouse_buttons_swapped = 1;
    input_script_mouse(10, 10, mouse_bit_left);
    mouse_read();
    EXPECT_EQ(mouse_state.left, 0);
    EXPECT_NE(mouse_state.right, 0);
    input_script_mouse(10, 10, 0);
    input_script_mouse(10, 10, mouse_bit_right);
    // The first read takes the release and the second the press of the right button, which the
    // swap turns into left.
    mouse_read();
    mouse_read();
    EXPECT_EQ(mouse_state.left, 1);
    // Replaces the held state with the presses made since the last query. The swap applies here
    // too, so both buttons show as pressed although just one is down.
    mouse_presses();
    EXPECT_EQ(mouse_state.left, 1) << "the device's right button was pressed";
    EXPECT_EQ(mouse_state.right, 1) << "and, earlier, its left one";
    input_script_mouse(10, 10, 0);
    mouse_read();
}

TEST_F(Input, PressesCountClicksThatAreOverAlready) {
    click(7, 7);
    // These reads go past both the press and the release, so nothing is held any more; the press
    // survives only in the count that mouse_presses reads.
    for (int i = 0; i < 3; ++i) mouse_read();
    EXPECT_EQ(mouse_state.any, 0);
    mouse_presses();
    EXPECT_EQ(mouse_state.left, 1);
    mouse_presses();
    EXPECT_EQ(mouse_state.any, 0) << "the count starts again after each query";
}

// The terminal's mouse is absolute: an area limits where clicks count, and the position
// reads within it, but the pointer stays where the mouse is.
TEST_F(Input, AnAreaLimitsClicksButDoesNotMoveTheMouse) {
    int row = 0, col = 0;
    EXPECT_FALSE(mouse_pointer_shown(row, col)) << "no pointer before the first report";
    input_script_mouse(2, 20, 0);
    mouse_read();
    // The limits are left, right, top, bottom in driver units: columns 56 to 79 and rows 7 to 9.
    mouse_set_area(448, 632, 56, 72);
    mouse_set_position(0, 0);
    ASSERT_TRUE(mouse_pointer_shown(row, col));
    EXPECT_EQ(row, 20);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(mouse_state.x, 448) << "the position reads within the area";
    // The mouse is at column 2, row 20, that is 16 and 160, and each is brought to the nearest
    // limit, 448 and 72. Had the request for 0, 0 moved it, y would read 56, the upper limit.
    EXPECT_EQ(mouse_state.y, 72);
    input_script_mouse(2, 20, mouse_bit_left);
    mouse_read();
    EXPECT_EQ(mouse_state.any, 0) << "a left click outside the area is ignored";
    input_script_mouse(2, 20, 0);
    mouse_read();
    input_script_mouse(70, 8, mouse_bit_left);
    mouse_read();
    EXPECT_EQ(mouse_state.left, 1) << "inside it counts";
    EXPECT_EQ(mouse_state.x, 560);
    EXPECT_EQ(mouse_state.y, 64);
    input_script_mouse(70, 8, 0);
    mouse_read();
    input_script_mouse(2, 20, mouse_bit_right);
    mouse_read();
    EXPECT_NE(mouse_state.right, 0) << "the right button cancels wherever it is pressed";
    input_script_mouse(2, 20, 0);
    mouse_read();
}

// A terminal larger than the screen reports clicks beyond it: they are nobody's.
TEST_F(Input, ClicksBeyondTheScreenAreIgnored) {
    // The whole 80 by 25 screen: 79 times 8 is 632 and 24 times 8 is 192. Column 80 and row 25
    // below are therefore the first ones outside.
    mouse_set_area(0, 632, 0, 192);
    const MouseReport beyond[] = {{80, 10, 0}, {30, 25, 0}, {120, 40, 0}};
    for (MouseReport r : beyond) {
        for (uint8_t b : {mouse_bit_left, mouse_bit_right}) {
            input_script_mouse(r.col, r.row, b);
            input_script_mouse(r.col, r.row, 0);
            KeyOrClick k{};
            // The key is queued behind the click, so a click that counted would end the wait first
            // and is_key would be false.
            press('x');
            k = wait_key_or_click();
            EXPECT_TRUE(k.is_key) << r.col << "," << r.row;
            int row = 0, col = 0;
            EXPECT_FALSE(mouse_pointer_shown(row, col)) << "no pointer off the screen";
        }
    }
    mouse_presses();
    EXPECT_EQ(mouse_state.any, 0) << "nor are they counted as presses";
}

TEST_F(Input, EveryPressCountsHoweverTheReportsAreSplit) {
    // Press and release in one read.
    input_script_read("\x1B[<0;19;4M\x1B[<0;19;4m");
    mouse_read();
    EXPECT_EQ(mouse_state.left, 1);
    EXPECT_EQ(mouse_state.x, 18 * 8);
    EXPECT_EQ(mouse_state.y, 3 * 8);
    // The release arrived together with the press but is held back for this second read; otherwise
    // the click would be over before a caller could see it.
    mouse_read();
    EXPECT_EQ(mouse_state.any, 0);
    // Two clicks and a move away in one read: each press where it was made.
    input_script_read("\x1B[<0;10;6M\x1B[<0;10;6m\x1B[<2;20;7M\x1B[<2;20;7m\x1B[<35;40;9M");
    mouse_read();
    EXPECT_EQ(mouse_state.left, 1);
    EXPECT_EQ(mouse_state.x, 9 * 8);
    // Goes straight to the second press; the release of the first click does not need a read of
    // its own.
    mouse_read();
    EXPECT_NE(mouse_state.right, 0);
    EXPECT_EQ(mouse_state.x, 19 * 8);
    EXPECT_EQ(mouse_state.y, 6 * 8);
    mouse_read();
    EXPECT_EQ(mouse_state.any, 0);
    EXPECT_EQ(mouse_state.x, 39 * 8) << "then where the mouse went";
    // A wait for a click sees one that came and went in one read.
    input_script_read("\x1B[<0;30;12M\x1B[<0;30;12m");
    KeyOrClick k = wait_key_or_click();
    EXPECT_FALSE(k.is_key);
    EXPECT_EQ(mouse_state.left, 1);
}

// A press and its release are one click, for the screen that received it.
TEST_F(Input, OneClickIsNeverReadTwice) {
    // Each case is an event after which a button still held must no longer be reported, so that
    // one click cannot also act on the next screen.
    struct Case {
        const char* what;
        void (*end_of_screen)();
    } const cases[] = {
        {"the screen takes it with wait_key_or_click", [] { wait_key_or_click(); }},
        {"a window opened",
         [] {
             set_window(5, 5, 8, 30);
             open_window();
         }},
        {"a window closed", [] { close_window(); }},
    };
    // The first window is opened here and the second case adds another, so the last case has one
    // to close.
    set_window(10, 10, 12, 40);
    open_window();
    for (const Case& c : cases) {
        input_script_mouse(20, 11, mouse_bit_left);
        mouse_read();
        ASSERT_EQ(mouse_state.left, 1) << c.what;
        c.end_of_screen();
        input_script_mouse(21, 11, mouse_bit_left); // still held, and moved a little
        mouse_read();
        EXPECT_EQ(mouse_state.any, 0) << c.what << ": the button held belongs to the screen before";
        input_script_mouse(20, 11, 0);
        input_script_mouse(20, 11, mouse_bit_left);
        // One read takes the release and the next the new press; without the release between them,
        // the press would still count as the old one.
        mouse_read();
        mouse_read();
        EXPECT_EQ(mouse_state.left, 1) << c.what << ": the next press is a new click";
        input_script_mouse(20, 11, 0);
        mouse_read();
    }
}

// A release the terminal lost ends with the next motion report or a key, and nothing waits
// for it.
TEST_F(Input, ALostReleaseHoldsNothingUp) {
    type("\x1B[<0;19;4M");
    mouse_read();
    EXPECT_EQ(mouse_state.left, 1);
    // Code 35 is motion with no button held, which stands in for the release that never came.
    type("\x1B[<35;20;4M");
    wait_buttons_released();
    EXPECT_EQ(mouse_state.any, 0);
    type("\x1B[<0;19;4M");
    mouse_read();
    press('x');
    wait_buttons_released();
    EXPECT_EQ(mouse_state.any, 0);
    // The wait ended because of the key but left it in the queue, so the screen still receives it.
    EXPECT_EQ(key_char(read_key()), 'x');
    type("\x1B[<35;20;4M");
    mouse_read();
    // Nothing more comes: the wait does not wait for it, and the press is over.
    type("\x1B[<0;19;4M");
    mouse_read();
    wait_buttons_released();
    mouse_read();
    EXPECT_EQ(mouse_state.any, 0);
}

TEST_F(Input, MouseToCellAndBack) {
    mouse_state.x = 104;
    mouse_state.y = 41;
    mouse_to_cell();
    EXPECT_EQ(text_cursor.col, 13);
    // 41 lies between row 5 (40) and row 6 (48) and goes up to 6, while 104 is exactly column 13.
    EXPECT_EQ(text_cursor.row, 6) << "rounded up";
    // The row comes first here and x is the column, so row 9 gives y 72 and column 30 gives x 240.
    set_cursor(9, 30);
    cell_to_mouse();
    EXPECT_EQ(mouse_state.x, 240);
    EXPECT_EQ(mouse_state.y, 72);
}

TEST_F(Input, ClickHeldAcrossAMenuOpeningIsNotAChoice) {
    input_script_mouse(5, 5, mouse_bit_left);
    mouse_read();
    input_script_mouse_hold(3);
    input_script_mouse(5, 5, 0);
    press('x');
    // Takes the held button up to its release. Without this call the wait below could return at
    // once with the click that opened the menu.
    wait_buttons_released();
    EXPECT_EQ(mouse_state.any, 0);
    KeyOrClick k = wait_key_or_click();
    EXPECT_TRUE(k.is_key);
    EXPECT_EQ(key_char(k.key), 'x');
}

TEST_F(Input, WaitKeyOrClickReturnsNoneOnAClick) {
    click(8, 20);
    // A click is reported by is_key being false; which button it was has to be read from
    // mouse_state.
    KeyOrClick k = wait_key_or_click();
    EXPECT_FALSE(k.is_key);
    EXPECT_EQ(mouse_state.left, 1);
    wait_buttons_released();
}

TEST_F(Input, WithoutAMouseOnlyKeysCount) {
    mouse_state.present = 0;
    press(key_enter);
    KeyOrClick k = wait_key_or_click();
    EXPECT_TRUE(k.is_key);
    EXPECT_EQ(k.key, key_enter);
}

TEST_F(Input, FlushKeysTakesAtMost120) {
    // More than one flush takes: 200 less 120 leaves the 80 counted below, so a caller cannot rely
    // on an empty queue afterwards.
    for (int i = 0; i < 200; ++i) input_script_typeahead(make_key(0x1E, 'a'));
    flush_keys();
    int left = 0;
    while (key_waiting()) {
        read_key();
        ++left;
    }
    EXPECT_EQ(left, 80);
}

TEST_F(Input, ToUpperChangesOnlyLetters) {
    for (int ch = 0; ch < 256; ++ch) {
        // Bytes outside a to z stay as they are, including the accented letters of code page 437
        // above 127.
        uint8_t expected = (ch >= 'a' && ch <= 'z') ? uint8_t(ch - 32) : uint8_t(ch);
        EXPECT_EQ(to_upper(uint8_t(ch)), expected) << ch;
    }
}

TEST_F(Input, DelayCarriesOverTheHour) {
    // Ten hundredths after 10:59:59.95 is 11:00:00.05, so the carry runs through seconds, minutes
    // and hours.
    clock_use_virtual({1992, 1, 5, 0}, {10, 59, 59, 95});
    delay_hundredths(10);
    DosTime t = clock_time();
    EXPECT_EQ(t.hour, 11);
    EXPECT_EQ(t.minute, 0);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 5);
}

TEST_F(Input, DelayPastMidnightEndsAtOnce) {
    clock_use_virtual({1992, 1, 5, 0}, {23, 59, 59, 95});
    delay_hundredths(10);
    // The end would fall on the next day, and the delay returns with the clock unmoved; a delay
    // started just before midnight is cut short.
    EXPECT_EQ(clock_time().hundredths, 95);
}

TEST_F(Input, MousePaceFollowsTheScrollSpeed) {
    // The pause in hundredths is (100 - speed) / 5: speed 80 gives 4, speed 50 gives 10, and full
    // speed does not pause at all.
    struct Case {
        uint8_t speed;
        long paused;
    } cases[] = {{100, 0}, {80, 4}, {0, 20}, {50, 10}};
    for (const Case& c : cases) {
        settings.mouse_scroll_speed = c.speed;
        long before = now_hundredths();
        mouse_pace();
        EXPECT_EQ(now_hundredths() - before, c.paused) << int(c.speed);
    }
}

// The terminal is looked at again once key_look_interval_ms have passed, and at once
// after a key was read or the program waited, however often the program asks between.
TEST_F(Input, KeyWaitingLooksAgainAfterFiveMillisecondsOrARead) {
    // This first check looks and finds nothing, which starts the interval; the key queued next
    // stays unseen until the interval is over.
    EXPECT_FALSE(key_waiting());
    input_script_typeahead(key_esc);
    for (int i = 0; i < 10000; ++i) ASSERT_FALSE(key_waiting()) << "no look within the interval";
    // One millisecond short and then exactly the interval: the look is due when the full time has
    // passed, not one millisecond later.
    virtual_clock_advance_ms(key_look_interval_ms - 1);
    EXPECT_FALSE(key_waiting());
    virtual_clock_advance_ms(1);
    EXPECT_TRUE(key_waiting());
    EXPECT_EQ(read_key(), key_esc);
    EXPECT_FALSE(key_waiting()) << "a read makes the next check look";
    input_script_typeahead(key_enter);
    virtual_clock_advance_ms(60'000);
    EXPECT_TRUE(key_waiting()) << "however long since the last call";
    flush_keys();
    input_script_typeahead(key_esc);
    EXPECT_TRUE(key_waiting()) << "a flush makes the next check look";
    EXPECT_EQ(read_key(), key_esc);
}

// Long work shows the screen at most every screen_refresh_interval_ms, and its key
// checks do it.
TEST_F(Input, TheScreenIsShownAFewTimesASecondFromKeyChecks) {
    // The first call is due at once and starts the interval. The loop then tries each millisecond
    // below the limit, and the step after it reaches the limit exactly.
    EXPECT_TRUE(screen_refresh_if_due());
    for (uint64_t ms = 1; ms < screen_refresh_interval_ms; ++ms) {
        virtual_clock_advance_ms(1);
        ASSERT_FALSE(screen_refresh_if_due()) << ms;
    }
    virtual_clock_advance_ms(1);
    EXPECT_TRUE(screen_refresh_if_due());
    virtual_clock_advance_ms(screen_refresh_interval_ms);
    // No key is waiting, but the check shows the screen and restarts the interval, so the direct
    // call after it has nothing to do.
    EXPECT_FALSE(key_waiting());
    EXPECT_FALSE(screen_refresh_if_due()) << "the key check showed it already";
}
