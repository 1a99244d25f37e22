// View pages: the pages shown are the redirect's text split where its pages end, as many
// as the page count preview counts; the keys and buttons that move through them; P that
// prints from the page shown; long work that Esc ends.
#include "browser/file_list.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "platform/mouse_driver.h"
#include "print/job.h"
#include "print/output.h"
#include "print/page_view.h"
#include "print/paged_file.h"
#include "print/preview.h"
#include "print/print_menu.h"
#include "print_files_fixture.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PageView : public PrintFilesTest {
  protected:
    std::string redirected() {
        std::filesystem::remove(dir.file("red.txt"));
        OutputState out;
        out.redirecting = true;
        EXPECT_EQ(create_output_file(out, "red.txt"), DosError::ok);
        run_redirect_job(out, list, print_request(list));
        return dir.read("red.txt");
    }
    std::string printed() {
        std::string text = dir.read("out.prn");
        std::filesystem::remove(dir.file("out.prn"));
        return text;
    }
    void view() { view_pages(print_request(list)); }
};

std::string status_line() {
    return row_text(24);
}

// Paragraphs of words (no digits, so that line numbers stand out), runs of empty lines,
// form feeds, tabs and a line longer than the margins.
std::string sample_text(int paragraphs) {
    std::string s;
    for (int p = 0; p < paragraphs; ++p) {
        for (int line = 0; line <= p % 5; ++line)
            s += "\tword" + std::string(std::size_t(p % 7), 'x') + " and more words here\n";
        s += std::string(std::size_t(p % 4), '\n');
        if (p % 9 == 8) s += "\f";
        if (p % 11 == 5) s += std::string(130, 'w') + " tail\n";
    }
    return s;
}

std::vector<std::string> split_at_form_feeds(const std::string& text) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == '\f')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

// Over modes, the header, line numbers and short and long pages, the pages are the
// redirect's text cut at its form feeds (in mode 0 a full page ends without one, so a
// piece between two form feeds may hold several pages), and there are as many as the page
// count preview counts; what follows the last page holds no text.
TEST_F(PageView, ThePagesAreTheRedirectSplitAtItsFormFeeds) {
    struct Layout {
        uint16_t page_length, body_lines;
    };
    std::string text = sample_text(60);
    show({{"a.txt", text}});
    for (uint8_t mode = 0; mode < 4; ++mode)
        for (bool header : {false, true})
            for (bool numbers : {false, true})
                for (Layout layout : {Layout{3, 3}, Layout{66, 58}, Layout{5, 3}}) {
                    settings.print_mode = mode;
                    settings.header_off = !header;
                    settings.line_numbers = numbers;
                    settings.page_length = layout.page_length;
                    settings.body_lines = layout.body_lines;
                    std::string what = "mode " + std::to_string(mode) + (header ? ", header" : "") +
                                       (numbers ? ", numbers" : "") + ", page of " +
                                       std::to_string(layout.page_length);
                    std::string redirect = redirected();
                    PagedFile paged;
                    ASSERT_TRUE(paged.open(cursor_file(list))) << what;
                    ASSERT_TRUE(paged.find_all([] { return true; })) << what;
                    uint32_t count = paged.pages_found();
                    EXPECT_EQ(count, run_preview_job(cursor_file(list), {}).last_copy_pages)
                        << what;
                    std::vector<std::string> pieces = split_at_form_feeds(redirect);
                    std::size_t piece = 0;
                    std::string run;
                    for (uint32_t page = 1; page <= count; ++page) {
                        PagedFile::PageText shown = paged.page_text(page);
                        run += shown.bytes;
                        if (mode != 0 && page < count) {
                            EXPECT_TRUE(shown.by_form_feed) << what << ", page " << page;
                        }
                        if (!shown.by_form_feed && page < count) continue;
                        ASSERT_LT(piece, pieces.size()) << what;
                        if (shown.by_form_feed) {
                            EXPECT_EQ(run, pieces[piece]) << what << ", page " << page;
                            run.clear();
                            ++piece;
                        }
                    }
                    std::string rest = piece < pieces.size() ? pieces[piece] : "";
                    ASSERT_EQ(rest.substr(0, run.size()), run) << what << ": the last page";
                    EXPECT_EQ(rest.substr(run.size()).find_first_not_of("\r\n 0123456789"),
                              std::string::npos)
                        << what << ": after the last page, " << rest.substr(run.size());
                    EXPECT_EQ(piece + 1, pieces.size()) << what;
                }
}

// A UTF-8 file's pages hold its own characters, as its redirect does, and count as its
// print does.
TEST_F(PageView, TheCountOfAUtf8FileIsThePrintsCount) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "\xC3\xA9t\xC3\xA9 " + std::string(std::size_t(i % 90), 'a') + " \xE6\x97\xA5\n";
    show({{"u.txt", text}});
    settings.right_margin = 40;
    for (uint8_t mode = 0; mode < 4; ++mode) {
        settings.print_mode = mode;
        PagedFile paged;
        ASSERT_TRUE(paged.open(cursor_file(list)));
        ASSERT_TRUE(paged.find_all([] { return true; }));
        EXPECT_EQ(paged.pages_found(), run_preview_job(cursor_file(list), {}).last_copy_pages)
            << "mode " << int(mode);
        std::string all;
        for (uint32_t page = 1; page <= paged.pages_found(); ++page) {
            PagedFile::PageText shown = paged.page_text(page);
            all += shown.bytes + (shown.by_form_feed ? "\f" : "");
        }
        EXPECT_EQ(all, redirected()) << "mode " << int(mode);
    }
}

// The rows of a page start at any row the page reaches, in a file far larger than the
// stretch of input between two resume points.
TEST_F(PageView, RowsFromAnyRowOfAnyPage) {
    settings.print_mode = 1;
    settings.line_numbers = 1;
    settings.body_lines = 0; // one page, as long as the file
    std::string text;
    for (int i = 1; i <= 40000; ++i) text += "line of the only page\n";
    show({{"a.txt", text}});
    PagedFile paged;
    ASSERT_TRUE(paged.open(cursor_file(list)));
    ASSERT_TRUE(paged.find_all([] { return true; }));
    EXPECT_EQ(paged.pages_found(), 1u);
    for (uint64_t top : {uint64_t(0), uint64_t(1), uint64_t(5000), uint64_t(39990)}) {
        std::vector<std::string> rows = paged.rows(1, top, 3);
        ASSERT_EQ(rows.size(), 3u) << top;
        for (uint64_t i = 0; i < 3; ++i) {
            std::string number = std::to_string(top + i);
            std::string expected = top + i == 0 ? ""
                                                : std::string(5 - number.size(), ' ') + number +
                                                      " line of the only page";
            EXPECT_EQ(rows[i], expected) << "row " << top + i;
        }
    }
    EXPECT_EQ(paged.rows(1, 40000, 3).size(), 2u) << "the last row and the number after it";
}

// The screen shows the page's rows from the top, the page and the pitch on the status
// line; PgDn and PgUp move a page, Esc leaves.
TEST_F(PageView, ATwoPageFileShownPageByPage) {
    settings.print_mode = 1;
    std::string text;
    for (int i = 1; i <= 70; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"two.txt", text}});
    then_check([] {
        EXPECT_EQ(row_text(0, 0, 6), "line 1");
        EXPECT_EQ(row_text(23, 0, 7), "line 24");
        EXPECT_EQ(status_line().substr(1, 12), "two.txt     ");
        EXPECT_EQ(status_line().substr(14, 20), "Page 1 of 2         ");
        EXPECT_EQ(status_line().substr(35, 11), "Pica 10 cpi");
        EXPECT_EQ(status_line().substr(53, 27), "[Esc] [PgUp] [PgDn] [P]rint");
    });
    press(key_pgdn);
    then_check([] {
        EXPECT_EQ(row_text(0, 0, 10), std::string(10, ' ')) << "the line the form feed left";
        EXPECT_EQ(row_text(1, 0, 7), "line 58");
        EXPECT_EQ(row_text(13, 0, 7), "line 70");
        EXPECT_EQ(status_line().substr(14, 11), "Page 2 of 2");
    });
    press(key_pgdn);
    then_check([] { EXPECT_EQ(status_line().substr(14, 11), "Page 2 of 2") << "no page 3"; });
    press(key_pgup);
    then_check([] { EXPECT_EQ(row_text(0, 0, 6), "line 1"); });
    press(key_esc);
    view();
    EXPECT_EQ(saved_window_count(), 0);
}

// Rows below and columns right of the screen come in with the arrows; Home, End and a
// typed number move between pages.
TEST_F(PageView, ArrowsScrollAPageAndNumbersJump) {
    settings.print_mode = 1;
    settings.right_margin = 132;
    std::string text;
    // 57 lines on the first page, 58 on each after it.
    for (int i = 1; i <= 579; ++i)
        text += "line " + std::to_string(i) + std::string(100, '-') + "|\n";
    show({{"ten.txt", text}});
    auto page_is = [](const std::string& page) {
        then_check([page] { EXPECT_EQ(status_line().substr(14, page.size()), page); });
    };
    press(key_down);
    then_check([] { EXPECT_EQ(row_text(0, 0, 6), "line 2"); });
    press(key_up);
    for (int i = 0; i < 3; ++i) press(key_right);
    then_check([] {
        EXPECT_EQ(row_text(0, 0, 6), "------");
        EXPECT_EQ(row_text(0, 76, 1), "|") << "column 107 of the page";
    });
    for (int i = 0; i < 4; ++i) press(key_right);
    then_check([] { EXPECT_EQ(row_text(0, 54, 1), "|") << "column 132 of the margin at 79"; });
    for (int i = 0; i < 6; ++i) press(key_left);
    then_check([] { EXPECT_EQ(row_text(0, 0, 6), "line 1"); });
    press(key_end);
    page_is("Page 10 of 10");
    press(key_home);
    page_is("Page 1 of 10");
    type("7\r");
    page_is("Page 7 of 10");
    type("12");
    then_check([] { EXPECT_EQ(status_line().substr(35, 9), "Pages: 12"); });
    type("\x1b");
    then_check([] { EXPECT_EQ(status_line().substr(35, 11), "Pica 10 cpi") << "Esc clears it"; });
    page_is("Page 7 of 10");
    type("99\r");
    page_is("Page 10 of 10");
    press(key_esc);
    tones_sounded = ToneCounts{};
    view();
    EXPECT_EQ(tones_sounded.error, 1u) << "page 99 is not there";
}

// The buttons of the status line: a click on [PgDn] pages once, [Esc] leaves.
TEST_F(PageView, StatusLineButtons) {
    settings.print_mode = 1;
    std::string text;
    for (int i = 1; i <= 200; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"b.txt", text}});
    click(24, 68);
    then_check([] { EXPECT_EQ(status_line().substr(14, 11), "Page 2 of 4"); });
    click(24, 61);
    then_check([] { EXPECT_EQ(status_line().substr(14, 11), "Page 1 of 4"); });
    click(24, 55);
    view();
    EXPECT_EQ(saved_window_count(), 0);
}

// P prints from the page shown to the end, or the pages typed, as the page range of a
// print (Ctrl-P) does.
TEST_F(PageView, PPrintsFromThePageShown) {
    settings.print_mode = 1;
    settings.header_off = 0;
    std::string text;
    for (int i = 1; i <= 300; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"p.txt", text}});
    auto ranged_print = [this](const char* keys) {
        cursor_at(list, list_first_row, 1);
        type("\r"); // the file under the cursor: print it
        type(keys); // its page range
        print_job_with_framing(list, print_request(list, true));
        return printed();
    };
    std::string from_three = ranged_print("3\r9999\r");
    std::string four_to_five = ranged_print("4\r5\r");
    ASSERT_NE(from_three.find("line 120"), std::string::npos);
    press(key_pgdn);
    press(key_pgdn);
    type("p");
    then_check([this, from_three] {
        EXPECT_EQ(printed(), from_three);
        EXPECT_EQ(status_line().substr(14, 11), "Page 3 of 6") << "the page stays";
    });
    type("4-5p");
    then_check([this, four_to_five] { EXPECT_EQ(printed(), four_to_five); });
    press(key_esc);
    view();
}

// With tagged files PgDn goes on from the last page of one to the first of the next, and
// PgUp back to the last page of the one before.
TEST_F(PageView, TaggedFilesOneAfterTheOther) {
    settings.print_mode = 1;
    std::string two_pages;
    for (int i = 1; i <= 70; ++i) two_pages += "a" + std::to_string(i) + "\n";
    show({{"a.txt", two_pages}, {"b.txt", "b1\n"}, {"c.txt", "c1\n"}});
    tag(5);
    tag(7);
    press(key_pgdn);
    press(key_pgdn);
    then_check([] {
        EXPECT_EQ(status_line().substr(1, 5), "c.txt") << "b.txt is not tagged";
        EXPECT_EQ(status_line().substr(14, 11), "Page 1 of 1");
        EXPECT_EQ(row_text(0, 0, 2), "c1");
    });
    press(key_pgup);
    then_check([] {
        EXPECT_EQ(status_line().substr(1, 5), "a.txt");
        EXPECT_EQ(status_line().substr(14, 11), "Page 2 of 2");
    });
    press(key_esc);
    view();
}

// "Page N of M" on the status line, and whether M ends with "+".
struct PageFigures {
    uint32_t page = 0, of = 0;
    bool more = false;
};
PageFigures page_figures() {
    std::string field = status_line().substr(14, 20);
    PageFigures f;
    char plus = 0;
    int n = std::sscanf(field.c_str(), "Page %u of %u%c", &f.page, &f.of, &plus);
    f.more = n == 3 && plus == '+';
    return f;
}

// A file longer than the stretch counted at once shows its count as found so far; End
// reads on to the end, and Esc typed meanwhile stops it where it got.
TEST_F(PageView, EscStopsTheWayToTheLastPage) {
    settings.print_mode = 1;
    std::string text;
    while (text.size() < 3 * 1024 * 1024) text += "a line of a long file\n";
    show({{"big.txt", text}});
    uint32_t found_at_open = 0;
    then_check([&found_at_open] {
        PageFigures f = page_figures();
        EXPECT_EQ(f.page, 1u);
        EXPECT_TRUE(f.more) << status_line();
        found_at_open = f.of;
    });
    press(key_end);
    input_script_typeahead(key_esc);
    then_check([&found_at_open] {
        PageFigures f = page_figures();
        EXPECT_TRUE(f.more) << status_line() << ": the end was not reached";
        EXPECT_EQ(f.page, f.of) << "the page reached is shown";
        EXPECT_GE(f.page, found_at_open);
    });
    press(key_end);
    then_check([] {
        PageFigures f = page_figures();
        EXPECT_FALSE(f.more) << status_line();
        EXPECT_EQ(f.page, f.of);
        EXPECT_EQ(row_text(0, 0, 10), std::string(10, ' ')) << "the line the form feed left";
    });
    press(key_esc);
    view();
}

// [PgDn] held pages once at its press, and again only while held past the repeat delay,
// then at the scroll speed's pace (40 ms at 80): held 480 ms, at 40, 440 and 480 ms.
TEST_F(PageView, AHeldPageButtonRepeatsOnlyPastTheDelay) {
    settings.print_mode = 1;
    settings.mouse_scroll_speed = 80;
    std::string text;
    for (int i = 1; i <= 400; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"h.txt", text}});
    struct Case {
        uint64_t held_ms;
        uint32_t page;
    } const cases[] = {{100, 2}, {399, 2}, {480, 4}};
    for (const Case& c : cases) {
        input_script_mouse(68, 24, 0);
        input_script_mouse(68, 24, mouse_bit_left);
        input_script_mouse_hold_ms(c.held_ms);
        input_script_mouse(68, 24, 0);
        then_check([&c] { EXPECT_EQ(page_figures().page, c.page) << "held " << c.held_ms; });
        press(key_esc);
        view();
    }
}

// The pitch named is the one the job's codes leave the printer model at.
TEST_F(PageView, ThePitchOfThePrinterModel) {
    show({{"c.txt", "one line\n"}});
    struct Case {
        const char* what;
        std::vector<uint8_t> compress_code;
        bool compress_on;
        const char* shown;
    } const cases[] = {
        {"no codes", {}, false, "Pica 10 cpi      "},
        {"compress on, with no code for it", {}, true, "Pica 10 cpi      "},
        {"compress on, SI", {15}, true, "Compress 17.1 cpi"},
        {"the laser's compress",
         {27, '(', 's', '1', '6', '.', '6', '7', 'H'},
         true,
         "Compress 16.7 cpi"},
    };
    for (const Case& c : cases) {
        settings.printer_codes[slot_compress].fill(printer_code_end);
        std::copy(c.compress_code.begin(), c.compress_code.end(),
                  settings.printer_codes[slot_compress].begin());
        settings.printer_codes[slot_init].fill(printer_code_end);
        if (c.compress_code.size() > 1) settings.printer_codes[slot_init] = {27, 'E', 255};
        settings.compress_on = c.compress_on;
        then_check([&c] { EXPECT_EQ(status_line().substr(35, 17), c.shown) << c.what; });
        press(key_esc);
        view();
    }
}

// V at the page count shows the pages of the file counted, and comes back to the counts.
TEST_F(PageView, OpenedFromThePageCount) {
    show({{"c.txt", "one line\n"}});
    type("v");
    then_check([] {
        EXPECT_EQ(row_text(0, 0, 8), "one line");
        EXPECT_EQ(status_line().substr(14, 11), "Page 1 of 1");
    });
    press(key_esc);
    then_check([] { EXPECT_EQ(row_text(16, 1, 5), "c.txt") << "back to the counts"; });
    press(key_esc);
    page_preview(cursor_file(list));
    EXPECT_EQ(saved_window_count(), 0);
}

// V in the print menu, or a click on its line there, shows the pages of the tagged files,
// and the menu goes on.
TEST_F(PageView, OpenedFromThePrintMenu) {
    show({{"a.txt", "first\n"}, {"b.txt", "second\n"}});
    tag(6);
    then_check([] { EXPECT_EQ(row_text(15, 25, 14), "  [V]iew pages"); });
    type("v");
    then_check([] {
        EXPECT_EQ(status_line().substr(1, 5), "b.txt");
        EXPECT_EQ(row_text(0, 0, 6), "second");
    });
    press(key_esc);
    then_check([] { EXPECT_EQ(row_text(8, 25, 10), "  [P]rint ") << "the menu again"; });
    click(15, 30);
    then_check([] { EXPECT_EQ(status_line().substr(1, 5), "b.txt"); });
    press(key_esc);
    press(key_esc);
    EXPECT_EQ(print_menu(print_request(list), [] {}).item, print_menu_nothing);
    EXPECT_EQ(saved_window_count(), 0);
}

} // namespace
