// The print job driver and its framing, with real files in a temporary directory and
// a named output file: which files print and how often, page ranges, the abort window,
// the progress bar, and the failures of the output.
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "core/utf8.h"
#include "dosfs/dosfs.h"
#include "print/job.h"
#include "print/job_core.h"
#include "print/output.h"
#include "print/preview.h"
#include "print_files_fixture.h"
#include "print_test_support.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

class PrintJob : public PrintFilesTest {
  protected:
    void set_copies(int row, uint8_t count) {
        list.selection.set_copies(list.view.entry_of(*cell_at_place({uint8_t(row), 1})), count);
    }
    uint8_t copies(int row) {
        return list.selection.copies(list.view.entry_of(*cell_at_place({uint8_t(row), 1})));
    }
    bool page_range = false; // the print is asked with Ctrl-P
    void print() { print_job_with_framing(list, print_request(list, page_range)); }
    NextStep redirect() { return redirect_to_file(list); }
    std::string printed() { return dir.read("out.prn"); }
};

TEST_F(PrintJob, TaggedFilesInListOrderWithTheirCopies) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}, {"c.txt", "C\n"}, {"d.txt", "D\n"}});
    tag(5);
    tag(6);
    tag(8);
    cursor_at(list, 5, 1);
    type("2\r");
    ask_copies(list);
    EXPECT_EQ(copies(5), 2);
    print();
    EXPECT_EQ(printed(), "A\r\n\r\fA\r\n\r\fB\r\n\r\fD\r\n\r\f");
    for (int row : {5, 6, 8})
        EXPECT_EQ(char_at(row, 13), marker_file) << "untagged as it started, row " << row;
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(PrintJob, CopiesEntryLimits) {
    show({{"a.txt", "A\n"}});
    tag(5);
    struct Case {
        const char* keys;
        uint8_t count;
    } cases[] = {{"7\r", 7}, {"\r", 7}, {"\x1b", 7}, {"x\r", 7}, {"250\r", 99}, {"0\r", 0}};
    for (const Case& c : cases) {
        cursor_at(list, 5, 1);
        type(c.keys);
        ask_copies(list);
        EXPECT_EQ(copies(5), c.count) << c.keys;
    }
    // A count of 0 prints once.
    print();
    EXPECT_EQ(printed(), "A\r\n\r\f");
}

TEST_F(PrintJob, WithoutTagsTheFileUnderTheCursorAfterConfirmation) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}, {"c.txt", "C\n"}});
    cursor_at(list, 6, 1);
    then_check([] {
        EXPECT_EQ(row_text(6, 1, 5), "b.txt");
        EXPECT_EQ(char_at(5, 0), frame_top_left) << "the box around the cell";
        EXPECT_EQ(row_text(7, 0, 15), "\xC8\xCD\xCD\xCD\xCD"
                                      "CP437\xCD\xCD\xCD\xCD\xBC")
            << "how the file is read, on the lower edge";
    });
    type("\r");
    print();
    EXPECT_EQ(printed(), "B\r\n\r\f");

    cursor_at(list, 6, 1);
    type("\x1b");
    print();
    EXPECT_EQ(printed(), "B\r\n\r\f") << "Esc prints nothing";

    cursor_at(list, 6, 1);
    type("c.txt\r"); // a name typed instead, from its first key on
    print();
    EXPECT_EQ(printed(), "B\r\n\r\fC\r\n\r\f");

    cursor_at(list, 6, 1);
    press(key_del);
    type("\r"); // an empty name prints nothing
    print();
    EXPECT_EQ(printed(), "B\r\n\r\fC\r\n\r\f");
}

TEST_F(PrintJob, TheConfirmationNamesTheEncodingTheFileIsReadAs) {
    show({{"a.txt", "plain\n"},
          {"b.txt", "Gr\xC3\xBC\xC3\x9F"
                    "e\n"}});
    struct Case {
        uint8_t row;
        EncodingChoice choice;
        const char* label;
    } cases[] = {{5, EncodingChoice::automatic, "CP437"},
                 {6, EncodingChoice::automatic, "UTF-8"},
                 {6, EncodingChoice::cp437, "CP437"},
                 {5, EncodingChoice::utf8, "UTF-8"}};
    for (const Case& c : cases) {
        settings.text_encoding = uint8_t(c.choice);
        cursor_at(list, c.row, 1);
        then_check([c] { EXPECT_EQ(row_text(c.row + 1, 5, 5), c.label) << int(c.row); });
        type("\x1b");
        print();
    }
}

TEST_F(PrintJob, PageRangeStartOnlyPrintsThatPage) {
    settings.print_mode = 1;
    settings.page_length = 4;
    settings.skip_lines = 2;
    settings.body_lines = 2;
    show({{"a.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n"}});
    tag(5);
    page_range = true;
    then_check([] { EXPECT_EQ(row_text(11, 27, 14), "Start at page:"); });
    type("0\r"); // below 1 counts as 1 ...
    type("\x1b");
    print();
    EXPECT_EQ(printed(), "") << "Esc on the range ends the job";
    EXPECT_EQ(char_at(5, 13), marker_file);
    tag(5);
    type("3\r\r");
    print();
    EXPECT_EQ(printed(), "\r\n4\r\n5\f\r\n\r");
    // The range ends with the job: the next one prints the whole file, without asking.
    page_range = false;
    tag(5);
    print();
    EXPECT_EQ(printed(), "\r\n4\r\n5\f\r\n\r"
                         "1\f\r\n2\r\n3\f\r\n4\r\n5\f\r\n6\r\n7\f\r\n8\r\n9\f\r\n\r");
}

TEST_F(PrintJob, AbortWindowAnswers) {
    settings.right_margin = 0;
    settings.printer_codes[slot_end] = {27, 'E', 0xFF};
    const std::string first = "done\n";
    std::string line(3 * abort_probe_stride, 'x');
    // The keyboard is first looked at after abort_probe_stride consumed characters: the
    // first line is finished then, the second one is held back for line breaking.
    std::string part(abort_probe_stride - first.size(), 'x');
    struct Case {
        const char* answer;
        std::string expected;
        unsigned error_tones;
        bool b_still_tagged;
    } cases[] = {
        {"c",
         "done\r\n" + line +
             "\r\n\r\fB\r\n\r\f\x1b"
             "E",
         0, false},
        {"t",
         "done\r\n" + part +
             "\r\fB\r\n\r\f\x1b"
             "E",
         1, false},
        // The whole job: the line held back is not printed.
        {"\x1b",
         "done\r\n\f\x1b"
         "E",
         0, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file("out.prn"));
        show({{"a.txt", first + line + "\n"}, {"b.txt", "B\n"}});
        tag(5);
        tag(6);
        tones_sounded = ToneCounts{};
        input_script_typeahead(key_esc); // typed while the job runs
        then_check([] { EXPECT_EQ(row_text(12, 10, 15), "[Esc] Abort ALL"); });
        type("zq"); // other keys are ignored
        type(c.answer);
        print();
        EXPECT_EQ(printed(), c.expected) << c.answer;
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.answer;
        EXPECT_EQ(char_at(6, 13) == marker_tagged, c.b_still_tagged) << c.answer;
    }
}

// A FIFO whose reader takes nothing: the test holds it open, filled to the last byte, and
// drains it when the script says.
struct StalledFifo {
    int fd = -1;
    explicit StalledFifo(const std::string& path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0644), 0);
        fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
        std::string filler(512, 'f');
        while (write(fd, filler.data(), filler.size()) > 0) {
        }
    }
    ~StalledFifo() { close(fd); }
    // Everything it holds, filler included.
    std::string drain() const {
        std::string got;
        char buffer[4096];
        for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
            got.append(buffer, std::size_t(n));
        return got;
    }
};

// Printer codes that wait for a device that takes nothing ask the abort question on Esc,
// as its text does; the answer holds for the copy that was to follow them.
TEST_F(PrintJob, EscWhileCodesWaitForTheDeviceAsksTheAbortQuestion) {
    settings.printer_codes[slot_init] = {27, '@', 0xFF};
    settings.printer_codes[slot_end] = {27, 'E', 0xFF};
    struct Case {
        const char* answer;
        std::string expected; // once the device takes data again
        bool b_still_tagged;
    } cases[] = {
        {"c",
         "\x1b@A\r\n\r\fA\r\n\r\fB\r\n\r\f\x1b"
         "E",
         false},
        // This file goes, with its second copy; the codes that were stopped are lost.
        {"t",
         "\r\fB\r\n\r\f\x1b"
         "E",
         false},
        // The whole job: the abort's form feed, and no end code after codes that failed.
        {"\x1b", "\f", true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file("out.fifo"));
        StalledFifo fifo(dir.file("out.fifo"));
        output_to("out.fifo");
        show({{"a.txt", "A\n"}, {"b.txt", "B\n"}});
        tag(5);
        tag(6);
        set_copies(5, 2);
        input_script_typeahead(key_esc);
        then_check([&] {
            EXPECT_EQ(row_text(12, 10, 15), "[Esc] Abort ALL");
            fifo.drain();
        });
        type(c.answer);
        print();
        EXPECT_EQ(fifo.drain(), c.expected) << c.answer;
        EXPECT_EQ(char_at(6, 13) == marker_tagged, c.b_still_tagged) << c.answer;
        EXPECT_TRUE(input_script_done());
    }
}

TEST_F(PrintJob, ProgressWindowAndBar) {
    show({{"a.txt", std::string(20000, 'y') + "\n"}});
    tag(5);
    OutputState out;
    ASSERT_TRUE(open_output(out));
    (void)run_print_job(out, list, print_request(list));
    close_after_job(out);
    EXPECT_EQ(row_text(2, 3, 5), "a.txt");
    EXPECT_EQ(row_text(2, 20, 15), " PAGE # :     4") << "250 lines of 80 make 4 pages";
    EXPECT_EQ(row_text(2, 45, 31), " Printing. Press [Esc] to abort");
    EXPECT_EQ(char_at(3, 2), 0xB0);
    EXPECT_EQ(row_text(3, 3, 74), std::string(74, '\xC4')) << "74 cells at the end of the file";
    EXPECT_EQ(char_at(3, 77), 0xDB);
    EXPECT_EQ(attr_at(3, 40), settings.mouse_pointer_attr);
}

TEST_F(PrintJob, OutputThatCannotBeOpened) {
    show({{"a.txt", "A\n"}});
    tag(5);
    settings.output_device_kind = 1; // Lpt2, mapped to nothing
    then_check([] {
        EXPECT_EQ(row_text(2, 2, 31), " Printer not ready. Press a key");
        EXPECT_EQ(attr_at(2, 10), 0x40);
    });
    type(" ");
    print();
    EXPECT_EQ(char_at(5, 13), marker_tagged) << "nothing was printed";
    EXPECT_EQ(saved_window_count(), 0);
    settings.output_device_kind = 2; // the next job has a working output, and prints
    print();
    EXPECT_EQ(printed(), "A\r\n\r\f") << "the failure ended with its job";
}

TEST_F(PrintJob, FailedWritesOfferToRetryThenGiveUp) {
    show({{"a.txt", "A\n"}});
    tag(5);
    output_to("/dev/full");
    then_check([] { EXPECT_EQ(row_text(6, 22, 34), "Print Error!  [C]ontinue    [Esc] "); });
    type("xc"); // C tries again; it fails again
    then_check([] { EXPECT_EQ(row_text(6, 22, 12), "Print Error!"); });
    type("\x1b");
    then_check([] { EXPECT_EQ(row_text(2, 2, 31), " Printer not ready. Press a key"); });
    type(" ");
    print();
    EXPECT_EQ(saved_window_count(), 0);
    output_to("out.prn");
    tag(5);
    print();
    EXPECT_EQ(printed(), "A\r\n\r\f") << "the failure ended with its job";
}

TEST_F(PrintJob, PreviewCountsOnlyPagesThatReceiveText) {
    // 57 lines fill the 58 printed lines of a page but for the line end after the last.
    std::string text;
    for (int i = 1; i <= 57; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"a.txt", text}});
    cursor_at(list, 5, 1);
    then_check([] {
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(row_text(18 + mode, 45, 14), "    1 page(s).") << "mode " << mode;
    });
    type(" ");
    page_preview(cursor_file(list));
    EXPECT_EQ(printed(), "") << "a preview prints nothing";
}

// Lines of 50 é are 100 bytes but 50 columns: they fit the 80 columns of a line, so the
// preview counts one page in every mode, as many as the print gives.
TEST_F(PrintJob, ThePreviewOfAUtf8FileCountsThePagesItPrints) {
    std::string line;
    for (int i = 0; i < 50; ++i) line += "\xC3\xA9";
    std::string text;
    for (int i = 1; i <= 57; ++i) text += line + "\n";
    show({{"u.txt", text}});
    cursor_at(list, 5, 1);
    then_check([] {
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(row_text(18 + mode, 45, 14), "    1 page(s).") << "mode " << mode;
    });
    type(" ");
    page_preview(cursor_file(list));
    settings.print_mode = 1;
    tag(5);
    print();
    std::string out = printed();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\f'), 1);
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 57);
}

TEST_F(PrintJob, TheTopRowsStayUntilTheProgressWindowCoversThem) {
    show({{"a.txt", "A\n"}});
    for (uint8_t row = 1; row <= 3; ++row) put_string_at(row, 10, "top row " + std::to_string(row));
    cursor_at(list, 5, 1);
    page_range = true;
    auto rows_kept = [] {
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(row_text(row, 10, 9), "top row " + std::to_string(row));
    };
    then_check(rows_kept); // the confirmation box
    type("\r");
    then_check(rows_kept); // the page range box
    type("\r\r");
    print();
    EXPECT_EQ(printed(), "A\r\n\r\f");
}

TEST_F(PrintJob, ACancelledPrintSendsNoJob) {
    settings.printer_codes[slot_init] = {27, '@', 0xFF};
    settings.printer_codes[slot_end] = {27, 'E', 0xFF};
    show({{"a.txt", "A\n"}});
    cursor_at(list, 5, 1);
    type("\x1b"); // Esc at the confirmation
    print();
    EXPECT_EQ(printed(), "");
    tag(5);
    page_range = true;
    type("\x1b"); // Esc at the page range
    print();
    EXPECT_EQ(printed(), "");
    page_range = false;
    tag(5);
    print();
    EXPECT_EQ(printed(), "\x1b@A\r\n\r\f\x1b"
                         "E");
}

TEST_F(PrintJob, ADeviceThatIsNotThereIsNotMadeAFile) {
    const std::string device = "/dev/tavrel-test-no-such-printer";
    std::filesystem::remove(device);
    show({{"a.txt", "A\n"}});
    tag(5);
    output_to(device);
    then_check([] { EXPECT_EQ(row_text(2, 2, 31), " Printer not ready. Press a key"); });
    type(" ");
    print();
    EXPECT_FALSE(std::filesystem::exists(device));
    std::filesystem::remove(device);
    EXPECT_EQ(char_at(5, 13), marker_tagged) << "nothing was printed";
}

TEST_F(PrintJob, AFileThatCannotBeOpenedIsNamedAndTheJobGoesOn) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}, {"c.txt", "C\n"}});
    tag(5);
    tag(6);
    tag(7);
    std::filesystem::remove(dir.file("b.txt"));
    then_check([] {
        EXPECT_EQ(row_text(2, 2, 31), " Cannot open b.txt. Press a key");
        EXPECT_EQ(attr_at(2, 10), 0x40);
    });
    type(" ");
    print();
    EXPECT_EQ(printed(), "A\r\n\r\fC\r\n\r\f");
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(PrintJob, ARedirectIntoAFileItPrintsIsRefused) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}});
    cursor_at(list, 5, 1);
    type("a.txt\r");
    then_check_at_pause([] { EXPECT_EQ(row_text(2, 8, 31), "Cannot redirect file to itself!"); });
    EXPECT_EQ(redirect(), NextStep::stay) << "nothing new to show";
    EXPECT_EQ(dir.read("a.txt"), "A\n") << "the file under the cursor";
    tag(6);
    cursor_at(list, 5, 1);
    type("b.txt\r");
    then_check_at_pause([] { EXPECT_EQ(row_text(2, 8, 31), "Cannot redirect file to itself!"); });
    EXPECT_EQ(redirect(), NextStep::stay) << "nothing new to show";
    EXPECT_EQ(dir.read("b.txt"), "B\n") << "a tagged file";
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(PrintJob, AFileIsNeverPrintedIntoItself) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}});
    tag(5);
    tag(6);
    output_to("a.txt");
    tones_sounded = ToneCounts{};
    print();
    EXPECT_EQ(dir.read("a.txt"), "A\n");
    EXPECT_GE(tones_sounded.error, 1u);
}

// A UTF-8 file printed: a printer (here a named file, appended to) gets code page 437
// bytes, a redirect gets UTF-8; margins, wrapping, tabs and numbers count columns.
TEST_F(PrintJob, Utf8FilesPrintAsCodePage437AndRedirectAsUtf8) {
    struct Case {
        const char* name;
        std::string text;
        uint16_t right_margin;
        bool line_numbers;
        bool box_translate;
        std::string printed;    // to the printer
        std::string redirected; // into a new file
    } cases[] = {
        {"é at the margin", "abcd\xC3\xA9 fg\n", 5, false, false, "abcd\x82\r\nfg \r\f",
         "abcd\xC3\xA9\r\nfg "},
        {"tab after multi-byte text", "\xC3\xA9\xC3\xA9\tx\n", 80, false, false,
         "\x82\x82      x\r\n\r\f", "\xC3\xA9\xC3\xA9      x\r\n"},
        {"line numbers", "\xC3\xBC\n", 80, true, false, "\r\n    1 \x81\r\n    2 \r\f",
         "\r\n    1 \xC3\xBC\r\n    2 "},
        {"combining marks go to the printer, stay in the file", "e\xCC\x81|\n", 80, false, false,
         "e|\r\n\r\f", "e\xCC\x81|\r\n"},
        {"characters code page 437 lacks", "\xE2\x82\xAC\xE2\x80\x9C\n", 80, false, false,
         "E\"\r\n\r\f", "\xE2\x82\xAC\xE2\x80\x9C\r\n"},
        {"a wide character that does not fit the last column", "abcd\xE6\x97\xA5x\n", 5, false,
         false, "abcd?\r\n?x \r\f", "abcd\r\n\xE6\x97\xA5x "},
        {"a line broken after a word of accented letters",
         std::string("w \xC3\xA9\xC3\xA9 ") + "fghij klmnopqr\n", 20, false, false,
         "w \x82\x82 fghij klmnopqr\r\n\r\f", "w \xC3\xA9\xC3\xA9 fghij klmnopqr\r\n"},
        {"broken at a blank, counted in columns",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 xyzwv "
         "\xCE\xB6\xCE\xB6\xCE\xB6\n",
         20, false, false, "\x82\x82\x82\x82\x82 \x82\x82\x82\x82\x82 xyzwv\r\n??? \r\f",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9 "
         "xyzwv\r\n"
         "\xCE\xB6\xCE\xB6\xCE\xB6 "},
        {"box line", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\n", 80, false, false,
         "\xDA\xC4\xBF\r\n\r\f", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\r\n"},
        {"box line replaced", "\xE2\x94\x8C\xE2\x94\x80\xE2\x94\x90\xC3\xA9\n", 80, false, true,
         "+-+#\r\n\r\f", "+-+#\r\n"},
        {"invalid bytes, read as UTF-8 by choice", "a\xC3z\n", 80, false, false, "a?z\r\n\r\f",
         "a\xEF\xBF\xBDz\r\n"},
    };
    for (const Case& c : cases) {
        settings = default_settings();
        settings.right_margin = c.right_margin;
        settings.line_numbers = c.line_numbers;
        settings.box_translate = c.box_translate;
        settings.text_encoding = uint8_t(EncodingChoice::utf8);
        output_to("out.prn");
        std::filesystem::remove(dir.file("out.prn"));
        show({{"u.txt", c.text}});
        tag(5);
        print();
        EXPECT_EQ(printed(), c.printed) << c.name;
        std::filesystem::remove(dir.file("red.txt"));
        cursor_at(list, list_first_row, 1);
        type("red.txt\r");
        (void)redirect();
        EXPECT_EQ(dir.read("red.txt"), c.redirected) << c.name;
    }
}

// The header box of a redirected UTF-8 file is in UTF-8 too, the real name in it.
TEST_F(PrintJob, TheHeaderOfARedirectedUtf8FileIsUtf8) {
    settings.header_off = 0;
    show({{"gr\xC3\xBC\xC3\x9F"
           "e.txt",
           "\xC3\xA9\n"}});
    cursor_at(list, list_first_row, 1);
    type("red.txt\r");
    (void)redirect();
    std::string out = dir.read("red.txt");
    EXPECT_EQ(out.substr(0, 3), "\xE2\x94\x8C") << "the top left corner";
    EXPECT_NE(out.find("\xE2\x94\x82 GR\xC3\xBC\xC3\x9F"
                       "E.TXT "),
              std::string::npos)
        << out;
    std::string name_line = out.substr(out.find("\r\n") + 2);
    name_line = name_line.substr(0, name_line.find("\r\n"));
    EXPECT_EQ(name_line.size(), std::size_t(78 + 3 * 2 + 2 * 1))
        << "78 columns: three box characters of three bytes, ü and ß of two";
    EXPECT_NE(out.find("\r\n\r\n\xC3\xA9\r\n"), std::string::npos) << "the text after the box";
}

} // namespace

namespace {

// The bytes of a job without the screen, kept in memory; a limit makes the write that
// passes it fail.
class MemoryDestination final : public JobDestination {
  public:
    std::string bytes;
    std::size_t limit = SIZE_MAX;
    bool write(std::span<const uint8_t> piece) override {
        if (bytes.size() + piece.size() > limit) return false;
        bytes.append(piece.begin(), piece.end());
        return true;
    }
};

std::string whole_screen() {
    std::string text;
    for (int row = 0; row < 25; ++row) text += row_text(row) + "\n";
    return text;
}

} // namespace

// The job core, which the command line's print runs without the screen, gives the bytes
// the screen's print and redirect give for the same settings, copies included, and draws
// nothing.
TEST_F(PrintJob, TheJobCorePrintsWhatTheScreensJobPrints) {
    struct Case {
        const char* name;
        void (*set)(SettingsRecord&);
    } cases[] = {
        {"built-in settings", [](SettingsRecord&) {}},
        {"header and line numbers",
         [](SettingsRecord& s) {
             s.header_off = 0;
             s.line_numbers = 1;
         }},
        {"codes kept in the redirect, mode 2",
         [](SettingsRecord& s) {
             s.redirect_strip_codes = 0;
             s.print_mode = 2;
             s.printer_codes[slot_init] = {27, 64, 255};
             s.printer_codes[slot_end] = {27, 69, 255};
         }},
        {"margins and the left margin deleted",
         [](SettingsRecord& s) {
             s.left_margin = 3;
             s.right_margin = 30;
             s.delete_left_margin = 1;
         }},
    };
    const std::string text =
        "    left\tright \xC4\xB3\n    " + std::string(60, 'w') + "\n\f    end\n";
    for (const Case& c : cases) {
        settings = default_settings();
        c.set(settings);
        output_to("out.prn");
        std::filesystem::remove(dir.file("out.prn"));
        show({{"a.txt", text}});
        tag(5);
        set_copies(5, 2);
        print();
        std::string screen_print = printed();
        std::filesystem::remove(dir.file("red.txt"));
        cursor_at(list, list_first_row, 1);
        type("red.txt\r");
        (void)redirect();
        std::string screen_redirect = dir.read("red.txt");

        DosHandle input = dos_no_handle;
        ASSERT_EQ(dos_open("a.txt", DosAccess::read, input), DosError::ok);
        std::string before = whole_screen();
        for (bool redirecting : {false, true}) {
            CoreJob job;
            job.files = {{typed_file("a.txt"), input}};
            job.copies = redirecting ? 1 : 2;
            job.target = {redirecting, false};
            MemoryDestination out;
            CoreJobResult result = run_core_job(job, out);
            EXPECT_EQ(result.end, CoreJobEnd::printed) << c.name;
            EXPECT_EQ(visible(out.bytes), visible(redirecting ? screen_redirect : screen_print))
                << c.name << (redirecting ? ", redirect" : ", print");
        }
        EXPECT_EQ(whole_screen(), before) << c.name << ": the core drew";
        EXPECT_EQ(dos_close(input), DosError::ok);
    }
}

// A destination that stops taking bytes ends the job there, with the file it was on.
TEST_F(PrintJob, TheJobCoreEndsAtAFailedWrite) {
    settings = default_settings();
    settings.printer_codes[slot_init] = {27, 64, 255};
    dir.write("a.txt", "alpha\n");
    dir.write("b.txt", std::string(200000, 'b') + "\n");
    DosHandle a = dos_no_handle, b = dos_no_handle;
    ASSERT_EQ(dos_open("a.txt", DosAccess::read, a), DosError::ok);
    ASSERT_EQ(dos_open("b.txt", DosAccess::read, b), DosError::ok);

    CoreJob job;
    job.files = {{typed_file("a.txt"), a}, {typed_file("b.txt"), b}};
    MemoryDestination out;
    out.limit = 1000;
    CoreJobResult result = run_core_job(job, out);
    EXPECT_EQ(result.end, CoreJobEnd::write_failed);
    EXPECT_EQ(result.file, 1u) << "b.txt";
    EXPECT_EQ(out.bytes.substr(0, 9), "\x1B@alpha\r\n");

    for (DosHandle h : {a, b}) EXPECT_EQ(dos_close(h), DosError::ok);
}
