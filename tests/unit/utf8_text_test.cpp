// UTF-8 text: the decoder on well-formed and broken sequences, which files are read as
// UTF-8, the widths and printer bytes of characters, and the viewer's rows for UTF-8
// files.
#include "core/file_encoding.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "dosfs/dosfs.h"
#include "platform/video.h"
#include "print/printer_text.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/text_cells.h"
#include "viewer/viewer_buffer.h"
#include "viewer/viewer_page.h"
#include "viewer_test_support.h"

#include <clocale>
#include <cwchar>
#include <locale.h>
#include <span>
#include <string>
#include <vector>

namespace {

// The span borrows the view's bytes without copying them, so the text behind it must outlive the
// call that reads it. In this file that text is a test case's own string.
std::span<const uint8_t> bytes_of(std::string_view s) {
    return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The decoded text with each substitute written as '#'.
std::u32string decode(std::string_view s) {
    // One decoder lives through the whole text because a sequence's earlier bytes wait in it until
    // a later byte completes or breaks them.
    Utf8Decoder d;
    std::u32string out;
    for (uint8_t b : bytes_of(s)) {
        Utf8Step step = utf8_feed(d, b);
        // The substitutes go out before the character because they stand for bytes that came
        // earlier. In E2 82 'z' the first two bytes could still become a character, so it is the
        // step for 'z' that reports two bad bytes along with 'z' itself, giving "##z".
        out.append(step.bad, U'#');
        if (step.has_char) out += step.ch;
    }
    // A sequence still open when the text ends never gets a byte that would break it, so its bytes
    // are counted here: "ok" followed by F0 9F 98 ends in three substitutes.
    out.append(utf8_finish(d), U'#');
    return out;
}

} // namespace

// The count is by byte and not by sequence: E0 80 AF gives three substitutes. The byte that breaks
// a sequence is judged afresh, so in C3 C3 A9 only the first lead is lost and the second still
// forms é with A9.
TEST(Utf8, EveryByteOfABrokenSequenceIsOneSubstitute) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string chars;
    } cases[] = {
        {"ASCII", "ab\n", U"ab\n"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
         U"\u00E9\u20AC\U0001F600"},
        {"lone continuation", "a\x80z", U"a#z"},
        {"lead cut by ASCII", "\xE2\x82z", U"##z"},
        {"lead cut by a lead", "\xC3\xC3\xA9", U"#\u00E9"},
        {"overlong two bytes", "\xC0\xAF", U"##"},
        {"overlong three bytes", "\xE0\x80\xAF", U"###"},
        {"surrogate", "\xED\xA0\x80", U"###"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", U"####"},
        {"bytes never in UTF-8", "\xF5\xFF\xFE", U"###"},
        {"cut at the end", "ok\xF0\x9F\x98", U"ok###"},
        {"code page 437 text", "Caf\x82 \xC4\xC4", U"Caf# ##"},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.bytes), c.chars) << c.name;
}

// Two conditions must both hold for UTF-8: no broken sequence, and at least one multi-byte
// character. Pure ASCII reads the same either way and stays code page 437, and a single bad byte
// turns the whole text to code page 437, however much good text comes before it.
TEST(Utf8, ValidTextWithAMultiByteCharacterIsUtf8) {
    struct Case {
        const char* name;
        std::string bytes;
        // Tells whether the bytes are the complete file. A sequence cut at the end then counts as
        // broken, while at the end of a sample the rest of it may simply follow, so C3 A9 C3 is
        // code page 437 as a file and UTF-8 as a sample.
        bool whole;
        TextEncoding expected;
    } cases[] = {
        {"ASCII stays code page 437", "plain text\n", true, TextEncoding::cp437},
        {"empty", "", true, TextEncoding::cp437},
        {"accented letters",
         "Gr\xC3\xBC\xC3\x9F"
         "e aus K\xC3\xB6ln\n",
         true, TextEncoding::utf8},
        {"box line", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", true, TextEncoding::utf8},
        {"code page 437 box line", "\xDA\xC4\xBF\n", true, TextEncoding::cp437},
        {"one bad byte after good text", "\xC3\xA9 and \xE9", true, TextEncoding::cp437},
        {"cut at the end of a whole file", "\xC3\xA9\xC3", true, TextEncoding::cp437},
        {"cut at the end of a sample", "\xC3\xA9\xC3", false, TextEncoding::utf8},
    };
    for (const Case& c : cases)
        EXPECT_EQ(detect_text_encoding(bytes_of(c.bytes), c.whole), c.expected) << c.name;
}

// The choice is kept as a byte in the settings, so a value with no meaning, such as 0xFF, has to
// read as automatic. Stepping through the choices runs automatic, code page 437, UTF-8 and back to
// automatic.
TEST(Utf8, TheUserChoiceOverridesDetectionAndUnknownValuesAreAutomatic) {
    EXPECT_EQ(resolve_encoding(EncodingChoice::automatic, TextEncoding::utf8), TextEncoding::utf8);
    EXPECT_EQ(resolve_encoding(EncodingChoice::cp437, TextEncoding::utf8), TextEncoding::cp437);
    EXPECT_EQ(resolve_encoding(EncodingChoice::utf8, TextEncoding::cp437), TextEncoding::utf8);
    EXPECT_EQ(encoding_choice_of(0), EncodingChoice::automatic);
    EXPECT_EQ(encoding_choice_of(2), EncodingChoice::utf8);
    EXPECT_EQ(encoding_choice_of(0xFF), EncodingChoice::automatic);
    EncodingChoice c = EncodingChoice::automatic;
    c = next_encoding_choice(c);
    EXPECT_EQ(c, EncodingChoice::cp437);
    c = next_encoding_choice(c);
    EXPECT_EQ(c, EncodingChoice::utf8);
    EXPECT_EQ(next_encoding_choice(c), EncodingChoice::automatic);
    EXPECT_EQ(default_settings().text_encoding, 0) << "a new record reads files as detected";
}

// Every character takes the columns the terminal gives it: wcwidth's in a UTF-8 locale;
// one that wcwidth calls unprintable (unassigned, private use) one column, as terminals
// draw it.
TEST(Utf8, WidthsAreTheTerminalsForEveryCharacter) {
    // wcwidth answers by the current locale's character type, so only LC_CTYPE is needed. The
    // check on the result comes before the switch, so that leaving the test there keeps the
    // thread's locale as it was.
    locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
    ASSERT_NE(utf8, nullptr) << "no C.UTF-8 locale";
    // uselocale switches the calling thread only and returns what was in use, which is needed to
    // switch back at the end.
    locale_t previous = uselocale(utf8);
    // The printer emoji is narrow (a wide count left a stray cell behind it), a Yijing
    // hexagram wide, the Arabic letter mark of no width.
    EXPECT_EQ(char_columns(U'\U0001F5A8'), 1);
    EXPECT_EQ(char_columns(U'\u4DC0'), 2);
    EXPECT_EQ(char_columns(U'\u061C'), 0);
    // Counts all the characters that differ, although only the first ten are reported one by one:
    // a wrong range in the width table could otherwise print many thousands of failures.
    std::size_t differ = 0;
    for (char32_t ch = 0x20; ch <= 0x10FFFF; ++ch) {
        // DEL and the C1 controls are left out because the rule of one column for unprintable
        // characters is not meant for them, and surrogates because they are not characters. The
        // loop's start at 0x20 leaves out the C0 controls in the same way.
        if ((ch >= 0x7F && ch < 0xA0) || (ch >= 0xD800 && ch <= 0xDFFF)) continue;
        int expected = wcwidth(wchar_t(ch));
        if (expected < 0) expected = 1;
        if (char_columns(ch) == expected) continue;
        if (++differ <= 10)
            ADD_FAILURE() << std::hex << "U+" << uint32_t(ch) << ": " << char_columns(ch)
                          << " columns, the terminal's " << expected;
    }
    EXPECT_EQ(differ, 0u);
    // The earlier locale must be back in use before the new one is freed, since freeing a locale
    // that a thread still uses is undefined.
    uselocale(previous);
    freelocale(utf8);
}

// The printer byte is the character's own where code page 437 has one (é is 0x82), else a near one
// (À prints as 'A', the heavy line U+2501 as the light 0xC4), else '?'. U+263A and U+2302 get '?'
// although code page 437 draws them at 0x01 and 0x7F, as those bytes are control codes in a print
// stream.
TEST(Utf8, WidthsAndPrinterBytesOfCharacters) {
    struct Case {
        char32_t ch;
        int columns;
        uint8_t printer_byte;
    } cases[] = {
        {U'a', 1, 'a'},       {U'\u00E9', 1, 0x82}, {U'\u2500', 1, 0xC4}, {U'\u2554', 1, 0xC9},
        {U'\u03B1', 1, 0xE0}, {U'\u00C0', 1, 'A'},  {U'\u0142', 1, 'l'},  {U'\u20AC', 1, 'E'},
        {U'\u201C', 1, '"'},  {U'\u2013', 1, '-'},  {U'\u2022', 1, '*'},  {U'\u263A', 1, '?'},
        {U'\u0416', 1, '?'},  {U'\u65E5', 2, '?'},  {U'\uAC00', 2, '?'},  {U'\U0001F600', 2, '?'},
        {U'\u0301', 0, '?'},  {U'\u200D', 0, '?'},  {U'\u2501', 1, 0xC4}, {U'\u256D', 1, 0xDA},
        {U'\u00A0', 1, ' '},  {U'\u2302', 1, '?'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(char_columns(c.ch), c.columns) << std::hex << uint32_t(c.ch);
        EXPECT_EQ(cp437_byte_for(c.ch), c.printer_byte) << std::hex << uint32_t(c.ch);
    }
    EXPECT_EQ(cp437_to_utf8("\xDA\xC4\xBF \x82"), "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90 \xC3\xA9");
}

namespace {

class Utf8Viewer : public ViewerFileTest {
  protected:
    // The order matters: detection needs the opened file, the choice needs the detected encoding,
    // and drawing decodes by the encoding chosen. The setting for the user's choice must therefore
    // be in place before this is called. Blanking the cells first keeps an earlier case's text
    // from passing for this one's.
    void load(const std::string& content) {
        open_view_file(content);
        video.cells.fill(Cell{});
        view_start(view, file.handle);
        view.state.detected = detect_file_encoding(file.handle);
        view.state.encoding = chosen_encoding(view.state.detected);
        view_home(view);
        view_draw_page(view);
    }
};

} // namespace

// Columns are counted by character width and not by bytes. In "éé" and a tab, four bytes fill two
// columns, so the tab adds six blanks up to column 8; after 日本, four columns wide, it adds four. A
// wide character that would start at column 79 is not drawn at all, because half of it would lie
// past the edge.
TEST_F(Utf8Viewer, EachCharacterTakesItsColumns) {
    const std::string e_acute = "\xC3\xA9";
    struct Case {
        const char* name;
        std::string content;
        bool marks;
        bool translate;
        std::vector<std::string> rows;
    } cases[] = {
        {"accented text", "Caf" + e_acute + " cr\xC3\xA8me\n", false, false, {"Café crème"}},
        {"characters beyond code page 437",
         "\xE2\x82\xAC \xCE\xB6 \xD0\x96\n",
         false,
         false,
         {"€ ζ Ж"}},
        {"tab after multi-byte text", e_acute + e_acute + "\tx\n", false, false, {"éé      x"}},
        {"wide characters", "\xE6\x97\xA5\xE6\x9C\xAC\tx\n", false, false, {"日本    x"}},
        {"combining mark with its base",
         "e\xCC\x81"
         "a\n",
         false,
         false,
         {"e\u0301a"}},
        {"a substitute per bad byte (read as UTF-8 by choice)",
         "a\xC3z\xE2\x82\n\xC3\xA9",
         true,
         false,
         {"a\uFFFDz\uFFFD\uFFFD\u25C4", "é"}},
        {"box line", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", false, false, {"┌─┐"}},
        {"box line translated",
         "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\xE2\x82\xAC\n",
         false,
         true,
         {"+-+#"}},
        {"cut at column 79",
         std::string(78, 'a') + e_acute + e_acute + e_acute + "\nb\n",
         false,
         false,
         {std::string(78, 'a') + "éé", "b"}},
        {"a wide character that does not fit the last column",
         std::string(79, 'a') + "\xE6\x97\xA5\nb\n",
         false,
         false,
         {std::string(79, 'a'), "b"}},
        {"line-end mark after wide text", "\xE6\x97\xA5\n", true, false, {"日\u25C4"}},
        {"backspace steps one column", e_acute + "\bx\n", false, false, {"x"}},
    };
    for (const Case& c : cases) {
        settings.text_encoding = uint8_t(EncodingChoice::utf8);
        load(c.content);
        EXPECT_EQ(view.state.encoding, TextEncoding::utf8) << c.name;
        // The view keeps the encoding it was loaded with, so going back to automatic here affects
        // only the detection check that follows; the page below is still drawn as UTF-8, including
        // the file with bad bytes.
        settings.text_encoding = uint8_t(EncodingChoice::automatic);
        EXPECT_EQ(file_text_encoding("view.txt") == TextEncoding::utf8,
                  c.content.find("\xE2\x82\n") == std::string::npos)
            << c.name << ": only the file with bad bytes is detected as code page 437";
        // These switches are set after the load, which has already drawn a page without them, so
        // the page has to be drawn again from the top.
        view.state.line_end_marks = c.marks;
        view.state.translate = c.translate;
        view_home(view);
        view_draw_page(view);
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(row_glyphs(int(r)), c.rows[r]) << c.name << ", row " << r;
    }
}

TEST_F(Utf8Viewer, CellsKeepCodePageBytesForWhatCodePage437HasAndCodePointsForTheRest) {
    load("\xC3\xA9\xE2\x82\xAC\xE6\x97\xA5!\n");
    // Compares the whole cell: é must be stored exactly as plain code page 437 text would be, with
    // no code point or other extra left in it.
    EXPECT_EQ(video_cell(0, 0), (Cell{0x82, settings.color_normal}));
    EXPECT_EQ(video_cell(0, 1).code_point, U'\u20AC');
    EXPECT_EQ(video_cell(0, 1).ch, 'E') << "the printer's stand-in";
    // The wide character fills two cells, a left and a right part, which is why the '!' after it
    // is found in column 4.
    EXPECT_EQ(video_cell(0, 2).part, CellPart::wide_left);
    EXPECT_EQ(video_cell(0, 3).part, CellPart::wide_right);
    EXPECT_EQ(video_cell(0, 4).ch, '!');
}

TEST_F(Utf8Viewer, ASequenceAcrossTheWindowsSlideIsOneCharacter) {
    // The first page runs past the window's end, and é straddles it, at row 21 column 39.
    std::string content;
    // Twenty lines of 500 bytes, one of 200 and 39 letters make 10239 bytes. The lead byte of é is
    // then the window's last byte and its second byte the first one beyond, so the decoder's state
    // has to survive the slide between them.
    for (int i = 0; i < 20; ++i) content += std::string(499, 'x') + "\n";
    content += std::string(199, 'x') + "\n" + std::string(39, 'y');
    ASSERT_EQ(content.size(), std::size_t(view_buffer_size - 1));
    content += "\xC3\xA9\n" + std::string(3000, 'z');
    load(content);
    EXPECT_EQ(row_glyphs(21), std::string(39, 'y') + "é");
}

// row_text compares the bytes held in the cells and row_glyphs the characters shown. The second
// half loads a file detected as UTF-8 and then picks the encoding again from the kept detection:
// forced to code page 437, the two bytes of é take two columns.
TEST_F(Utf8Viewer, CodePage437AndASCIIFilesAreReadByteByByteAsBefore) {
    load("Caf\x82 \xDA\xC4\xBF\n");
    EXPECT_EQ(view.state.encoding, TextEncoding::cp437);
    EXPECT_EQ(row_text(0, 0, 8), "Caf\x82 \xDA\xC4\xBF");
    load("\xC3\xA9\n");
    settings.text_encoding = uint8_t(EncodingChoice::cp437);
    view.state.encoding = chosen_encoding(view.state.detected);
    view_home(view);
    view_draw_page(view);
    EXPECT_EQ(row_text(0, 0, 2), "\xC3\xA9") << "forced to code page 437";
}

TEST_F(Utf8Viewer, AFileValidInItsFirstMebibyteIsUtf8EvenWhenASequenceIsCutThere) {
    // Two bytes of é and the letters make one byte less than the sample, so the lead of the next é
    // is the sample's last byte and its second byte lies outside. The cut must not count as a
    // broken sequence.
    std::string content = "\xC3\xA9" + std::string(encoding_sample_size - 3, 'a');
    content += "\xC3\xA9 more";
    dir.write("big.txt", content);
    EXPECT_EQ(file_text_encoding("big.txt"), TextEncoding::utf8);
    dir.write("late.txt", std::string(encoding_sample_size, 'a') + "\xC3\xA9");
    EXPECT_EQ(file_text_encoding("late.txt"), TextEncoding::cp437)
        << "detection looks at the first MiB only";
}

// The screen holds wide halves, a code point beyond code page 437 and a combining mark. Comparing
// the whole cells shows that the saved window keeps them all, which saving characters and
// attributes alone would not.
TEST_F(Utf8Viewer, SavedWindowsBringCharactersBeyondCodePage437Back) {
    load("\xE6\x97\xA5\xE2\x82\xAC\xCC\x81\n");
    VideoMemory before = video.cells;
    set_window(0, 0, 5, 20);
    current_attr = 0x1F;
    ASSERT_TRUE(open_window());
    draw_frame();
    ASSERT_TRUE(close_window());
    EXPECT_EQ(video.cells, before);
}

// The room is counted in columns, and a text that is cut gives its last column to the ». Six ζ and
// ".txt" need ten columns, so in eight the first seven stay; "a日本" needs five, so in four "a日"
// takes three. A name that is not valid UTF-8 shows '?' for its bad byte.
TEST(HostText, NamesValidInUtf8AreShownDecodedAndCutInTheirField) {
    struct Case {
        const char* name;
        std::string text;
        std::size_t room;
        std::string shown;
    } cases[] = {
        {"code page 437 letters", "Caf\xC3\xA9.txt", 12, "Café.txt"},
        {"beyond code page 437", "\xE2\x82\xAC-\xD0\x96.txt", 12, "€-Ж.txt"},
        {"wide", "\xE6\x97\xA5\xE6\x9C\xAC.txt", 12, "日本.txt"},
        {"cut", "\xCE\xB6\xCE\xB6\xCE\xB6\xCE\xB6\xCE\xB6\xCE\xB6.txt", 8, "ζζζζζζ.»"},
        {"wide cut", "a\xE6\x97\xA5\xE6\x9C\xAC", 4, "a日»"},
        {"not UTF-8", "caf\xE9", 12, "caf?"},
    };
    for (const Case& c : cases) {
        video.cells.fill(Cell{});
        set_cursor(3, 0);
        put_host_text(c.text, c.room);
        EXPECT_EQ(row_glyphs(3), c.shown) << c.name;
    }
}

// Text over rows of a width: each row filled before the next, a wide character that does
// not fit a row's end starts the next, marks stay with their base, and what does not fit
// the last row ends it with a closing ».
TEST(HostText, TextOverRowsWrapsInsideThemAndIsCutAtTheLast) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> shown; // rows 3, 4 and 5
    } cases[] = {
        {"fits one row", "abc", {"abc", "", ""}},
        {"wraps", "abcdefgh", {"abcde", "fgh", ""}},
        {"fills all", "abcdefghijklmno", {"abcde", "fghij", "klmno"}},
        {"cut", "abcdefghijklmnop", {"abcde", "fghij", "klmn»"}},
        {"wide at a row end", "abcd日e", {"abcd", "日e", ""}},
        {"mark at a row end", "abcde\u0301f", {"abcde\u0301", "f", ""}},
        {"controls", "a\x1B[2J\xC2\x9B", {"a?[2J", "?", ""}},
    };
    for (const Case& c : cases) {
        video.cells.fill(Cell{});
        // Rows 3 to 5 from column 0, five columns each, hold 15 columns. Sixteen letters therefore
        // end in "klmn»", and 日 after "abcd" moves down whole, leaving column 4 of its row blank.
        // Control characters show as '?', one for each character: C2 9B is a single one.
        put_host_text_rows(c.text, 3, 0, 5, 3);
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(row_glyphs(3 + row), c.shown[std::size_t(row)]) << c.name << " row " << row;
        // The row below the last must stay blank whatever the length of the text.
        EXPECT_EQ(row_glyphs(6), "") << c.name;
    }
}

namespace {

// Feeds the text to one transcoder in pieces, as a file read block by block would be, so a
// sequence cut between two pieces is completed by the next. The piece must be at least 1, or the
// loop would not advance.
std::string to_printer(std::string_view text, std::size_t piece) {
    Cp437Transcoder t;
    std::string out;
    // A piece can give more bytes than it has, because bytes held back from earlier pieces come
    // out with it: after C3, the one byte 'z' gives "?z". The slack is the room for that.
    std::vector<uint8_t> buffer(piece + transcode_slack);
    for (std::size_t at = 0; at < text.size(); at += piece) {
        std::span<const uint8_t> part = bytes_of(text.substr(at, piece));
        std::size_t n = transcode_to_cp437(t, part, buffer.data());
        out.append(reinterpret_cast<const char*>(buffer.data()), n);
    }
    // Bytes still waiting for the rest of their sequence come out here as '?'. Without this call a
    // text ending in E2 82 would lose its last two.
    std::size_t n = finish_cp437(t, buffer.data());
    out.append(reinterpret_cast<const char*>(buffer.data()), n);
    return out;
}

} // namespace

TEST(PrinterText, CharactersGoToCodePage437PrintersAsTheirBytesOrStandIns) {
    struct Case {
        const char* name;
        std::string text;
        std::string printed;
    } cases[] = {
        {"ASCII as it is", "plain\ttext\r\n\f", "plain\ttext\r\n\f"},
        {"accents", "Caf\xC3\xA9 cr\xC3\xA8me", "Caf\x82 cr\x8Ame"},
        {"box line", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90", "\xDA\xC4\xBF"},
        {"heavy and rounded lines", "\xE2\x94\x8F\xE2\x94\x81\xE2\x95\xAE", "\xDA\xC4\xBF"},
        {"euro, quotes, dash", "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xE2\x80\x93", "E \"x\" -"},
        {"Latin letters code page 437 lacks",
         "\xC5\x81\xC3\xB3"
         "d\xC5\xBA",
         "L\xA2"
         "dz"},
        {"Greek code page 437 has and lacks", "\xCE\xB1\xCE\xB6", "\xE0?"},
        {"wide characters keep their columns", "\xE6\x97\xA5\xE6\x9C\xAC|", "????|"},
        {"combining marks go", "e\xCC\x81|", "e|"},
        {"bad bytes", "a\xC3z\xE2\x82", "a?z??"},
        {"no-break space",
         "a\xC2\xA0"
         "b",
         "a b"},
    };
    for (const Case& c : cases) {
        // One more than the length passes the text in a single piece and keeps the piece above
        // zero. The pieces of 1 to 4 bytes after it cut the multi-byte sequences at different
        // places, and the output must not depend on where.
        EXPECT_EQ(to_printer(c.text, c.text.size() + 1), c.printed) << c.name;
        for (std::size_t piece = 1; piece < 5; ++piece)
            EXPECT_EQ(to_printer(c.text, piece), c.printed) << c.name << ", pieces of " << piece;
    }
}
