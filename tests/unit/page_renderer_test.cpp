// The page renderer: printer streams in, PDF out, read back with poppler's tools; and
// which output names are PDF documents.
#include "print/page_renderer.h"

#include "core/utf8.h"
#include "format_copy.h"
#include "platform/cp437.h"
#include "print/pdf_output.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// The standard output of a program run with these arguments (no shell), or with
// `errors` what it writes to its standard error.
std::string run_tool(const std::vector<std::string>& args, bool errors = false) {
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        // Standard output goes to /dev/null here so that the text returned holds error messages
        // alone.
        if (errors) {
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(out[1], 2);
        } else {
            dup2(out[1], 1);
        }
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        // execvp wants char pointers without const; the strings stay alive in args, and the null
        // after the last one ends the list.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // Reached when the program cannot be started. _exit leaves out the exit handlers and
        // buffers the child copied from the test process.
        _exit(127);
    }
    // Without this the parent would hold a write end itself and the read loop would not see the
    // end of the output.
    close(out[1]);
    std::string text;
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    close(out[0]);
    int status = 0;
    // Waits after reading, not before: a child with more output than the pipe holds could not
    // finish until someone reads it.
    waitpid(pid, &status, 0);
    return text;
}

// The rest of the code is filled with the end marker, so an empty list makes a code that ends at
// once. The list must not be longer than PrinterCode, as nothing here checks it.
PrinterCode code_of(std::initializer_list<uint8_t> bytes) {
    PrinterCode code;
    code.fill(printer_code_end);
    std::size_t i = 0;
    for (uint8_t b : bytes) code[i++] = b;
    return code;
}

PrinterCodeSet no_codes() {
    PrinterCodeSet codes;
    for (PrinterCode& c : codes) c = code_of({});
    codes[slot_formfeed] = code_of({12});
    return codes;
}

// The model table's codes: init, pica, NLQ, compress (and the end code they imply).
PrinterCodeSet model_codes(std::initializer_list<uint8_t> init, std::initializer_list<uint8_t> pica,
                           std::initializer_list<uint8_t> nlq,
                           std::initializer_list<uint8_t> compress) {
    PrinterCodeSet codes = no_codes();
    codes[slot_init] = code_of(init);
    codes[slot_pica] = code_of(pica);
    codes[slot_nlq] = code_of(nlq);
    codes[slot_compress] = code_of(compress);
    return codes;
}

// The two Epson sets differ in how they ask for NLQ: 27 71 is the ESC G that the FX case expects
// in bold, 27 120 1 the ESC x 1 that the LQ case expects without a bold face.
const PrinterCodeSet epson_fx = model_codes({27, 64, 27, 116, 1}, {18}, {27, 71}, {15});
const PrinterCodeSet epson_lq =
    model_codes({27, 64, 27, 116, 1}, {27, 18, 27, 80}, {27, 120, 1}, {27, 15});
const PrinterCodeSet okidata = model_codes({24}, {30, 27, 48}, {27, 49}, {29});
const PrinterCodeSet laser = model_codes({27, 69, 27, 40, 49, 48, 85}, {27, 40, 115, 49, 48, 72},
                                         {27, 40, 115, 51, 66}, {27, 38, 107, 50, 83});

// width is in points, from the left to the right edge of the word's box.
struct Word {
    std::string text;
    double width;
};

struct Box {
    std::string text;
    double left, top, right, bottom;
};

struct Rendered {
    PdfStatus status = PdfStatus::failed;
    std::vector<std::string> pages; // text of each page, lines without the paper's margin
    int page_count = 0;
    std::string page_size;
    bool bold_font = false;
    std::vector<Word> words;
    std::vector<std::string> cells; // the first page's lines cell by cell
    std::vector<Box> boxes;         // every word of every page, as pdftotext places it
    std::size_t ink = 0;            // the first page's dark pixels at 72 dots an inch
};

// The dark pixels of the first page drawn at 72 dots an inch in grey.
std::size_t ink(const std::string& path) {
    std::string image = run_tool({"pdftoppm", "-r", "72", "-gray", "-f", "1", "-l", "1", path});
    // P5, width, height, the largest value, each after blanks, then one blank and the bytes.
    std::size_t at = 0;
    for (int field = 0; field < 4; ++field) {
        while (at < image.size() && std::isspace(uint8_t(image[at]))) ++at;
        while (at < image.size() && !std::isspace(uint8_t(image[at]))) ++at;
    }
    std::size_t dark = 0;
    for (std::size_t i = at + 1; i < image.size(); ++i) dark += uint8_t(image[i]) < 192;
    return dark;
}

// The lines of the first page read cell by cell from the words pdftotext finds, on the
// grid of 10 characters an inch from the left edge of the printing area and 6 lines an
// inch from the top line's: each character of a word takes the next cell (a wide one two),
// a combining mark goes with the character before it (the marks of a cell in code point
// order), and a cell without a character reads as a blank. Unlike the layout text it
// keeps every mark on its letter.
std::vector<std::string> cell_lines(const std::string& boxes) {
    constexpr double left = (595.276 - 576) / 2, cell_width = 7.2, line_height = 12;
    struct CellText {
        char32_t ch = U' ';
        std::vector<char32_t> marks;
        bool covered = false; // the second cell of a wide character
    };
    struct Placed {
        double x, y;
        std::string text;
    };
    std::vector<Placed> words;
    std::regex word("xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
         it != std::sregex_iterator(); ++it)
        words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), (*it)[3]});
    double top = words.empty() ? 0 : words.front().y;
    for (const Placed& w : words) top = std::min(top, w.y);
    std::vector<std::vector<CellText>> lines;
    for (const Placed& w : words) {
        auto line = std::size_t(std::lround((w.y - top) / line_height));
        auto col = std::size_t(std::max(0L, std::lround((w.x - left) / cell_width)));
        if (lines.size() <= line) lines.resize(line + 1);
        Utf8Decoder decoder;
        std::size_t base = col; // the cell of the word's last character
        bool first = true;
        for (char byte : w.text) {
            Utf8Step step = utf8_feed(decoder, uint8_t(byte));
            if (!step.has_char) continue;
            auto width = std::size_t(char_columns(step.ch));
            if (lines[line].size() < col + std::max<std::size_t>(width, 1))
                lines[line].resize(col + std::max<std::size_t>(width, 1));
            // A mark in a word goes with the character before it; a word of its own begins
            // on the cell it is drawn over.
            if (width == 0 && !first) {
                lines[line][base].marks.push_back(step.ch);
            } else if (width == 0) {
                lines[line][col++].marks.push_back(step.ch);
            } else {
                lines[line][col].ch = step.ch;
                if (width == 2) lines[line][col + 1].covered = true;
                base = col;
                col += width;
            }
            first = false;
        }
    }
    std::vector<std::string> texts;
    for (std::vector<CellText>& line : lines) {
        std::string text;
        for (CellText& cell : line) {
            if (!cell.covered) append_utf8(text, cell.ch);
            std::sort(cell.marks.begin(), cell.marks.end());
            for (char32_t mark : cell.marks) append_utf8(text, mark);
        }
        texts.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
    }
    return texts;
}

// Page texts as pdftotext lays them out on a 10 cpi grid, each page's lines ended by a
// line feed, trailing blank lines and the margin every line shares dropped.
std::vector<std::string> page_texts(const std::string& text) {
    std::vector<std::string> pages;
    std::stringstream all(text);
    std::string page;
    while (std::getline(all, page, '\f')) {
        std::vector<std::string> lines;
        std::stringstream in(page);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
        while (!lines.empty() && lines.back().find_first_not_of(' ') == std::string::npos)
            lines.pop_back();
        // The smallest indent of the lines with text. Indents of 3 and 5 with an empty line
        // between give 3, and the lines come out indented by 0 and 2 with the empty one kept.
        std::size_t margin = std::string::npos;
        for (const std::string& l : lines)
            if (l.find_first_not_of(' ') != std::string::npos)
                margin = std::min(margin, l.find_first_not_of(' '));
        std::string joined;
        for (const std::string& l : lines)
            joined += (l.size() > margin ? l.substr(margin) : "") + "\n";
        pages.push_back(joined);
    }
    // An empty last page is dropped from the texts, so a needless page at the end shows up in
    // page_count instead, which pdfinfo supplies.
    if (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
}

// Renders the stream, whole or one byte at a time, and reads the document back.
Rendered render(std::string_view stream, RendererSetup setup, bool byte_by_byte = false) {
    TempDir dir;
    std::string path = dir.file("out.pdf");
    Rendered r;
    {
        std::ofstream out(path, std::ios::binary);
        PdfSurface surface;
        EXPECT_EQ(surface.open(
                      sheet_size(setup),
                      [&out](std::span<const uint8_t> b) {
                          out.write(reinterpret_cast<const char*>(b.data()),
                                    std::streamsize(b.size()));
                          return bool(out);
                      },
                      setup.sheet.pages_per_sheet),
                  PdfStatus::ok);
        PageRenderer renderer(surface, setup);
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(stream.data()), stream.size());
        if (byte_by_byte)
            for (std::size_t i = 0; i < bytes.size(); ++i) renderer.feed(bytes.subspan(i, 1));
        else
            renderer.feed(bytes);
        r.status = renderer.finish();
    }
    r.pages = page_texts(run_tool({"pdftotext", "-layout", "-fixed", "7.2", path, "-"}));
    std::string info = run_tool({"pdfinfo", path});
    std::smatch m;
    if (std::regex_search(info, m, std::regex("Pages: +([0-9]+)"))) r.page_count = std::stoi(m[1]);
    if (std::regex_search(info, m, std::regex("Page size: +([0-9.]+ x [0-9.]+) pts")))
        r.page_size = m[1];
    r.bold_font = run_tool({"pdffonts", path}).find("Bold") != std::string::npos;
    std::string boxes = run_tool({"pdftotext", "-bbox", path, "-"});
    std::regex word("xMin=\"([-0-9.]+)\" yMin=\"([-0-9.]+)\" xMax=\"([-0-9.]+)\" "
                    "yMax=\"([-0-9.]+)\">([^<]*)</word>");
    for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word);
         it != std::sregex_iterator(); ++it) {
        const std::smatch& w = *it;
        r.boxes.push_back(
            {w[5], std::stod(w[1]), std::stod(w[2]), std::stod(w[3]), std::stod(w[4])});
        r.words.push_back({w[5], r.boxes.back().right - r.boxes.back().left});
    }
    r.cells = cell_lines(run_tool({"pdftotext", "-bbox", "-l", "1", path, "-"}));
    r.ink = ink(path);
    return r;
}

// The bytes from `from` up to (not including) `to`.
std::string cp437_upper_half(int from, int to) {
    std::string s;
    for (int b = from; b < to; ++b) s += char(b);
    return s;
}

struct StreamCase {
    const char* name;
    std::string stream;
    PrinterCodeSet codes;
    std::vector<std::string> pages;
    bool bold = false;
    std::vector<Word> widths = {}; // words whose width tells the pitch: 10 characters
    uint16_t page_length = 66;
    RendererText text = RendererText::cp437;
    // The first page read cell by cell, for text whose marks the layout text takes apart:
    // then `pages` holds only the number of pages.
    std::vector<std::string> cells = {};
    // Characters the monospaced face lacks that another installed face must draw (the
    // case is skipped where no TrueType face has one of them).
    std::u32string drawn_by_another_face = {};
};

// Whether an installed face with TrueType outlines has every one of the characters.
bool installed_faces_have(std::u32string_view characters) {
    for (char32_t c : characters) {
        char pattern[64];
        std::snprintf(pattern, sizeof pattern, ":charset=%x:fontformat=TrueType", unsigned(c));
        if (run_tool({"fc-list", pattern, "file"}).empty()) return false;
    }
    return true;
}

// Both ends count, and the stream has CR LF where page_lines, the expected text, has a bare line
// feed.
std::string lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\r\n";
    return s;
}

std::string repeated(std::string_view piece, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += piece;
    return s;
}

std::string page_lines(int from, int to) {
    std::string s;
    for (int i = from; i <= to; ++i) s += "line " + std::to_string(i) + "\n";
    return s;
}

// 10 characters: 72 points at pica, 42 condensed (17.1 cpi), 43.2 at PCL's 16.67.
constexpr double pica_word = 72, condensed_word = 42, pcl_compressed_word = 43.2;

const StreamCase stream_cases[] = {
    {"plain text",
     "Hello world\r\n  indented\r\n\r\nafter a blank line\r\n",
     no_codes(),
     {"Hello world\n  indented\n\nafter a blank line\n"}},
    {"form feed",
     "page one\r\n\x0c"
     "page two\r\n\x0c",
     no_codes(),
     {"page one\n", "page two\n"}},
    {"page length in lines", lines(1, 70), no_codes(), {page_lines(1, 66), page_lines(67, 70)}},
    {"tabs", "a\tb\r\n1234567\tc\r\n", no_codes(), {"a       b\n1234567 c\n"}},
    // "b" on the last line of page 2, "c" on the second of page 3 (the text of a page
    // reads back from its first line that holds any).
    {"runs of empty lines across pages",
     "a\r\n" + repeated("\r\n", 130) + "b\n\r\n\rc",
     no_codes(),
     {"a\n", "b\n", "c\n"}},
    {"compress on and off",
     "\x1b@\x0f"
     "CONDENSED!\x12"
     "\r\nPICAPICA10\r\n",
     epson_fx,
     {"CONDENSED!\nPICAPICA10\n"},
     false,
     {{"CONDENSED!", condensed_word}, {"PICAPICA10", pica_word}}},
    {"emphasised",
     "\x1b"
     "EBold\x1b"
     "F plain\r\n",
     no_codes(),
     {"Bold plain\n"},
     true},
    {"plain has no bold face", "plain only\r\n", no_codes(), {"plain only\n"}, false},
    {"NLQ by double strike (Epson FX)", "\x1bGnlq text\r\n", epson_fx, {"nlq text\n"}, true},
    {"NLQ as a quality (Epson LQ)", "\x1bx\x01nlq text\r\n", epson_lq, {"nlq text\n"}, false},
    {"Okidata's own compress and pica",
     "\x1d"
     "CONDENSED!\x1e\x1b"
     "0"
     "\r\nPICAPICA10\r\n",
     okidata,
     {"CONDENSED!\nPICAPICA10\n"},
     false,
     {{"CONDENSED!", condensed_word}, {"PICAPICA10", pica_word}}},
    {"laser codes",
     "\x1b"
     "E\x1b(10U\x1b&k2S"
     "COMPRESSED\x1b(s10H\r\n\x1b(s3BBOLDBOLD10\r\n",
     laser,
     {"COMPRESSED\nBOLDBOLD10\n"},
     true,
     {{"COMPRESSED", pcl_compressed_word}, {"BOLDBOLD10", pica_word}}},
    {"laser page of 59 lines",
     "\x1b"
     "E" +
         lines(1, 60),
     laser,
     {page_lines(1, 59), page_lines(60, 60)},
     false,
     {},
     59},
    {"unknown escape sequences",
     "A\x1bk\x01"
     "B\x1bK\x03\x00xyzC\x1b(t\x03\x00"
     "abcD\x1b[E\x1b"
     "3\x18"
     "F\r\n"s,
     no_codes(),
     {"ABCDEF\n"}},
    {"unknown PCL sequences",
     "\x1b"
     "E\x1b*p100x200YA\x1b&l66P\x1b(s4W1234B\r\n",
     laser,
     {"AB\n"}},
    {"box characters",
     "\xda\xc4\xc2\xc4\xbf\r\n\xb3 \xb3 \xb3\r\n\xc9\xcd\xbb\xb0\xdb\r\n",
     no_codes(),
     {"┌─┬─┐\n│ │ │\n╔═╗░█\n"}},
    // More glyphs than one-byte codes, so most take two bytes, whose second bytes include
    // the string delimiters and a carriage return; the delimiters as text too.
    {"every code page 437 character and the string delimiters",
     std::string(cp437_upper_half(0x80, 0xC0)) + "\r\n" + cp437_upper_half(0xC0, 0xFF) +
         "\r\n(x) \\ y)(\r\n",
     no_codes(),
     {"ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐\n"
      "└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\n"
      "(x) \\ y)(\n"}},
    {"UTF-8 line",
     "Caf\xc3\xa9 cr\xc3\xa8me \xe2\x82\xac 5\r\n",
     no_codes(),
     {"Café crème € 5\n"},
     false,
     {},
     66,
     RendererText::utf8},
    // Each wide character takes two cells. The monospaced face has no CJK glyphs: they
    // come from another installed face.
    {"CJK lines",
     "日本語の文.\r\na漢b 字  かな!\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"日本語の文.", "a漢b 字  かな!"},
     U"日本語の文漢字かな"},
    {"Korean and Chinese lines",
     "한국어 문장\r\n中文句子。\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"한국어 문장", "中文句子。"},
     U"한국어문장中文句子。"},
    {"Hebrew line",
     "abc \u05e9\u05dc\u05d5\u05dd def\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"abc \u05e9\u05dc\u05d5\u05dd def"},
     U"\u05e9\u05dc\u05d5\u05dd"},
    // An emoji comes from a face that has it, or is a stand-in: its text is kept either way.
    {"emoji",
     "smile \U0001F600 end\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"smile \U0001F600 end"}},
    // A character no face has (an unassigned code point) is drawn as a stand-in; the
    // text keeps it.
    {"a character no face has",
     "a\u0378b\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"a\u0378b"}},
    // A mark after its letter, at the start of a line (on the first cell), after a wide
    // character (on its second cell), two on one letter.
    {"combining marks",
     "cafe\u0301 na\u0308ive\r\n\u0301x 日\u0301y e\u0301\u0327z\r\n",
     no_codes(),
     {""},
     false,
     {},
     66,
     RendererText::utf8,
     {"cafe\u0301 na\u0308ive", "x\u0301 日\u0301y e\u0301\u0327z"}},
};

// GoogleTest finds this by the type of its argument and names a failing case with it instead of
// dumping its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

class StreamTable : public ::testing::TestWithParam<StreamCase> {};

TEST_P(StreamTable, PagesReadBackAsThePrinterWouldPrintThem) {
    const StreamCase& c = GetParam();
    if (!installed_faces_have(c.drawn_by_another_face))
        GTEST_SKIP() << "no installed TrueType face has the characters of this case";
    if (!c.drawn_by_another_face.empty()) {
        // Drawn: a line of them alone leaves ink on the page.
        std::string line;
        for (char32_t ch : c.drawn_by_another_face) append_utf8(line, ch);
        RendererSetup alone;
        alone.text = RendererText::utf8;
        EXPECT_GE(render(line + "\r\n", alone).ink, c.drawn_by_another_face.size() * 4);
    }
    RendererSetup setup;
    setup.codes = c.codes;
    setup.page_length = c.page_length;
    setup.text = c.text;
    for (bool byte_by_byte : {false, true}) {
        SCOPED_TRACE(byte_by_byte ? "fed byte by byte" : "fed whole");
        Rendered r = render(c.stream, setup, byte_by_byte);
        EXPECT_EQ(r.status, PdfStatus::ok);
        if (c.cells.empty())
            EXPECT_EQ(r.pages, c.pages);
        else
            EXPECT_EQ(r.cells, c.cells);
        EXPECT_EQ(r.page_count, int(c.pages.size()));
        EXPECT_EQ(r.page_size, "595.276 x 841.89");
        EXPECT_EQ(r.bold_font, c.bold);
        for (const Word& w : c.widths) {
            bool found = false;
            for (const Word& got : r.words)
                if (got.text == w.text) {
                    found = true;
                    EXPECT_NEAR(got.width, w.width, 1.0) << w.text;
                }
            EXPECT_TRUE(found) << w.text;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(PageRenderer, StreamTable, ::testing::ValuesIn(stream_cases),
                         [](const auto& test_case) {
                             std::string name;
                             // Test names take letters, digits and underscores, so "UTF-8 line"
                             // becomes UTF_8_line; rows must still differ after that. The cast
                             // keeps isalnum from getting a negative value.
                             for (const char* p = test_case.param.name; *p; ++p)
                                 name += std::isalnum(uint8_t(*p)) ? *p : '_';
                             return name;
                         });

TEST(PageRenderer, LetterPaperGivesLetterPages) {
    RendererSetup setup;
    setup.area.paper = paper_letter;
    setup.codes = no_codes();
    Rendered r = render("on letter\r\n", setup);
    EXPECT_EQ(r.page_size, "612 x 792");
    EXPECT_EQ(r.pages, std::vector<std::string>{"on letter\n"});
}

// The 66 line feeds use up the first page, the text stands on the second, and the CR LF after the
// form feed must not start a third. The page count is checked because the page texts would hide a
// blank third page.
TEST(PageRenderer, LinesAndFormFeedsAloneMakeBlankPagesButNoTrailingOne) {
    RendererSetup setup;
    setup.codes = no_codes();
    // A page of blank lines, a form feed on a fresh page, and a last line feed that only
    // moves the paper: two pages, as a printer would eject them.
    Rendered r = render(std::string(66, '\n') + "text\r\n\x0c\r\n", setup);
    EXPECT_EQ(r.page_count, 2);
}

TEST(PageRenderer, ManyPagesKeepTheirOrder) {
    RendererSetup setup;
    setup.codes = no_codes();
    std::string stream;
    std::vector<std::string> pages;
    for (int i = 1; i <= 40; ++i) {
        // The last page ends with a form feed too, which must not add a forty-first.
        stream += "page " + std::to_string(i) + "\r\n\x0c";
        pages.push_back("page " + std::to_string(i) + "\n");
    }
    Rendered r = render(stream, setup);
    EXPECT_EQ(r.status, PdfStatus::ok);
    EXPECT_EQ(r.pages, pages);
    EXPECT_EQ(r.page_count, 40);
}

// The document's structure as strict readers check it: ghostscript stops on any error
// and poppler names any syntax fault (a cross-reference table that needs repair, say).
TEST(PageRenderer, DocumentsReadWithoutErrors) {
    TempDir dir;
    std::string path = dir.file("out.pdf");
    {
        std::ofstream out(path, std::ios::binary);
        PdfSurface surface;
        ASSERT_EQ(surface.open(paper_a4,
                               [&out](std::span<const uint8_t> b) {
                                   out.write(reinterpret_cast<const char*>(b.data()),
                                             std::streamsize(b.size()));
                                   return bool(out);
                               }),
                  PdfStatus::ok);
        RendererSetup setup;
        setup.codes = no_codes();
        PageRenderer renderer(surface, setup);
        std::string stream = "plain \x1b"
                             "Ebold\x1b"
                             "F\r\n\x0f"
                             "compressed\x12\r\n\x0c";
        stream += cp437_upper_half(0x80, 0xFF) + "\r\n";
        renderer.feed({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
        // Text from other faces among the monospaced face's, in every order.
        renderer.set_text(RendererText::utf8);
        std::string_view mixed =
            "漢字 a漢b 字\u0301 \u05e9\u05dc\u05d5\u05dd e\u0301 \U0001F600x\u0378\r\n"
            "\u05e9\u05b8\u05dc \uff21\uff22 caf\u00e9 \u65e5\u672c\r\n";
        renderer.feed(as_bytes(mixed));
        ASSERT_EQ(renderer.finish(), PdfStatus::ok);
    }
    std::string ghostscript = run_tool({"gs", "-q", "-dNOPAUSE", "-dBATCH", "-dPDFSTOPONERROR",
                                        "-sDEVICE=nullpage", "-sstdout=%stderr", path},
                                       true);
    EXPECT_EQ(ghostscript, "");
    std::string poppler = run_tool({"pdftotext", path, "/dev/null"}, true);
    EXPECT_EQ(poppler, "");
}

// A destination that stops taking the document fails it, however far it got.
TEST(PageRenderer, DestinationThatStopsTakingBytesFailsTheDocument) {
    for (std::size_t taken : {std::size_t(0), std::size_t(100000)}) {
        PdfSurface surface;
        std::size_t total = 0;
        PdfStatus opened = surface.open(paper_a4, [&total, taken](std::span<const uint8_t> b) {
            total += b.size();
            return total <= taken;
        });
        if (opened != PdfStatus::ok) {
            EXPECT_EQ(opened, PdfStatus::write_failed);
            continue;
        }
        RendererSetup setup;
        setup.codes = no_codes();
        PageRenderer renderer(surface, setup);
        for (int page = 0; page < 200; ++page) {
            std::string stream = lines(1, 66);
            renderer.feed({reinterpret_cast<const uint8_t*>(stream.data()), stream.size()});
        }
        EXPECT_EQ(renderer.finish(), PdfStatus::write_failed) << taken;
    }
}

TEST(PageRenderer, CutOffSequenceAtTheEndIsDropped) {
    RendererSetup setup;
    setup.codes = no_codes();
    // ESC K is followed by a two-byte count and its data, as in the table's row with 3 bytes. Here
    // the stream ends after the first count byte.
    Rendered r = render("kept\x1bK\x05", setup);
    EXPECT_EQ(r.status, PdfStatus::ok);
    EXPECT_EQ(r.pages, std::vector<std::string>{"kept\n"});
}

} // namespace

namespace {

// Every byte value after ESC (with zero parameters and zero-length data), and for PCL
// every family with a value: the renderer never fails the document, the sequences print
// nothing, and the text after them prints.
TEST(PageRenderer, AnyEscapeSequenceIsSkippedAndTheTextAfterItPrints) {
    for (bool pcl : {false, true}) {
        std::string stream;
        // The five zero bytes serve as parameters and as counts, so a sequence that carries data
        // has none to swallow and the next ESC is read as one.
        for (int b = 0; b < 256; ++b) stream += "\x1b"s + char(b) + std::string(5, '\0');
        // Puts 0x21 to 0x2F after ESC. In s1x2Y the small x goes on with the same sequence and the
        // capital Y ends it.
        if (pcl)
            for (int b = 0x21; b < 0x30; ++b) stream += "\x1b"s + char(b) + "s1x2Y";
        else
            stream += "\x1c@";
        stream += "after\r\n";
        RendererSetup setup;
        // The code set decides the dialect: the laser codes make the renderer read PCL.
        setup.codes = pcl ? laser : no_codes();
        Rendered r = render(stream, setup);
        EXPECT_EQ(r.status, PdfStatus::ok);
        EXPECT_EQ(r.pages, std::vector<std::string>{"after\n"});
    }
}

} // namespace

namespace {

// The ending needs a name before it: .pdf alone is refused, a/b.Pdf is accepted.
TEST(PdfOutput, NamesEndingInPdfInAnyCaseArePdfDocuments) {
    struct Case {
        const char* name;
        bool pdf;
    };
    constexpr Case cases[] = {{"report.pdf", true}, {"REPORT.PDF", true},   {"a/b.Pdf", true},
                              {".pdf", false},      {"report.pdfx", false}, {"report.prn", false},
                              {"pdf", false},       {"report_pdf", false}};
    for (const Case& c : cases) EXPECT_EQ(is_pdf_name(c.name), c.pdf) << c.name;
}

} // namespace

namespace {

// The pages of a formatted copy: the PDF holds as many as the preview counts, and where
// the formatter ends its pages with form feeds, as many as the printer gets (a page never
// ends one line before its form feed, nor splits the page header).
TEST(PageRenderer, PdfPagesAreTheFormattersPages) {
    std::string text;
    for (int i = 1; i <= 200; ++i) text += (i % 7 == 0 ? "\n\n" : "") + std::to_string(i) + "\n";
    const std::string header = repeated("HEADER LINE\r\n", 5) + "\r\n";
    for (uint16_t page_length : {1, 3, 59, 66, 255})
        for (uint8_t mode = 0; mode < 4; ++mode)
            for (bool with_header : {false, true}) {
                SCOPED_TRACE(::testing::Message() << "page length " << page_length << ", mode "
                                                  << int(mode) << (with_header ? ", header" : ""));
                FormatterOptions options;
                options.print_mode = mode;
                options.page_length = page_length;
                options.body_lines = page_length;
                options.header = with_header;
                StringSink sink;
                PageFormatter formatter(sink, {});
                formatter.begin_copy(options, as_bytes(header));
                formatter.feed(as_bytes(text));
                formatter.end_copy();
                RendererSetup setup;
                setup.codes = no_codes();
                setup.page_length = most_lines_on_a_page(options);
                Rendered r = render(sink.bytes, setup);
                auto form_feeds = std::count(sink.bytes.begin(), sink.bytes.end(), '\f');
                // In mode 0 the stream holds no form feed: the paper's length alone divides
                // it, and a header taller than the page goes on as on continuous paper.
                if (mode != 0 || !with_header || page_length > 6) {
                    EXPECT_EQ(r.page_count, int(formatter.pages_with_text()));
                }
                if (mode != 0) {
                    EXPECT_EQ(r.page_count, form_feeds);
                }
            }
}

constexpr double mm = 72 / 25.4;

void expect_inside(const Rendered& r, const PrintableArea& area) {
    ASSERT_FALSE(r.boxes.empty());
    for (const Box& b : r.boxes) {
        EXPECT_GE(b.left, area.left - 0.05) << b.text;
        EXPECT_GE(b.top, area.top - 0.05) << b.text;
        EXPECT_LE(b.right, area.paper.width - area.right + 0.05) << b.text;
        EXPECT_LE(b.bottom, area.paper.height - area.bottom + 0.05) << b.text;
    }
}

// One line of `columns` characters: digits, each tenth one a letter.
std::string ruler(int columns) {
    std::string line;
    for (int i = 0; i < columns; ++i)
        line += i % 10 == 9 ? char('A' + i / 10 % 26) : char('0' + i % 10);
    return line;
}

// Lines as wide as the settings make them print in the pitch the settings choose, with no
// code in the stream to say it, and every character of them: a line wider than the
// settings' lines shrinks its page to hold it.
TEST(PageLayout, EveryLineTheFormatterWrotePrintsWhole) {
    struct Case {
        const char* name;
        bool compressed;
        uint16_t columns;
        int line_width;
        double word_width; // the line's width on the paper, 0 = not known beforehand
    };
    const Case cases[] = {
        {"compress from the settings, 132 columns", true, 132, 132, 132 * 42 / 10.0},
        {"pica, 80 columns", false, 80, 80, 576},
        {"pica, a line wider than the settings'", false, 80, 300, 0},
        {"compress, a 250-column right margin", true, 250, 250, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RendererSetup setup;
        setup.codes = no_codes();
        setup.compressed = c.compressed;
        setup.columns = c.columns;
        std::string line = ruler(c.line_width);
        Rendered r = render("first\r\n" + line + "\r\nlast\r\n", setup);
        ASSERT_EQ(r.status, PdfStatus::ok);
        bool found = false;
        for (const Box& b : r.boxes)
            if (b.text == line) {
                found = true;
                if (c.word_width > 0) {
                    EXPECT_NEAR(b.right - b.left, c.word_width, 0.5);
                }
            }
        EXPECT_TRUE(found) << "the line was cut";
        expect_inside(r, setup.area);
    }
}

// The page lies inside the part of the paper the printer reaches, the page header's top
// border and the first and last columns included, scaled alike both ways to fit.
TEST(PageLayout, PagesLieInsideThePrintableArea) {
    std::string page = "\xc9" + std::string(78, '\xcd') + "\xbb\r\n";
    for (int i = 2; i < 66; ++i) page += "\xba" + ruler(78) + "\xba\r\n";
    page += "\xc8" + std::string(78, '\xcd') + "\xbc\r\n";
    for (PaperSize paper : {paper_letter, paper_a4})
        for (double margin : {4.23 * mm, 6 * mm, 20 * mm}) {
            SCOPED_TRACE(::testing::Message() << paper.width << " wide, margin " << margin);
            RendererSetup setup;
            setup.codes = no_codes();
            setup.area = {paper, margin, margin, margin, margin};
            Rendered r = render(page, setup);
            ASSERT_EQ(r.status, PdfStatus::ok);
            ASSERT_EQ(r.pages.size(), 1u);
            expect_inside(r, setup.area);
            // Every line whole.
            int ruled = 0;
            for (const Box& b : r.boxes) ruled += b.text == "║" + ruler(78) + "║";
            EXPECT_EQ(ruled, 64);
        }
}

// A long page is scaled down as a whole: its glyphs keep the face's proportions.
TEST(PageLayout, LongPagesKeepTheGlyphsProportions) {
    auto proportion = [](uint16_t page_length) {
        RendererSetup setup;
        setup.codes = no_codes();
        setup.page_length = page_length;
        setup.area = {paper_a4, 6 * mm, 6 * mm, 6 * mm, 6 * mm};
        std::string stream;
        for (int i = 0; i < page_length; ++i) stream += "MMMMMMMMMM\r\n";
        Rendered r = render(stream, setup);
        EXPECT_EQ(r.page_count, 1);
        EXPECT_EQ(int(r.boxes.size()), int(page_length));
        expect_inside(r, setup.area);
        const Box& b = r.boxes.at(0);
        return (b.right - b.left) / (b.bottom - b.top);
    };
    double own = proportion(66);
    double ratio = proportion(255) / own;
    EXPECT_GE(ratio, 0.8);
    EXPECT_LE(ratio, 1.25);
}

RendererSetup utf8_setup() {
    RendererSetup setup;
    setup.codes = no_codes();
    setup.text = RendererText::utf8;
    return setup;
}

// A word whose letters carry combining marks reads back whole, each mark after its
// letter, as search and copy in a reader take it.
TEST(PageRenderer, WordsWithCombiningMarksReadBackWhole) {
    Rendered r = render("Cafe\u0301 cre\u0300me bru\u0302le\u0301e\u0301\u0327\r\n", utf8_setup());
    ASSERT_EQ(r.status, PdfStatus::ok);
    std::vector<std::string> words;
    for (const Box& b : r.boxes) words.push_back(b.text);
    EXPECT_EQ(words, (std::vector<std::string>{"Cafe\u0301", "cre\u0300me",
                                               "bru\u0302le\u0301e\u0301\u0327"}));
}

// A character no installed face has leaves a visible stand-in on the page, and the text a
// reader copies keeps the character itself.
TEST(PageRenderer, ACharacterNoFaceHasIsAVisibleStandIn) {
    Rendered r = render("\u0378\u0379\r\n", utf8_setup());
    EXPECT_EQ(r.status, PdfStatus::ok);
    EXPECT_GT(r.ink, 0u);
    EXPECT_EQ(r.pages, std::vector<std::string>{"\u0378\u0379\n"});
}

// The document's title is the name of the first file printed into it, read as UTF-8 where
// it is valid UTF-8 and as code page 437 bytes elsewhere.
// The options chosen for PDF files make their page; what is not chosen, or not known, is
// left as it is: the locale's paper, portrait, one page a sheet.
TEST(PdfOutput, ThePageOfADocumentForAFileIsTheOneChosenForPdfFiles) {
    struct Case {
        std::vector<std::pair<const char*, const char*>> chosen;
        double width;
        Orientation orientation;
        int per_sheet;
    };
    const double locale_width = default_paper().width;
    const Case cases[] = {
        {{}, locale_width, Orientation::portrait, 1},
        {{{"media", "na_letter_8.5x11in"}}, paper_letter.width, Orientation::portrait, 1},
        {{{"media", "iso_a4_210x297mm"}, {"orientation-requested", "4"}},
         paper_a4.width,
         Orientation::landscape,
         1},
        {{{"number-up", "2"}}, locale_width, Orientation::portrait, 2},
        {{{"number-up", "4"}, {"orientation-requested", "3"}},
         locale_width,
         Orientation::portrait,
         4},
        {{{"number-up", "3"}, {"media", "iso_a3_297x420mm"}},
         locale_width,
         Orientation::portrait,
         1},
    };
    for (const Case& c : cases) {
        PrinterChoices choices;
        for (const auto& [name, value] : c.chosen)
            set_queue_option(choices, std::string(pdf_files_options), name, value);
        set_queue_option(choices, "psq", "number-up", "4"); // a queue's choice is its own
        PdfFilePage page = pdf_file_page(choices);
        std::string named = c.chosen.empty() ? "nothing" : c.chosen.front().second;
        EXPECT_NEAR(page.area.paper.width, c.width, 0.01) << named;
        EXPECT_EQ(page.layout.orientation, c.orientation) << named;
        EXPECT_EQ(page.layout.pages_per_sheet, c.per_sheet) << named;
        EXPECT_GT(page.area.left, 15) << "about 6 mm: " << named;
    }
}

TEST(PdfOutput, TheDocumentIsTitledWithTheFirstFilesName) {
    struct Case {
        const char* first;
        const char* title;
    };
    constexpr Case cases[] = {{"notes.txt", "notes.txt"},
                              {"r\xc3\xa9sum\xc3\xa9 \xe6\x97\xa5.txt", "résumé 日.txt"},
                              {"\x82t\x82.txt", "été.txt"}};
    for (const Case& c : cases) {
        TempDir dir;
        std::string path = dir.file("out.pdf");
        {
            PdfOutput pdf;
            ASSERT_EQ(pdf_output_to_file(pdf, path, pdf_file_page({})), DosError::ok);
            pdf_output_set_title(pdf, c.first);
            pdf_output_set_title(pdf, "second.txt");
            std::string_view text = "text\r\n";
            ASSERT_TRUE(pdf_output_write(pdf, as_bytes(text)));
            ASSERT_TRUE(pdf_output_close(pdf));
        }
        std::string info = run_tool({"pdfinfo", path});
        std::smatch m;
        ASSERT_TRUE(std::regex_search(info, m, std::regex("Title: +([^\n]*)\n"))) << info;
        EXPECT_EQ(m[1], c.title);
    }
}

// Pages two or four to a sheet, on the sheet as fed or turned: as many sheets as that
// takes, each page whole in its own part of the sheet, in reading order.
TEST(PageLayout, PagesPerSheetAndOrientation) {
    struct Case {
        Orientation orientation;
        uint8_t per_sheet;
        const char* sheet_size;
        int sheets;
    };
    const Case cases[] = {{Orientation::landscape, 2, "841.89 x 595.276", 3},
                          {Orientation::portrait, 2, "595.276 x 841.89", 3},
                          {Orientation::portrait, 4, "595.276 x 841.89", 2},
                          {Orientation::landscape, 1, "841.89 x 595.276", 5}};
    std::string stream;
    for (int page = 1; page <= 5; ++page)
        stream += "top of page " + std::to_string(page) + "\r\n" + std::string(64, '\n') +
                  "end of page " + std::to_string(page) + "\r\n\x0c";
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << int(c.per_sheet) << " a sheet, "
                     << (c.orientation == Orientation::landscape ? "landscape" : "portrait"));
        RendererSetup setup;
        setup.codes = no_codes();
        setup.area = {paper_a4, 6 * mm, 6 * mm, 6 * mm, 6 * mm};
        setup.sheet = {c.orientation, c.per_sheet};
        Rendered r = render(stream, setup);
        ASSERT_EQ(r.status, PdfStatus::ok);
        EXPECT_EQ(r.page_count, c.sheets);
        EXPECT_EQ(r.page_size, c.sheet_size);
        PrintableArea sheet = setup.area;
        sheet.paper = sheet_size(setup);
        expect_inside(r, sheet);
        // Each page's top line above its last, and the pages of a sheet apart.
        std::vector<const Box*> tops, ends;
        for (const Box& b : r.boxes) {
            if (b.text == "top") tops.push_back(&b);
            if (b.text == "end") ends.push_back(&b);
        }
        ASSERT_EQ(tops.size(), 5u);
        ASSERT_EQ(ends.size(), 5u);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_LT(tops[i]->bottom, ends[i]->top) << i;
        if (c.per_sheet >= 2) {
            bool side_by_side = c.orientation == Orientation::landscape || c.per_sheet == 4;
            if (side_by_side) {
                EXPECT_LT(tops[0]->right, tops[1]->left);
            } else {
                EXPECT_LT(ends[0]->bottom, tops[1]->top);
            }
        }
    }
}

} // namespace
