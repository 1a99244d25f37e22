#include "core/settings.h"
#include "test_support.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/screen.h"
#include "ui/tone.h"

namespace {

class LineEditor : public ScriptedTest {};

// The keys are queued before edit_line, which reads until Enter or a cancel. The cursor is set
// each time because the entry is drawn where it stands, and the tests look for it at row 10,
// column 5.
std::string edit(LineField& field, std::string_view keys) {
    type(keys);
    set_cursor(10, 5);
    edit_line(field);
    return line_field_text(field);
}

} // namespace

TEST_F(LineEditor, StopsAtTheMaximumAndBackspaceRemovesTheLast) {
    LineField f = make_line_field(3);
    EXPECT_EQ(edit(f, "1234\r"), "123");
    EXPECT_EQ(f.bytes[1], 3);
    // Three characters fill bytes 2 to 4, so the 0Dh lands at 5 and a zero follows it.
    EXPECT_EQ(f.bytes[5], 0x0D);
    EXPECT_EQ(f.bytes[6], 0x00);
    EXPECT_EQ(row_text(10, 5, 4), "123 ");
    // The 4 was refused at the maximum of 3, so Backspace removes the 3. The field is used again
    // and starts empty, without the text of the first entry.
    EXPECT_EQ(edit(f, "1234\x7F\r"), "12");
    EXPECT_EQ(row_text(10, 5, 3), "12 ");
    // Two header bytes and two characters: the index of the 0Dh.
    EXPECT_EQ(last_entry_end, 4u);
}

TEST_F(LineEditor, BackspaceOnEmptyEntryDoesNothing) {
    LineField f = make_line_field(5);
    // The literal is split because "\x7Fab" would be read as one long hex escape.
    EXPECT_EQ(edit(f, "\x7F\x7F" "ab\r"), "ab");
}

TEST_F(LineEditor, EscAndRightButtonCancel) {
    LineField f = make_line_field(10);
    EXPECT_EQ(edit(f, "ab\x1B"), "");
    // A cancelled field still holds its bytes, so callers must ask for this state instead of
    // looking at the text in the block.
    EXPECT_TRUE(line_field_cancelled(f));
    EXPECT_EQ(last_entry_length, entry_cancelled);
    EXPECT_EQ(f.bytes[2], 'a') << "the partial entry stays in the field";
    EXPECT_EQ(f.bytes[4], 0x0D);

    type("xy");
    click(3, 3, true);
    set_cursor(10, 5);
    edit_line(f);
    EXPECT_TRUE(line_field_cancelled(f));
    wait_buttons_released();
}

TEST_F(LineEditor, TakesCharactersFrom20hUpAndAFewControls) {
    LineField f = make_line_field(20);
    // Tab and Ctrl-A are ignored; 1Ah and code page 437 letters are kept.
    std::string typed = edit(f, "a\tb\x01" "c\x1A" "\xC3\xA9\r");
    // The two UTF-8 bytes of the last letter are stored as the single byte 82h.
    EXPECT_EQ(typed, "abc\x1A\x82");
}

TEST_F(LineEditor, LeftArrowErasesLikeBackspace) {
    LineField f = make_line_field(8);
    EXPECT_EQ(edit(f, "abc\x1B[Dd\r"), "abd");
}

TEST_F(LineEditor, PushedBackKeyIsTheFirstKeystroke) {
    LineField f = make_line_field(8);
    pushed_back_key = {true, make_key(0x2D, 'x')};
    EXPECT_EQ(edit(f, "yz\r"), "xyz");
}

TEST_F(LineEditor, NeverWritesPastASmallField) {
    std::array<uint8_t, 8> block{};
    block[0] = 40; // more than the block holds
    type("abcdefgh\r");
    set_cursor(10, 5);
    edit_line(std::span<uint8_t>(block));
    // Of 8 bytes, 2 are the header and 2 the ending, which leaves 4 for text whatever maximum byte
    // 0 claims.
    EXPECT_EQ(block[1], 4);
    EXPECT_EQ(block[6], 0x0D);
    EXPECT_EQ(block[7], 0);
}

TEST_F(LineEditor, ParseDecimalTable) {
    struct Case {
        std::string text;
        bool ok;
        uint16_t value;
    } cases[] = {
        {"0", true, 0},    {"65535", true, 65535}, {"00042", true, 42}, {"65536", false, 0},
        {"123456", false, 0}, {"12a", false, 0},   {"", false, 0},     {" 1", false, 0},
    };
    for (const Case& c : cases) {
        // Reset for each case, because exactly one error tone is expected per refused entry and
        // none for a good one.
        tones_sounded = {};
        // Six characters let "123456" in whole, so it is the parser that refuses it and not the
        // editor that cuts it short. 65535 is the largest value that fits in 16 bits.
        LineField f = make_line_field(6);
        edit(f, c.text + "\r");
        ParsedNumber n = parse_decimal(f);
        EXPECT_EQ(n.ok, c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(n.value, c.value) << c.text;
        }
        EXPECT_EQ(tones_sounded.error, c.ok ? 0u : 1u) << c.text;
    }
}

TEST_F(LineEditor, CancelledEntryDoesNotParse) {
    LineField f = make_line_field(3);
    edit(f, "12\x1B");
    // The digits 12 were typed before the Esc, yet they must not be taken as a number.
    EXPECT_FALSE(parse_decimal(f).ok);
}

TEST_F(LineEditor, PutNumber3RightAlignsWithBlanks) {
    struct Case {
        unsigned n;
        const char* shown;
    } cases[] = {{0, "  0"}, {7, "  7"}, {42, " 42"}, {100, "100"}, {999, "999"}};
    for (const Case& c : cases) {
        set_cursor(2, 10);
        put_number3(c.n);
        EXPECT_EQ(row_text(2, 10, 3), c.shown);
        EXPECT_EQ(text_cursor.col, 13);
    }
}

TEST_F(LineEditor, NumberListGoesDownAndFiveColumnsOn) {
    number_list_column = 5;
    set_cursor(10, 0);
    put_number_next_in_list(27);
    // Each call moves down a row and then five columns on for the next: from row 10, column 5, the
    // numbers land at 11, 5 and 12, 10.
    put_number_next_in_list(64);
    EXPECT_EQ(row_text(11, 5, 3), " 27");
    EXPECT_EQ(row_text(12, 10, 3), " 64");
}

TEST_F(LineEditor, SoundOffSilencesTheErrorTone) {
    settings.sound_off = 1;
    LineField f = make_line_field(3);
    edit(f, "x\r");
    // Turning the sound off changes the tone alone; the entry is still refused.
    EXPECT_FALSE(parse_decimal(f).ok);
    EXPECT_EQ(tones_sounded.error, 0u);
}

// Where names are UTF-8, a name field holds the characters typed, whatever code page 437
// has of them, and gives them back in UTF-8; the screen shows them, a wide one in two
// columns, and the maximum counts columns.
TEST_F(LineEditor, ANameFieldHoldsCharactersWhereNamesAreUtf8) {
    NamesInUtf8 utf8(true);
    LineField f = make_name_field(20);
    EXPECT_EQ(edit(f, "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE2\x82\xAC\r"), "Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE2\x82\xAC");
    EXPECT_EQ(f.bytes[1], 8) << "one byte for each character";
    EXPECT_EQ(f.bytes[2 + 3], 0x82) << "é as its code page 437 byte";
    EXPECT_EQ(row_glyphs(10), "     Caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE2\x82\xAC");
    EXPECT_EQ(tones_sounded.error, 0u);

    // Backspace takes a wide character's two columns back; the maximum counts columns.
    LineField g = make_name_field(3);
    type("\xE6\x97\xA5\x7F\r");
    set_cursor(12, 5);
    edit_line(g);
    EXPECT_EQ(row_text(12, 5, 2), "  ");
    EXPECT_EQ(row_glyphs(12), "");
    EXPECT_EQ(edit(g, "a\xE6\x97\xA5\xE6\x9C\xAC" "b\r"), "a\xE6\x97\xA5");
}

// A character that cannot stand in a name (a control, a combining mark alone), and one
// beyond code page 437 in a field of bytes or where names are not UTF-8, is refused with
// the error tone; code page 437's own characters stay bytes there, as they always were.
TEST_F(LineEditor, CharactersAFieldCannotTakeAreRefusedWithTheErrorTone) {
    struct Case {
        const char* what;
        bool utf8_names;
        bool name_field;
        std::string typed;
        std::string text;
        unsigned tones;
    };
    const Case cases[] = {
        {"a combining mark", true, true, "a\xCC\x81" "b\r", "ab", 1},
        {"a C1 control", true, true, "a\xC2\x85" "b\r", "ab", 1},
        {"CJK in a field of bytes", true, false, "a\xE6\x97\xA5\xC3\xA9\r", "a\x82", 1},
        {"CJK where names are not UTF-8", false, true, "\xE6\x97\xA5\xE6\x9C\xAC\xC3\xA9\r",
         "\x82", 2},
        {"a glyph of the control range as a name", true, true, "\xE2\x98\xBA\r", "\xE2\x98\xBA", 0},
    };
    for (const Case& c : cases) {
        NamesInUtf8 names(c.utf8_names);
        tones_sounded = {};
        LineField f = c.name_field ? make_name_field(20) : make_line_field(20);
        EXPECT_EQ(edit(f, c.typed), c.text) << c.what;
        EXPECT_EQ(tones_sounded.error, c.tones) << c.what;
    }
}

// A wide character that would be cut at the end of the row cannot be used there.
TEST_F(LineEditor, AWideCharacterAtTheLastColumnIsRefused) {
    NamesInUtf8 utf8(true);
    LineField f = make_name_field(20);
    type("\xE6\x97\xA5" "a\r");
    set_cursor(10, 79);
    edit_line(f);
    EXPECT_EQ(line_field_text(f), "a");
    EXPECT_EQ(tones_sounded.error, 1u);
}

// In a room of fewer columns than the entry may take, the entry scrolls: its end shows with
// the cursor after it, a 0xAE in the first cell while text goes on to the left, and nothing
// is written outside the room; the text entered is the whole of it.
TEST_F(LineEditor, AnEntryLongerThanItsRoomScrollsInsideIt) {
    struct Case {
        std::string typed, shown;
        int cursor_col;
        std::string text;
    } const cases[] = {
        {"abc\r", "abc       ", 8, "abc"},
        {"abcdefghi\r", "abcdefghi ", 14, "abcdefghi"},
        {"abcdefghij\r",
         "\xAE"
         "cdefghij ",
         14, "abcdefghij"},
        {"abcdefghijklmnopqrstuvwxyz\r",
         "\xAE"
         "mnopqrst ",
         14, "abcdefghijklmnopqrst"},
        {"abcdefghijkl\x7F\x7F\x7F\r", "abcdefghi ", 14, "abcdefghi"},
    };
    for (const Case& c : cases) {
        fill_screen_with_pattern();
        std::string left = row_text(10, 0, 5), right = row_text(10, 15), below = row_text(11);
        LineField f = make_line_field(20);
        int cursor_col = -1;
        type(c.typed.substr(0, c.typed.size() - 1));
        then_check([&cursor_col] { cursor_col = text_cursor.col; });
        type("\r");
        set_cursor(10, 5);
        edit_line(f, 10);
        EXPECT_EQ(line_field_text(f), c.text) << c.typed;
        EXPECT_EQ(row_text(10, 5, 10), c.shown) << c.typed;
        EXPECT_EQ(cursor_col, c.cursor_col) << c.typed;
        EXPECT_EQ(row_text(10, 0, 5) + row_text(10, 15) + row_text(11), left + right + below)
            << c.typed << ": outside the room";
    }
    // Wide characters scroll whole.
    NamesInUtf8 utf8(true);
    clear_area(0, 0, 24, 79, 0x07);
    LineField f = make_name_field(20);
    type("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE4\xB8\xAD\xE6\x96\x87x\r");
    set_cursor(10, 5);
    edit_line(f, 10);
    EXPECT_EQ(line_field_text(f), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE4\xB8\xAD\xE6\x96\x87x");
    EXPECT_EQ(row_glyphs(10), "     \xC2\xAB\xE8\xAA\x9E\xE4\xB8\xAD\xE6\x96\x87x");
}
