// The print job driver and its framing, with real files in a temporary directory and
// a named output file: which files print and how often, page ranges, the abort window,
// the progress bar, and the failures of the output.
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/settings.h"
#include "platform/dosfs.h"
#include "print/job.h"
#include "print/output.h"
#include "print/preview.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

class PrintJob : public ScriptedTest {
  protected:
    TempDir dir;
    std::filesystem::path saved_cwd;

    void SetUp() override {
        ScriptedTest::SetUp();
        setenv("CUPS_SERVER", "/nonexistent/cups.sock", 1);
        saved_cwd = std::filesystem::current_path();
        std::filesystem::current_path(dir.path);
        dos_init();
        output_to("out.prn");
        page_range_requested = false;
    }
    void TearDown() override {
        std::filesystem::current_path(saved_cwd);
        dos_init();
        ScriptedTest::TearDown();
    }
    void output_to(const std::string& name) {
        settings.output_device_kind = 2;
        settings.output_device_name.fill(0);
        std::memcpy(settings.output_device_name.data(), name.data(), name.size());
    }
    // The files, each with its text, drawn as the list (row 5 column 1 on).
    void show(std::vector<std::pair<std::string, std::string>> files) {
        std::vector<std::string> names;
        for (auto& [name, text] : files) {
            dir.write(name, text);
            names.push_back(name);
        }
        table_of_names(names);
        file_table.total_count = files.size();
        file_table.group_count = files.size();
        file_list = FileListState{};
        copies_table.fill(1);
        draw_page();
        set_cursor(list_first_row, 1);
    }
    void tag(int row) {
        set_cursor(uint8_t(row), 1);
        toggle_tag();
        set_cursor(list_first_row, 1);
    }
    std::string printed() { return dir.read("out.prn"); }
};

TEST_F(PrintJob, TaggedFilesInListOrderWithTheirCopies) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}, {"c.txt", "C\n"}, {"d.txt", "D\n"}});
    tag(5);
    tag(6);
    tag(8);
    set_cursor(5, 1);
    type("2\r");
    ask_copies();
    EXPECT_EQ(copies_table[0], 2);
    print_job_with_framing();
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
        set_cursor(5, 1);
        type(c.keys);
        ask_copies();
        EXPECT_EQ(copies_table[0], c.count) << c.keys;
    }
    // A count of 0 prints once.
    print_job_with_framing();
    EXPECT_EQ(printed(), "A\r\n\r\f");
}

TEST_F(PrintJob, WithoutTagsTheFileUnderTheCursorAfterConfirmation) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}, {"c.txt", "C\n"}});
    set_cursor(6, 1);
    then_check([] {
        EXPECT_EQ(row_text(6, 1, 5), "b.txt");
        EXPECT_EQ(char_at(5, 0), frame_top_left) << "the box around the cell";
    });
    type("\r");
    print_job_with_framing();
    EXPECT_EQ(printed(), "B\r\n\r\f");

    set_cursor(6, 1);
    type("\x1b");
    print_job_with_framing();
    EXPECT_EQ(printed(), "B\r\n\r\f") << "Esc prints nothing";

    set_cursor(6, 1);
    type("c.txt\r"); // a name typed instead, from its first key on
    print_job_with_framing();
    EXPECT_EQ(printed(), "B\r\n\r\fC\r\n\r\f");

    set_cursor(6, 1);
    press(key_del);
    type("\r"); // an empty name prints nothing
    print_job_with_framing();
    EXPECT_EQ(printed(), "B\r\n\r\fC\r\n\r\f");
}

TEST_F(PrintJob, PageRangeStartOnlyPrintsThatPage) {
    settings.print_mode = 1;
    settings.page_length = 4;
    settings.skip_lines = 2;
    settings.body_lines = 2;
    show({{"a.txt", "1\n2\n3\n4\n5\n6\n7\n8\n9\n"}});
    tag(5);
    page_range_requested = true;
    then_check([] { EXPECT_EQ(row_text(11, 27, 14), "Start at page:"); });
    type("0\r"); // below 1 counts as 1 ...
    type("\x1b");
    print_job_with_framing();
    EXPECT_EQ(printed(), "") << "Esc on the range ends the job";
    EXPECT_EQ(char_at(5, 13), marker_file);
    tag(5);
    type("3\r\r");
    print_job_with_framing();
    EXPECT_EQ(printed(), "\r\n4\r\n5\f\r\n\r");
    // The range ends with the job: the next one prints the whole file, without asking.
    page_range_requested = false;
    tag(5);
    print_job_with_framing();
    EXPECT_EQ(printed(), "\r\n4\r\n5\f\r\n\r"
                         "1\f\r\n2\r\n3\f\r\n4\r\n5\f\r\n6\r\n7\f\r\n8\r\n9\f\r\n\r");
}

TEST_F(PrintJob, AbortWindowAnswers) {
    settings.right_margin = 0;
    settings.printer_codes[slot_end] = {27, 'E', 0xFF};
    std::string line(3 * abort_probe_stride, 'x');
    // The keyboard is first looked at after abort_probe_stride consumed characters.
    std::string part(abort_probe_stride, 'x');
    struct Case {
        const char* answer;
        std::string expected;
        unsigned error_tones;
        bool b_still_tagged;
    } cases[] = {
        {"c",
         line + "\r\n\r\fB\r\n\r\f\x1b"
                "E",
         0, false},
        {"t",
         part + "\r\fB\r\n\r\f\x1b"
                "E",
         1, false},
        {"\x1b",
         part + "\f\x1b"
                "E",
         0, true},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(dir.file("out.prn"));
        show({{"a.txt", line + "\n"}, {"b.txt", "B\n"}});
        tag(5);
        tag(6);
        tones_sounded = ToneCounts{};
        input_script_typeahead(key_esc); // typed while the job runs
        then_check([] { EXPECT_EQ(row_text(12, 10, 15), "[Esc] Abort ALL"); });
        type("zq"); // other keys are ignored
        type(c.answer);
        print_job_with_framing();
        EXPECT_EQ(printed(), c.expected) << c.answer;
        EXPECT_EQ(tones_sounded.error, c.error_tones) << c.answer;
        EXPECT_EQ(char_at(6, 13) == marker_tagged, c.b_still_tagged) << c.answer;
    }
}

TEST_F(PrintJob, ProgressWindowAndBar) {
    show({{"a.txt", std::string(20000, 'y') + "\n"}});
    tag(5);
    ASSERT_TRUE(open_output());
    run_print_job();
    close_after_job();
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
    print_job_with_framing();
    EXPECT_EQ(char_at(5, 13), marker_tagged) << "nothing was printed";
    EXPECT_EQ(output_state.device_status, device_ok);
    EXPECT_EQ(saved_window_count(), 0);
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
    print_job_with_framing();
    EXPECT_EQ(saved_window_count(), 0);
    EXPECT_FALSE(output_state.write_failed);
}

TEST_F(PrintJob, PreviewCountsOnlyPagesThatReceiveText) {
    // 57 lines fill the 58 printed lines of a page but for the line end after the last.
    std::string text;
    for (int i = 1; i <= 57; ++i) text += "line " + std::to_string(i) + "\n";
    show({{"a.txt", text}});
    set_cursor(5, 1);
    then_check([] {
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(row_text(18 + mode, 45, 14), "    1 page(s).") << "mode " << mode;
    });
    type(" ");
    page_preview();
    EXPECT_EQ(printed(), "") << "a preview prints nothing";
}

TEST_F(PrintJob, TheTopRowsStayUntilTheProgressWindowCoversThem) {
    show({{"a.txt", "A\n"}});
    for (uint8_t row = 1; row <= 3; ++row) put_string_at(row, 10, "top row " + std::to_string(row));
    set_cursor(5, 1);
    page_range_requested = true;
    auto rows_kept = [] {
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(row_text(row, 10, 9), "top row " + std::to_string(row));
    };
    then_check(rows_kept); // the confirmation box
    type("\r");
    then_check(rows_kept); // the page range box
    type("\r\r");
    print_job_with_framing();
    EXPECT_EQ(printed(), "A\r\n\r\f");
}

TEST_F(PrintJob, ACancelledPrintSendsNoJob) {
    settings.printer_codes[slot_init] = {27, '@', 0xFF};
    settings.printer_codes[slot_end] = {27, 'E', 0xFF};
    show({{"a.txt", "A\n"}});
    set_cursor(5, 1);
    type("\x1b"); // Esc at the confirmation
    print_job_with_framing();
    EXPECT_EQ(printed(), "");
    tag(5);
    page_range_requested = true;
    type("\x1b"); // Esc at the page range
    print_job_with_framing();
    EXPECT_EQ(printed(), "");
    page_range_requested = false;
    tag(5);
    print_job_with_framing();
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
    print_job_with_framing();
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
    print_job_with_framing();
    EXPECT_EQ(printed(), "A\r\n\r\fC\r\n\r\f");
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(PrintJob, ARedirectIntoAFileItPrintsIsRefused) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}});
    set_cursor(5, 1);
    type("a.txt\r");
    then_check_at_pause([] { EXPECT_EQ(row_text(2, 8, 31), "Cannot redirect file to itself!"); });
    EXPECT_EQ(redirect_to_file(), NextStep::stay) << "nothing new to show";
    EXPECT_EQ(dir.read("a.txt"), "A\n") << "the file under the cursor";
    tag(6);
    set_cursor(5, 1);
    type("b.txt\r");
    then_check_at_pause([] { EXPECT_EQ(row_text(2, 8, 31), "Cannot redirect file to itself!"); });
    EXPECT_EQ(redirect_to_file(), NextStep::stay) << "nothing new to show";
    EXPECT_EQ(dir.read("b.txt"), "B\n") << "a tagged file";
    EXPECT_EQ(saved_window_count(), 0);
}

TEST_F(PrintJob, AFileIsNeverPrintedIntoItself) {
    show({{"a.txt", "A\n"}, {"b.txt", "B\n"}});
    tag(5);
    tag(6);
    output_to("a.txt");
    tones_sounded = ToneCounts{};
    print_job_with_framing();
    EXPECT_EQ(dir.read("a.txt"), "A\n");
    EXPECT_GE(tones_sounded.error, 1u);
}

} // namespace
