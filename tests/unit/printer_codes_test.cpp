/*
 * Drives the printer code screen and the printer model list with scripted input, then compares the
 * settings, the screen cells and the error tones. A test queues its keys, clicks and then_check
 * callbacks in the order they are to be met, and calls the screen function last; the queue has to
 * contain something that closes the screen. Codes pass through code_of and bytes_of, which convert
 * between plain byte lists and the terminated arrays in the settings. Both fixtures work on the
 * same global settings, so what one install or edit leaves behind is the starting point of the
 * next within a test.
 */
#include "core/settings.h"
#include "platform/key_decoder.h"
#include "platform/video.h"
#include "setup/printer_codes.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstring>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

class PrinterCodes : public ScriptedTest {};

// Filling the array with the terminator first means that a list shorter than the array is
// terminated wherever it ends: {27, 64} becomes 27, 64 and then terminators. The loop has no bound
// check, so the list must fit a PrinterCode.
PrinterCode code_of(std::initializer_list<uint8_t> bytes) {
    PrinterCode c;
    c.fill(printer_code_end);
    std::size_t i = 0;
    for (uint8_t b : bytes) c[i++] = b;
    return c;
}

// The bytes of a code up to its terminator.
std::vector<int> bytes_of(const PrinterCode& c) {
    std::vector<int> v;
    for (uint8_t b : c) {
        // Whatever lies behind the terminator is left out of a comparison, and a code that starts
        // with the terminator gives an empty vector.
        if (b == printer_code_end) break;
        v.push_back(b);
    }
    return v;
}

// Opens the code screen, types `keys`, then leaves it with Esc.
void run_code_screen(std::string_view keys) {
    // The input is queued before the screen opens, because printer_code_screen returns only once
    // something leaves it. Keys a test typed earlier come first, so an empty `keys` just adds the
    // closing Esc.
    type(keys);
    press(key_esc);
    printer_code_screen();
}

} // namespace

TEST_F(PrinterCodes, ScreenShowsTheSevenLinesAndTheCodes) {
    settings.printer_codes[slot_nlq] = code_of({27, 120, 1});
    then_check([] {
        EXPECT_EQ(row_text(8, 3, 50), "PRESS HIGHLIGHTED LETTER OF PRINTER CODE TO ADJUST");
        EXPECT_EQ(row_text(10, 3, 17), "Initialize code  ");
        // Label and filler together always end at column 38, so that " SET AS:" lines up at 39:
        // here 20 + 19 = 39, and on the next row 27 + 12 = 39.
        EXPECT_EQ(row_text(10, 20, 19), std::string(19, '\xF9'));
        EXPECT_EQ(row_text(11, 3, 24), "FormFeed  ( usually 12) ");
        EXPECT_EQ(row_text(11, 27, 12), std::string(12, '\xFA'));
        EXPECT_EQ(row_text(16, 3, 9), "End code ");
        for (int row = 10; row <= 16; ++row) {
            EXPECT_EQ(row_text(row, 39, 8), " SET AS:") << row;
            EXPECT_EQ(attr_at(row, 3), settings.color_highlight) << "hot letter of row " << row;
            EXPECT_EQ(attr_at(row, 4), settings.color_normal);
        }
        EXPECT_EQ(row_text(11, 49, 8), " 12     ") << "the default form feed";
        // Each byte takes four columns, the number right-aligned in three and then a blank.
        EXPECT_EQ(row_text(15, 49, 12), " 27 120   1 ");
        EXPECT_EQ(row_text(10, 49, 30), std::string(30, ' '));
        EXPECT_EQ(attr_at(6, 0), settings.color_mark) << "the frame";
    });
    run_code_screen("");
}

TEST_F(PrinterCodes, EnteringTwoBytesThenAnEmptyLineStoresThemWithTheTerminator) {
    // The check below runs with two numbers stored and the third awaited, hence "# 3". The "\r"
    // given to run_code_screen is the blank line that ends the entry, and the Esc it appends
    // leaves the code screen.
    type("i27\r64\r");
    then_check([] {
        EXPECT_EQ(row_text(13, 5, 36), "Enter code # 3     in decimal for:  ");
        EXPECT_EQ(row_text(13, 41, 28), "Initializing code:          ");
        EXPECT_EQ(row_text(15, 5, 8), " 27   64") << "the entered bytes, five columns apart";
        EXPECT_EQ(row_text(16, 5, 34), "[Enter] on blank string when done.");
        EXPECT_EQ(row_text(17, 5, 45), "Enter 255 as 1st code to Deselect code to prn");
    });
    run_code_screen("\r");
    EXPECT_EQ(bytes_of(settings.printer_codes[slot_init]), (std::vector<int>{27, 64}));
    EXPECT_EQ(settings.printer_codes[slot_init][2], printer_code_end);
}

TEST_F(PrinterCodes, TheScreenShowsTheNewCodeFromColumn49) {
    // The first of the two final Enters completes 64, the second is the blank line that closes the
    // editor, so the check sees the code screen again.
    type("E27\r64\r\r");
    then_check([] { EXPECT_EQ(row_text(16, 49, 10), " 27  64   "); });
    run_code_screen("");
}

TEST_F(PrinterCodes, EditingRules) {
    // Each case puts `before` in the pica slot and types `keys`, whose P picks that line. Where
    // `before` is longer than the new code, old bytes showing through would be noticed: {9, 9, 9}
    // with 27 and a rejected 256 must leave {27}, not {27, 9, 9}.
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> before;
        std::string keys;
        std::vector<int> after;
        unsigned error_tones;
    } cases[] = {
        {"255 first empties the code", {27, 64}, "P255\r\r", {}, 0},
        {"an empty first entry keeps the code", {27, 64}, "P\r", {27, 64}, 0},
        {"a bad first entry keeps the code", {27, 64}, "P1x\r", {27, 64}, 1},
        {"a number above 255 ends the code", {9, 9, 9}, "P27\r256\r", {27}, 1},
        {"letters end the code", {9, 9, 9}, "P27\rab\r", {27}, 1},
        {"Esc gives the old code back", {1, 2, 3, 4, 5}, "P9\r8\r\x1b", {1, 2, 3, 4, 5}, 0},
        {"Esc at the first entry keeps the code", {1, 2}, "P\x1b", {1, 2}, 0},
        {"0 is a code byte", {}, "P0\r27\r\r", {0, 27}, 0},
    };
    for (const Case& c : cases) {
        settings.printer_codes[slot_pica] = code_of(c.before);
        // The tone counts are cleared for each case, or the error tone of one case would be added
        // to the count of the next.
        tones_sounded = {};
        // In the cases that end with Esc, that Esc closes the entry and the one appended here
        // closes the code screen.
        run_code_screen(c.keys);
        EXPECT_EQ(bytes_of(settings.printer_codes[slot_pica]), c.after) << c.name;
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.name;
    }
}

TEST_F(PrinterCodes, AnEmptiedCodeShowsNothing) {
    // The slot starts with two bytes, so the blank row proves that they were taken off and not
    // that nothing was ever there.
    settings.printer_codes[slot_special] = code_of({27, 64});
    type("S255\r\r");
    then_check([] { EXPECT_EQ(row_text(12, 49, 30), std::string(30, ' ')); });
    run_code_screen("");
    EXPECT_EQ(settings.printer_codes[slot_special][0], printer_code_end);
}

TEST_F(PrinterCodes, TenNumbersCloseTheEditorByThemselves) {
    // No blank line follows the tenth number, yet the check must already find the editor closed.
    type("c1\r2\r3\r4\r5\r6\r7\r8\r9\r10\r");
    then_check([] {
        EXPECT_EQ(saved_window_count(), 1) << "only the code screen is open";
        // Thirty columns hold seven numbers of four columns each, 28 in all, and the last two stay
        // blank. The remaining three bytes are stored all the same, as the comparison after the
        // screen shows.
        EXPECT_EQ(row_text(14, 49, 30), "  1   2   3   4   5   6   7   ")
            << "seven numbers fit on the screen";
    });
    run_code_screen("");
    const PrinterCode& c = settings.printer_codes[slot_compress];
    EXPECT_EQ(bytes_of(c), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(c[10], printer_code_end);
}

TEST_F(PrinterCodes, TheEditorShowsAllTenBytesOfTheCurrentCode) {
    settings.printer_codes[slot_end] = code_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    type("E");
    then_check([] {
        // The editor opens under row 16: rows 17 to 23.
        EXPECT_EQ(row_text(18, 5, 40), "  1   2   3   4   5   6   7   8   9  10 ");
        EXPECT_EQ(row_text(19, 17, 2), " 1");
    });
    run_code_screen("\r");
}

TEST_F(PrinterCodes, ACodeWithoutTerminatorGetsOneWhenEdited) {
    PrinterCode& c = settings.printer_codes[slot_nlq];
    // This overwrites the terminator at index 10 as well. The Esc after the first number must
    // bring back the old bytes, so c[0] is 7 and not 1, while the terminator at index 10 stays in
    // place.
    c.fill(7);
    run_code_screen("N1\r\x1b");
    EXPECT_EQ(c[10], printer_code_end);
    EXPECT_EQ(c[0], 7);
}

TEST_F(PrinterCodes, OtherKeysAndTheLeftButtonDoNothingAndTheRightButtonLeaves) {
    VideoMemory before = video.cells;
    PrinterCodeSet codes = settings.printer_codes;
    type("xq");
    click(12, 40);
    // The third argument makes this a right click. No Esc is queued, so this click has to be what
    // ends the screen.
    click(12, 40, true);
    printer_code_screen();
    EXPECT_EQ(settings.printer_codes, codes);
    EXPECT_EQ(video.cells, before);
}

namespace {

class PrinterModels : public ScriptedTest {};

// What one model must leave in the five slots it sets. The special and form feed slots are missing
// because an install does not touch them.
struct ModelCodes {
    char key;
    std::vector<int> init, pica, nlq, compress, end;
};

void install(char key) {
    type(std::string(1, key));
    install_printer_model();
}

} // namespace

TEST_F(PrinterModels, EveryModelInstallsItsCodes) {
    // An empty list means that the slot has to be emptied, not that it is left as it was. The keys
    // are in mixed case, 'a' and 'j' among capitals, to show that either case picks a model.
    const ModelCodes table[] = {
        {'1', {}, {}, {}, {}, {}},
        {'2', {27, 64, 27, 7}, {18, 27, 73, 0}, {27, 73, 2}, {27, 15}, {27, 64}},
        {'3', {27, 64, 27, 116, 1}, {27, 18, 27, 80}, {27, 120, 1}, {27, 15}, {27, 64}},
        {'4', {27, 64, 27, 116, 1}, {18}, {27, 71}, {15}, {27, 64}},
        {'5', {27, 64, 27, 116, 1}, {27, 80}, {27, 120, 1}, {27, 15}, {27, 64}},
        {'6', {27, 64, 27, 116, 1}, {27, 80}, {27, 120, 1}, {27, 15}, {27, 64}},
        {'7', {27, 55}, {18, 27, 72}, {27, 71}, {15}, {}},
        {'8', {27, 55}, {18, 27, 73, 0}, {27, 73, 2}, {15}, {}},
        {'9', {28, 64, 27, 54}, {18, 27, 80}, {27, 120, 1}, {15}, {}},
        {'a', {28, 64}, {18, 27, 80}, {27, 120, 1}, {15}, {}},
        {'B', {24}, {30, 27, 48}, {27, 49}, {29}, {}},
        {'C', {27, 64, 27, 55}, {27, 80}, {27, 110}, {27, 15}, {27, 64}},
        {'D', {27, 109, 2}, {18, 27, 120, 0}, {27, 120, 1}, {27, 15}, {}},
        {'E', {27, 64, 26, 50}, {18, 27, 120, 0}, {27, 120, 1}, {15}, {27, 64}},
        {'F', {}, {27, 19}, {27, 18}, {27, 20}, {}},
        {'G', {}, {27, 18}, {27, 73, 2}, {27, 15}, {}},
        {'H', {}, {27, 93}, {27, 42, 50}, {27, 42, 48, 27, 91}, {}},
        {'I', {27, 64, 27, 55}, {27, 120, 0, 18}, {27, 120, 1}, {15}, {27, 64}},
        {'j',
         {27, 69, 27, 40, 49, 48, 85},
         {27, 40, 115, 49, 48, 72},
         {27, 40, 115, 51, 66},
         {27, 38, 107, 50, 83},
         {}},
    };
    for (const ModelCodes& m : table) {
        // Start from another model's codes, so that every slot must be written.
        install(m.key == '2' ? '3' : '2');
        // These marks are set between the two installs, so they survive only if the install under
        // test leaves both slots alone.
        settings.printer_codes[slot_special] = code_of({1, 2});
        settings.printer_codes[slot_formfeed] = code_of({3});
        install(m.key);
        const PrinterCodeSet& c = settings.printer_codes;
        EXPECT_EQ(bytes_of(c[slot_init]), m.init) << m.key;
        EXPECT_EQ(bytes_of(c[slot_pica]), m.pica) << m.key;
        EXPECT_EQ(bytes_of(c[slot_nlq]), m.nlq) << m.key;
        EXPECT_EQ(bytes_of(c[slot_compress]), m.compress) << m.key;
        EXPECT_EQ(bytes_of(c[slot_end]), m.end) << m.key;
        EXPECT_EQ(bytes_of(c[slot_special]), (std::vector<int>{1, 2})) << m.key;
        EXPECT_EQ(bytes_of(c[slot_formfeed]), (std::vector<int>{3})) << m.key;
        for (const PrinterCode& slot : c) EXPECT_EQ(slot[10], printer_code_end) << m.key;
    }
}

TEST_F(PrinterModels, ModelSevenAfterModelTwoEmptiesTheEndCode) {
    install('2');
    EXPECT_EQ(bytes_of(settings.printer_codes[slot_end]), (std::vector<int>{27, 64}));
    install('7');
    EXPECT_EQ(settings.printer_codes[slot_end][0], printer_code_end);
    EXPECT_EQ(bytes_of(settings.printer_codes[slot_formfeed]), (std::vector<int>{12}));
}

TEST_F(PrinterModels, OnlyTheLaserChangesThePageLayout) {
    for (char key : std::string("123456789ABCDEFGHI")) {
        install(key);
        EXPECT_EQ(uint16_t(settings.page_length), 66) << key;
        EXPECT_EQ(uint16_t(settings.skip_lines), 8) << key;
        // The body is the page length less the skipped lines: 66 - 8 = 58 here, and 59 - 0 = 59
        // for the laser.
        EXPECT_EQ(uint16_t(settings.body_lines), 58) << key;
    }
    install('J');
    EXPECT_EQ(uint16_t(settings.page_length), 59);
    EXPECT_EQ(uint16_t(settings.skip_lines), 0);
    EXPECT_EQ(uint16_t(settings.body_lines), 59);
}

TEST_F(PrinterModels, TheListAndEscape) {
    VideoMemory before = video.cells;
    SettingsRecord old = settings;
    then_check([] {
        EXPECT_EQ(row_text(2, 2, 52), "Choose number of printer to install.  [Esc] to Exit.");
        EXPECT_EQ(row_text(4, 2, 39),
                  " 1. Generic " + std::string(11, '\xAF') + " Default setting");
        EXPECT_EQ(row_text(9, 2, 74),
                  " 6. Epson 4000/4500 ActionPrinter  LQ- 500,510,800,850,1000,1010,1050,1500");
        EXPECT_EQ(row_text(10, 2, 17), "    LQ- 2500,2550");
        EXPECT_EQ(row_text(11, 2, 23), " 7. IBM Graphic printer");
        EXPECT_EQ(row_text(19, 2, 33), " F. Tandy DMP 130A     Tandy mode");
        EXPECT_EQ(row_text(23, 2, 10), " J. Laser ");
        EXPECT_EQ(char_at(0, 0), 0xC9);
        EXPECT_EQ(char_at(24, 79), 0xBC);
    });
    // The list runs from 1 to 9 and from A to J, so k, z, 0 and F1 pick nothing, and the Esc is
    // what closes it.
    type("kz0");
    press(key_f(1));
    press(key_esc);
    install_printer_model();
    // Comparing the whole record also catches a change in a field that no other test looks at.
    EXPECT_EQ(std::memcmp(&settings, &old, sizeof settings), 0) << "nothing changed";
    EXPECT_EQ(video.cells, before);
}

// The right button that cancels a code entry is that entry's click: the code screen stays.
TEST_F(PrinterCodes, TheRightClickThatCancelsAnEntryLeavesTheCodeScreenOpen) {
    PrinterCodeSet codes = settings.printer_codes;
    type("N");
    // input_script_mouse takes the column before the row, the other way round from click.
    input_script_mouse(40, 12, 0);
    input_script_mouse(40, 12, mouse_bit_right);
    // The button stays down beyond the moment the entry closes, so the code screen meets it still
    // pressed and must not take it as a click of its own.
    input_script_mouse_hold(4);
    input_script_mouse(40, 12, 0);
    then_check([] { EXPECT_EQ(saved_window_count(), 1) << "the code screen is still open"; });
    press(key_esc);
    printer_code_screen();
    EXPECT_EQ(settings.printer_codes, codes);
    EXPECT_EQ(saved_window_count(), 0);
}
