// The formatter on long inputs (past its buffers, lines without a right margin, line
// number wrap-around) and the page header.
#include "browser/file_table.h"
#include "print/page_header.h"
#include "print_test_support.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

class FormatterStream : public ScriptedTest {};

// Text of many lines of varied lengths and blanks, some longer than the line.
std::string long_text(std::size_t bytes) {
    std::string s;
    uint32_t seed = 12345;
    while (s.size() < bytes) {
        seed = seed * 1103515245 + 12345;
        std::size_t words = (seed >> 16) % 14;
        for (std::size_t w = 0; w < words; ++w) {
            seed = seed * 1103515245 + 12345;
            s += std::string(1 + (seed >> 16) % 11, char('a' + w % 26));
            s += (seed >> 8) % 5 == 0 ? "\t" : (seed >> 9) % 7 == 0 ? ",  " : " ";
        }
        s += (seed >> 20) % 9 == 0 ? "\n\n\n" : "\n";
    }
    return s;
}

TEST_F(FormatterStream, LongTextIsTheSameInAnyBlocks) {
    std::string text = long_text(600 * 1024);
    struct Settings {
        uint8_t mode;
        uint16_t right;
        uint8_t numbers, strip;
    } variants[] = {{0, 30, 1, 0}, {2, 50, 0, 1}, {3, 0, 1, 0}};
    for (const Settings& v : variants) {
        settings = default_settings();
        settings.print_mode = v.mode;
        settings.right_margin = v.right;
        settings.line_numbers = v.numbers;
        settings.linefeed_strip = v.strip;
        settings.header_off = 1;
        std::string whole = format_copy(text, text.size());
        ASSERT_GT(whole.size(), text.size() / 2);
        for (std::size_t block :
             {std::size_t(1), std::size_t(977), std::size_t(2560), std::size_t(65536)}) {
            std::string got = format_copy(text, block);
            ASSERT_EQ(got.size(), whole.size())
                << "mode " << int(v.mode) << ", blocks of " << block;
            ASSERT_TRUE(got == whole) << "mode " << int(v.mode) << ", blocks of " << block;
        }
    }
}

TEST_F(FormatterStream, AHugeLineWithoutMarginKeepsOrTrimsItsBlanks) {
    settings.right_margin = 0;
    std::string trimmed = std::string(300000, 'a') + std::string(200000, ' ') + "\nb";
    std::string kept = std::string(10, 'a') + std::string(200000, ' ') + "c";
    for (std::size_t block : {std::size_t(4096), std::size_t(65536), trimmed.size()}) {
        EXPECT_TRUE(format_copy(trimmed, block) == std::string(300000, 'a') + "\r\nb\r\f") << block;
        EXPECT_TRUE(format_copy(kept, block) == kept + "\r\f") << block;
    }
}

TEST_F(FormatterStream, LineNumbersWrapFrom65535ToBlank) {
    settings.line_numbers = 1;
    settings.body_lines = 0;
    std::string text;
    for (int i = 0; i < 65537; ++i) text += "x\n";
    std::string out = format_copy(text, 2560);
    EXPECT_NE(out.find("\r\n65535 x\r\n      x\r\n    1 x\r\n"), std::string::npos);
}

// Keeps the bytes and the offsets at which pages were reported ended.
struct PageEndSink final : PrintSink {
    std::string bytes;
    std::vector<std::pair<std::size_t, bool>> ends; // offset, by form feed
    AbortStatus text(std::span<const uint8_t> b) override {
        bytes.append(b.begin(), b.end());
        return AbortStatus::none;
    }
    void codes(std::span<const uint8_t> b) override { bytes.append(b.begin(), b.end()); }
    void page_ended(bool by_form_feed) override { ends.emplace_back(bytes.size(), by_form_feed); }
};

struct StreamVariant {
    const char* name;
    uint8_t mode;
    uint16_t right;
    uint8_t numbers, strip;
    uint16_t page_length, body_lines;
    bool utf8, trim;
};
constexpr StreamVariant stream_variants[] = {
    {"mode 0, numbers, margin 30", 0, 30, 1, 0, 66, 58, false, false},
    {"mode 1, short pages", 1, 80, 0, 0, 3, 2, false, false},
    {"mode 2, line feeds joined, blanks trimmed", 2, 50, 0, 1, 10, 8, false, true},
    {"mode 3, no margin, numbers", 3, 0, 1, 0, 66, 58, false, false},
    {"mode 0, pages of 3 lines, UTF-8", 0, 40, 0, 0, 3, 3, true, false},
};

FormatterOptions variant_options(const StreamVariant& v) {
    settings = default_settings();
    settings.print_mode = v.mode;
    settings.right_margin = v.right;
    settings.line_numbers = v.numbers;
    settings.linefeed_strip = v.strip;
    settings.page_length = v.page_length;
    settings.body_lines = v.body_lines;
    settings.trim_leading = v.trim;
    settings.header_off = 1;
    FormatterOptions o = formatter_options(settings);
    o.utf8_text = v.utf8;
    return o;
}

// Text with form feeds, tabs, long words and multi-byte characters among its lines.
std::string mixed_text(std::size_t bytes) {
    std::string s = long_text(bytes);
    for (std::size_t at = 997; at < s.size(); at += 4999) s.insert(at, "");
    for (std::size_t at = 331; at < s.size(); at += 2111) s.insert(at, "Ã©â");
    return s;
}

// A copy stopped after every block and resumed by a formatter of its own from where it
// stood formats exactly the bytes of one formatter fed the whole text.
TEST_F(FormatterStream, ACopyResumedFromItsPointAfterEveryBlockIsTheSameCopy) {
    std::string text = mixed_text(200 * 1024);
    for (const StreamVariant& v : stream_variants) {
        FormatterOptions o = variant_options(v);
        std::string whole = format_copy(text, text.size(), o);
        for (std::size_t block : {std::size_t(7), std::size_t(4093), std::size_t(65536)}) {
            StringSink sink;
            auto first = std::make_unique<PageFormatter>(sink, AbortProbe{});
            first->begin_copy(o, {});
            for (std::size_t i = 0; i < text.size(); i += block) {
                FormatterResumePoint point = first->resume_point();
                first = std::make_unique<PageFormatter>(sink, AbortProbe{});
                first->resume(o, point);
                first->feed(as_bytes(std::string_view(text).substr(i, block)));
            }
            first->end_copy();
            ASSERT_TRUE(sink.bytes == whole) << v.name << ", blocks of " << block;
        }
    }
}

// With page ends reported the bytes are the same; a page ended by the form feed code is
// reported right after the code, a full mode 0 page after the line end that follows it.
TEST_F(FormatterStream, PageEndsAreReportedWhereThePagesEnd) {
    std::string text = mixed_text(64 * 1024);
    for (const StreamVariant& v : stream_variants) {
        FormatterOptions o = variant_options(v);
        std::string plain = format_copy(text, 2560, o);
        o.report_page_ends = true;
        PageEndSink sink;
        PageFormatter formatter(sink, {});
        formatter.begin_copy(o, {});
        for (std::size_t i = 0; i < text.size(); i += 2560)
            formatter.feed(as_bytes(std::string_view(text).substr(i, 2560)));
        uint32_t pages = formatter.state().page_number;
        formatter.end_copy();
        ASSERT_TRUE(sink.bytes == plain) << v.name;
        ASSERT_EQ(sink.ends.size(), pages - 1) << v.name;
        std::size_t form_feeds = 0;
        for (auto [at, by_form_feed] : sink.ends) {
            if (by_form_feed) {
                ++form_feeds;
                EXPECT_EQ(sink.bytes[at - 1], '\f') << v.name << " at " << at;
            } else {
                EXPECT_EQ(v.mode, 0) << v.name;
                EXPECT_EQ(sink.bytes.substr(at - 2, 2), "\r\n") << v.name << " at " << at;
            }
        }
        EXPECT_EQ(form_feeds, std::size_t(std::count(plain.begin(), plain.end() - 1, '\f')))
            << v.name << ": every form feed but the final one ends a page";
    }
}

TEST(FormatterProbe, AStopEndsTheCopyWhereTheProbeWasAskedWhateverTheBlocks) {
    settings = default_settings();
    settings.right_margin = 0;
    std::string text(3 * abort_probe_stride, 'x');
    std::string before_stop(abort_probe_stride, 'x');
    for (std::size_t block : {std::size_t(1), std::size_t(1000), text.size()}) {
        int asked = 0;
        auto stop_at_once = [&asked] {
            ++asked;
            return AbortStatus::all;
        };
        std::string out = format_copy(text, block, formatter_options(settings), {}, stop_at_once);
        EXPECT_EQ(asked, 1) << "blocks of " << block;
        EXPECT_EQ(out, before_stop + "\r\f") << "blocks of " << block;
    }
}

TEST_F(FormatterStream, HeaderBoxWithTheDatesOfPrintingAndOfTheFile) {
    TempDir dir;
    dir.write("NOTES.TXT", "hello\n");
    DosHandle h = dos_no_handle;
    ASSERT_EQ(dos_open(dir.file("NOTES.TXT"), DosAccess::read_write, h), DosError::ok);
    // 14 March 2001, 13:07 in the DOS words.
    ASSERT_EQ(dos_set_file_time(h, uint16_t(13 << 11 | 7 << 5),
                                uint16_t((2001 - 1980) << 9 | 3 << 5 | 14)),
              DosError::ok);
    settings.header_off = 0;
    std::vector<uint8_t> header = page_header("notes.txt", h);
    std::string out = format_copy("hello\n", 2560, std::string(header.begin(), header.end()));
    EXPECT_EQ(dos_close(h), DosError::ok);
    auto line = [](std::initializer_list<std::pair<uint8_t, int>> runs) {
        std::string s;
        for (auto [ch, n] : runs) s += std::string(std::size_t(n), char(ch));
        return s + "\r\n";
    };
    std::string expected = line({{218, 1}, {196, 15}, {194, 1}, {196, 60}, {191, 1}}) +
                           "\xB3 Filename:     \xB3 NOTES.TXT" + std::string(50, ' ') + "\xB3\r\n" +
                           line({{195, 1},
                                 {196, 15},
                                 {197, 1},
                                 {196, 25},
                                 {194, 1},
                                 {196, 10},
                                 {194, 1},
                                 {196, 23},
                                 {180, 1}}) +
                           "\xB3 Current date: \xB3 Jan.  5 1992  10:00 AM  \xB3"
                           "File Date:\xB3 Mar. 14 2001   1:07 PM\xB3\r\n" +
                           line({{192, 1},
                                 {196, 15},
                                 {193, 1},
                                 {196, 25},
                                 {193, 1},
                                 {196, 10},
                                 {193, 1},
                                 {196, 23},
                                 {217, 1}}) +
                           "\r\n" + "hello\r\n\r\f";
    EXPECT_EQ(visible(out), visible(expected));
    for (std::size_t at = 0, n = 0; n < 5; ++n, at = out.find("\r\n", at) + 2)
        EXPECT_EQ(out.find("\r\n", at) - at, 78u) << "header line " << n + 1;
}

} // namespace
