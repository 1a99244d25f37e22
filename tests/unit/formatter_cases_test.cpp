// The page formatter byte for byte: each case is a text, the settings it is printed
// with and the bytes the printer must get; every case is run with every block size
// from 1 to 2560, since block boundaries must not change the output.
#include "print_test_support.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using Setup = std::function<void()>;

// What the job gives the formatter beside the settings record.
PageRange range;
// Handed to the formatter beside the settings, like the range above. Both are file-wide because
// the setup functions take no arguments, so `run_case` has to reset them before every case or one
// case's value would carry into the next.
uint16_t common_indent = 0;

// Rows are filled by position, so the order of the fields matters. `setup` runs once for each
// block size, not once for each case, and must give the same state every time.
struct Case {
    const char* name;
    std::string input;
    Setup setup;
    std::string expected;
    // Zero means the page count is not compared, so a case cannot demand zero pages.
    int pages = 0; // pages that received text, when checked
};

// Stands for the page header, which the job makes.
const std::string header = "[header]\r\n";

void mode(uint8_t m) {
    settings.print_mode = m;
}
// Keeps the three settings in step. `page(5, 2)` leaves 3 body lines and `page(66, 66)` leaves 0;
// `skip` must not exceed `length`, since the cast to 16 bits would turn a negative difference into
// a huge page.
void page(uint16_t length, uint16_t skip) {
    settings.page_length = length;
    settings.skip_lines = skip;
    settings.body_lines = uint16_t(length - skip);
}
void formfeed_code(std::initializer_list<uint8_t> bytes) {
    PrinterCode& code = settings.printer_codes[slot_formfeed];
    // The whole slot is filled with the end mark first, so a short code is terminated and nothing
    // of the default code remains behind it. The bytes given must fit in the slot, as nothing here
    // checks their number.
    code.fill(printer_code_end);
    std::size_t i = 0;
    for (uint8_t b : bytes) code[i++] = b;
}
std::string repeat(char c, std::size_t n) {
    return std::string(n, c);
}

// "line 1\n" to "line n\n", and how they print in full.
std::string lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}
std::string printed_lines(int n) {
    std::string s;
    for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

// One empty line stands before the second paragraph and two before the third, so modes 2 and 3
// give different results. Every line with text is indented by 4, the width the mode 2 case
// removes.
const std::string paragraphs =
    "    First paragraph, line one\n    line two\n\n    Second paragraph\n\n\n"
    "    Third paragraph\n";

// The setup functions are only stored here; they change the globals later, when `run_case` calls
// them. Literals such as "a\x1a" "b" are split because a hex escape would otherwise take the
// following b as one more digit.
std::vector<Case> cases() {
    const std::string a20 = repeat('a', 20);
    return {
        {"plain text ends with a carriage return and the form feed", "abc", [] {}, "abc\r\f"},
        {"carriage returns and FFh never reach the printer", "a\r\nb\xff", [] {}, "a\r\nb\r\f"},
        {"byte 26 is printed",
         "a\x1a"
         "b",
         [] {},
         "a\x1a"
         "b\r\f"},
        {"the control filter drops 26 but not tabs", "a\x1a\x08\tb",
         [] { settings.filter_controls = 1; }, "a       b\r\f"},
        {"mode 0 keeps every empty line", "one\n\n\ntwo", [] { mode(0); },
         "one\r\n\r\n\r\ntwo\r\f"},
        {"mode 1 keeps every empty line", "one\n\n\ntwo", [] { mode(1); },
         "one\r\n\r\n\r\ntwo\r\f"},
        {"mode 2 keeps one empty line", "one\n\n\ntwo", [] { mode(2); }, "one\r\n\r\ntwo\r\f"},
        {"mode 3 keeps none", "one\n\n\ntwo", [] { mode(3); }, "one\r\ntwo\r\f"},
        {"trailing blanks go without a left margin", "ab \t \ncd", [] {}, "ab\r\ncd\r\f"},
        {"with a left margin lines begin after a line end and keep their blanks", "ab  \ncd",
         [] { settings.left_margin = 2; }, "\r\n  ab  \r\n  cd\r\f"},
        {"tab at text column 0 and 7", "\tx\n1234567\ty", [] {}, "        x\r\n1234567 y\r\f"},
        {"tab stops count from the first text column", "ab\tc", [] { settings.left_margin = 3; },
         "\r\n   ab      c\r\f"},
        {"line numbers in 5 columns and a space", "a\nb", [] { settings.line_numbers = 1; },
         "\r\n    1 a\r\n    2 b\r\f"},
        {"an empty numbered line loses its trailing blank", "a\n\nb",
         [] { settings.line_numbers = 1; }, "\r\n    1 a\r\n    2\r\n    3 b\r\f"},
        {"mode 0: a form feed of the file ends the page with the code", "a\fb", [] { mode(0); },
         "a\f\r\nb\r\f"},
        {"mode 0: a file ending with a form feed gets no second one", "a\f", [] { mode(0); },
         "a\f\r\n\r"},
        {"modes 1 to 3 drop the file's form feeds", "a\fb", [] { mode(1); }, "ab\r\f"},
        {"body_lines 0: a form feed gives a plain line end", "a\fb", [] { page(66, 66); },
         "a\r\nb\r\f"},
        {"mode 1 breaks after body_lines lines", "1\n2\n3\n4\n5",
         [] {
             mode(1);
             // Three body lines. The first page ends one line earlier than the later ones: it
             // takes 1 and 2, then the code goes out before the line end, and 3, 4 and 5 fill the
             // second page.
             page(5, 2);
         },
         "1\r\n2\f\r\n3\r\n4\r\n5\r\f"},
        {"mode 0 counts page_length lines and sends nothing", "1\n2\n3\n4\n5",
         [] {
             mode(0);
             page(5, 2);
         },
         "1\r\n2\r\n3\r\n4\r\n5\r\f"},
        {"mode 0 ends a page of nothing but empty lines with the code", "\n\n\n\n\n\n\nx",
         [] {
             mode(0);
             page(4, 0);
         },
         "\r\n\r\n\r\n\r\n\r\n\r\n\f\r\nx\r\f"},
        {"a 4-byte form feed code stands whole before the line end", "a\nb\nc",
         [] {
             mode(1);
             // Two body lines, so page 1 holds only a, and page 2 holds b and c. The code
             // therefore appears twice: once before a line end and once after the final carriage
             // return.
             page(3, 1);
             formfeed_code({27, 'x', 1, 12});
         },
         "a\x1bx\x01\f\r\nb\r\nc\r\x1bx\x01\f"},
        {"page range 3 to 4", "a\nb\nc\nd\ne\nf\ng\nh\ni\nj",
         [] {
             mode(1);
             page(4, 2);
             // With two body lines page 1 is a, page 2 is b and c, page 3 is d and e, and page 4
             // is f and g. Output starts with the line end that opens page 3 and stops after the
             // line end that follows page 4's code, so h never appears.
             range = {true, 3, 4};
         },
         "\r\nd\r\ne\f\r\nf\r\ng\f\r\n\r"},
        {"a range beyond the end prints nothing", "a\nb",
         [] {
             mode(1);
             page(4, 2);
             // The text has only two pages, a and b. Page 5 is never reached, so even the closing
             // carriage return and form feed stay out.
             range = {true, 5, 6};
         },
         ""},
        {"a page range opens with a number-only line when numbering", "a\nb\nc\nd\ne",
         [] {
             mode(1);
             page(5, 2);
             settings.line_numbers = 1;
             // Numbering puts a line end before the first line, which uses up a line of page 1 and
             // leaves room for a alone. Page 2 opens with a line that has just the number 2, then
             // b, c and d follow as 3 to 5; number 6 is already out when the range ends.
             range = {true, 2, 2};
         },
         "    2 \r\n    3 b\r\n    4 c\r\n    5 d\f\r\n    6 \r"},
        {"wrap at the last blank, which is dropped", "aaaa bbbb cccc dddd eeee",
         [] { settings.right_margin = 20; }, "aaaa bbbb cccc dddd\r\neeee\r\f"},
        {"wrap carries the word after the blank", "aaaaaaaaa bbbbbbbbbbcc",
         [] { settings.right_margin = 20; }, "aaaaaaaaa\r\nbbbbbbbbbbcc\r\f"},
        {"wrap after a comma", "aaaa,bbbbbbbbbbbbbbbZ", [] { settings.right_margin = 20; },
         "aaaa,\r\nbbbbbbbbbbbbbbbZ\r\f"},
        {"a word longer than the line is cut at the margin", repeat('x', 25),
         [] { settings.right_margin = 20; }, repeat('x', 20) + "\r\n" + repeat('x', 5) + "\r\f"},
        {"a blank that finds the line full ends it", a20 + " bbb",
         [] { settings.right_margin = 20; }, a20 + "\r\nbbb\r\f"},
        {"smart mode joins the tail and the next source line", a20 + "aa\nbb",
         [] { settings.right_margin = 20; }, a20 + "\r\naa bb\r\f"},
        {"without smart mode the next source line starts a line", a20 + "aa\nbb",
         [] {
             settings.right_margin = 20;
             // Smart mode is on by default, as the case before this one relies on. There the two
             // letters cut off at column 20 are joined to bb with a blank; here the source line
             // end is kept.
             settings.smart_mode = 0;
         },
         a20 + "\r\naa\r\nbb\r\f"},
        {"a right margin below 20 cuts at the margin", "aaaa bbbbbbb",
         [] { settings.right_margin = 10; }, "aaaa bbbbb\r\nbb\r\f"},
        {"line numbers take 6 columns of the line", repeat('y', 16),
         [] {
             // Of the 20 columns, 5 go to the number and 1 to the blank after it, so 14 of the 16
             // letters fit and 2 move to a line with its own number.
             settings.right_margin = 20;
             settings.line_numbers = 1;
         },
         "\r\n    1 " + repeat('y', 14) + "\r\n    2 yy\r\f"},
        {"a tab stops at the margin", "abcdefghijklmnopq\tZ", [] { settings.right_margin = 20; },
         "abcdefghijklmnopq  \r\nZ\r\f"},
        {"linefeed strip joins single line feeds", "one\ntwo", [] { settings.linefeed_strip = 1; },
         "one two\r\f"},
        {"linefeed strip: a paragraph break", "one\n\ntwo", [] { settings.linefeed_strip = 1; },
         "one\r\n\r\ntwo\r\f"},
        {"linefeed strip, mode 0: a further line feed gives two line ends", "one\n\n\ntwo",
         [] { settings.linefeed_strip = 1; }, "one\r\n\r\n\r\n\r\ntwo\r\f"},
        {"linefeed strip, mode 2: a further line feed gives one", "one\n\n\ntwo",
         [] {
             // The first two line feeds make the paragraph break, which is two line ends. The
             // third adds one more here, three in all, where mode 0 adds two and reaches four.
             settings.linefeed_strip = 1;
             mode(2);
         },
         "one\r\n\r\n\r\ntwo\r\f"},
        {"linefeed strip, mode 3: no empty line at all", "one\n\n\ntwo",
         [] {
             settings.linefeed_strip = 1;
             mode(3);
         },
         "one\r\ntwo\r\f"},
        {"box characters translated", "\xda\xc4\xbf\xb3\xba\xcd\x80z",
         [] { settings.box_translate = 1; }, "+-+||-#z\r\f"},
        {"trim leading spaces", "  a\n \t b", [] { settings.trim_leading = 1; }, "a\r\nb\r\f"},
        {"delete the common left margin", "    a\n  b\n",
         [] {
             settings.delete_left_margin = 1;
             // The setting only switches the deletion on; the width comes from this value. Two
             // columns go from each line, so an indent of 4 becomes 2 and an indent of 2
             // disappears.
             common_indent = 2;
         },
         "  a\r\nb\r\n\r\f"},
        {"an empty file still gets the form feed", "", [] {}, "\r\f"},
        // A word carried over at a page break is the page's text.
        {"a word carried over at the last page break is ejected",
         lines(64) + repeat('w', 77) + " okk\n", [] {},
         printed_lines(64) + repeat('w', 77) + "\r\nokk \r\f", 2},
        {"a word carried onto a new page in mode 1 is ejected",
         "l1\nl2\nl3\nl4\nl5\naaaa bbbb cccc dddddx",
         [] {
             mode(1);
             // Seven body lines, so page 1 ends after six: l1 to l5 and the first part of the
             // wrapped line. That line has 21 characters, one too many, so the last word moves to
             // page 2 as carried text and must still count as text there.
             page(10, 3);
             settings.right_margin = 20;
         },
         "l1\r\nl2\r\nl3\r\nl4\r\nl5\r\naaaa bbbb cccc\f\r\ndddddx\r\f", 2},
        {"mode 0: text carried over at a page break is not a page of line feeds",
         "a\nb\n" + repeat('y', 21) + "\n\n\n\n\nz\n",
         [] {
             mode(0);
             // Page 1 ends after a, b and 20 of the letters. The 21st is carried to page 2, where
             // smart mode uses up the first line feed and three empty lines follow. If the carried
             // letter did not count, page 2 would look like nothing but empty lines and would be
             // ended with the code.
             page(4, 0);
             settings.right_margin = 20;
         },
         "a\r\nb\r\n" + repeat('y', 20) + "\r\ny\r\n\r\n\r\n\r\nz\r\n\r\f", 3},
        // Leading blanks are skipped at the start of every line, after dropped ones too.
        {"mode 3 trims the lines after dropped empty lines", paragraphs,
         [] {
             mode(3);
             settings.trim_leading = 1;
         },
         "First paragraph, line one\r\nline two\r\nSecond paragraph\r\nThird paragraph\r\n\r\f"},
        {"mode 2 deletes the left margin after dropped empty lines", paragraphs,
         [] {
             mode(2);
             settings.delete_left_margin = 1;
             // The removal has to start afresh on each line, including one that follows an empty
             // line mode 2 has dropped; otherwise the third paragraph would keep its indent.
             common_indent = 4;
         },
         "First paragraph, line one\r\nline two\r\n\r\nSecond paragraph\r\n\r\nThird "
         "paragraph\r\n\r\f"},
        {"mode 3: a blanks-only line after a dropped one is empty and dropped", "a\n\n \t \nb",
         [] {
             mode(3);
             settings.trim_leading = 1;
         },
         "a\r\nb\r\f"},
        // A range that starts past the end prints nothing, the header included.
        {"a range beyond the end prints no header either", "a\nb",
         [] {
             mode(1);
             page(4, 2);
             // The header is off by default. That is why `run_case` can hand it over for every
             // case while only the cases with this setting print it.
             settings.header_off = 0;
             range = {true, 5, 6};
         },
         ""},
        {"the header opens the first page of a range", "a\nb\nc\nd\ne\nf",
         [] {
             mode(1);
             page(9, 0);
             settings.header_off = 0;
             // Page 1 ends after c although the page has 9 lines: one is lost as on any first
             // page, and five more are set aside for the header, however short the text that
             // stands for it. The header itself moves to page 2, the first one printed.
             range = {true, 2, 2};
         },
         header + "\r\nd\r\ne\r\nf\r\f"},
        // Only pages that receive text count.
        {"a last page that got only a line end is not counted, in mode 1", lines(57),
         [] { mode(1); }, printed_lines(56) + "line 57\f\r\n\r", 1},
        {"nor in mode 3", lines(57), [] { mode(3); }, printed_lines(56) + "line 57\f\r\n\r", 1},
        {"nor in mode 0 after a form feed", "a\f", [] { mode(0); }, "a\f\r\n\r", 1},
        {"a page with the header counts", "", [] { settings.header_off = 0; }, header + "\r\f", 1},
    };
}

// One copy of the case's text in blocks of `block` bytes, and the pages it filled.
struct Result {
    std::string bytes;
    int pages = 0;
};

// The order matters: defaults and resets first, then the case's setup, then the options, which are
// built from the settings as they are at that moment. Range and indent are not part of the
// settings and are copied in separately. The feeding is that of `format_copy`, repeated here
// because the formatter must still exist to be asked for its page count.
Result run_case(const Case& c, std::size_t block) {
    settings = default_settings();
    range = PageRange{};
    common_indent = 0;
    c.setup();
    FormatterOptions options = formatter_options(settings);
    options.range = range;
    options.common_indent = common_indent;
    StringSink sink;
    PageFormatter formatter(sink, {});
    formatter.begin_copy(options, as_bytes(header));
    // An empty text never enters the loop, yet `begin_copy` and `end_copy` alone must still
    // produce the carriage return and form feed. A return value below `n` means the formatter
    // takes no more, so the rest is not offered.
    for (std::size_t i = 0; i < c.input.size(); i += block) {
        std::size_t n = std::min(block, c.input.size() - i);
        if (formatter.feed(as_bytes(std::string_view(c.input).substr(i, n))) < n) break;
    }
    formatter.end_copy();
    return {sink.bytes, int(formatter.pages_with_text())};
}

// Each case fails once, at its first block size that goes wrong.
TEST(FormatterCases, EveryBlockSizeGivesTheSameBytes) {
    for (const Case& c : cases()) {
        // Blocks larger than the text would all be the same single call, so the sizes stop at the
        // text's length: "abc" runs with 1, 2 and 3. The lower limit of 1 makes the empty text run
        // once.
        std::size_t largest = std::max<std::size_t>(1, std::min<std::size_t>(2560, c.input.size()));
        for (std::size_t block = 1; block <= largest; ++block) {
            Result r = run_case(c, block);
            // Worked out apart from the expectations below, which report but do not stop the loop;
            // without it one broken case would report again for every larger block size.
            bool ok = r.bytes == c.expected && (c.pages == 0 || r.pages == c.pages);
            EXPECT_EQ(visible(r.bytes), visible(c.expected)) << c.name << ", blocks of " << block;
            if (c.pages) {
                EXPECT_EQ(r.pages, c.pages) << c.name << ", blocks of " << block;
            }
            if (!ok) break;
        }
    }
}

} // namespace
