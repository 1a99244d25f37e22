#include "app/main_loop.h"
#include "app/settings.h"
#include "app/start_state.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "platform/dosfs.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/tone.h"

#include <filesystem>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// A source directory made current and drawn as the file list, and a second directory.
class CopyMove : public ScriptedTest {
  protected:
    TempDir dir;
    std::string src, dst;
    void SetUp() override {
        ScriptedTest::SetUp();
        src = dir.file("src");
        dst = dir.file("dst");
        fs::create_directory(src);
        fs::create_directory(dst);
        dos_init();
        start_state.start_drive = dos_current_drive();
        settings.sort_key_length = 12;
        suppress_sort_message = true;
    }
    void TearDown() override {
        suppress_sort_message = false;
        rebuild_requested = false;
        dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    void write(const std::string& path, const std::string& content) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    std::string read(const std::string& path) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) return "<missing>";
        std::string s;
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        std::fclose(f);
        return s;
    }
    // Shows the list of src; the list names are tagged.
    void list_and_tag(std::initializer_list<std::string> list_names) {
        ASSERT_EQ(dos_change_directory(src), dos_ok);
        scan_directory();
        sort_group(file_table.file_group_start, file_table.group_count, true);
        file_list = FileListState{};
        draw_page();
        for (const std::string& name : list_names) {
            bool found = false;
            for (uint8_t col : list_cell_columns)
                for (int row = list_first_row; row <= list_last_row && !found; ++row) {
                    set_cursor(uint8_t(row), col);
                    if (read_cell_name() == name) {
                        toggle_tag();
                        found = true;
                    }
                }
            ASSERT_TRUE(found) << name;
        }
        set_cursor(list_first_row, 1);
    }
    // The destination is typed first; what the test scripts after it answers the questions.
    void destination(const std::string& typed) { type(typed + "\r"); }
    void copy_to(const std::string& typed, CopyMode mode = CopyMode::copy) {
        destination(typed);
        copy_move_tagged(mode);
    }
    // The destination typed as a DOS path from the root of C:.
    std::string dos_form(const std::string& host) {
        std::string s = host.substr(1);
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }
};

} // namespace

TEST_F(CopyMove, CopiesTaggedFilesKeepingDataAndDate) {
    write(src + "/a.txt", "alpha");
    write(src + "/b.txt", "beta");
    write(src + "/c.txt", "gamma");
    utimbuf old{694569900, 694569900};
    utime((src + "/a.txt").c_str(), &old);
    list_and_tag({"a.txt", "c.txt"});
    copy_to(dst);
    EXPECT_EQ(read(dst + "/a.txt"), "alpha");
    EXPECT_EQ(read(dst + "/c.txt"), "gamma");
    EXPECT_FALSE(fs::exists(dst + "/b.txt"));
    struct stat st {};
    stat((dst + "/a.txt").c_str(), &st);
    EXPECT_EQ(st.st_mtime / 2, 694569900 / 2) << "the copy keeps the source's time (to two seconds)";
    EXPECT_FALSE(disk_full);
}

TEST_F(CopyMove, NewCopyDateGivesTheTimeOfWriting) {
    write(src + "/a.txt", "alpha");
    utimbuf old{694569900, 694569900};
    utime((src + "/a.txt").c_str(), &old);
    settings.new_copy_date = 1;
    list_and_tag({"a.txt"});
    copy_to(dst);
    struct stat st {};
    stat((dst + "/a.txt").c_str(), &st);
    EXPECT_GT(st.st_mtime, 694569900 + 100000);
}

TEST_F(CopyMove, TheCurrentDirectoryInAnySpellingIsRefused) {
    write(src + "/a.txt", "alpha");
    fs::create_directory_symlink(src, dir.file("link"));
    std::string upper = src;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string spellings[] = {
        src, src + "/", dos_form(src), "\\" + dos_form(src) + "\\", "C:\\" + dos_form(src), "c:" + src,
        upper, dir.file("link"),
    };
    for (const std::string& spelling : spellings) {
        list_and_tag({"a.txt"});
        destination(spelling);
        then_check_at_pause([&spelling] { EXPECT_EQ(row_text(2, 3, 27), "Cannot copy file to itself!") << spelling; });
        copy_move_tagged(CopyMode::copy);
        EXPECT_EQ(read(src + "/a.txt"), "alpha") << spelling;
    }
}

TEST_F(CopyMove, ExistingDestinationIsOverwrittenOnlyAfterYes) {
    write(src + "/a.txt", "new");
    write(src + "/b.txt", "bee");
    write(dst + "/a.txt", "old contents");
    list_and_tag({"a.txt", "b.txt"});
    destination(dst);
    then_check([] { EXPECT_EQ(row_text(6, 9, 30), " File Exist!  Overwrite? (y/n)"); });
    type("n");
    copy_move_tagged(CopyMode::copy);
    EXPECT_EQ(read(dst + "/a.txt"), "old contents");
    EXPECT_EQ(read(dst + "/b.txt"), "bee") << "N goes on with the next file";
    list_and_tag({"a.txt"});
    destination(dst);
    type("y");
    copy_move_tagged(CopyMode::copy);
    EXPECT_EQ(read(dst + "/a.txt"), "new");
}

TEST_F(CopyMove, BlockSizedAndEmptySources) {
    std::string block(10240, 'x');
    block[10239] = 'y';
    write(src + "/block.dat", block);
    write(src + "/empty.txt", "");
    utimbuf old{694569900, 694569900};
    utime((src + "/empty.txt").c_str(), &old);
    list_and_tag({"block.dat", "empty.txt"});
    copy_to(dst);
    EXPECT_EQ(read(dst + "/block.dat"), block);
    EXPECT_EQ(read(dst + "/empty.txt"), "");
    struct stat st {};
    stat((dst + "/empty.txt").c_str(), &st);
    EXPECT_EQ(st.st_mtime / 2, 694569900 / 2);
}

TEST_F(CopyMove, LongNamesAreKept) {
    write(src + "/A Long Name, with commas.txt", "long");
    list_and_tag({"ALONGN~1.TXT"});
    copy_to(dst);
    EXPECT_EQ(read(dst + "/A Long Name, with commas.txt"), "long");
}

TEST_F(CopyMove, MoveDeletesTheSourcesAfterTheirCopies) {
    write(src + "/a.txt", "alpha");
    write(src + "/b.txt", "beta");
    list_and_tag({"a.txt", "b.txt"});
    copy_to(dst, CopyMode::move);
    EXPECT_EQ(read(dst + "/a.txt"), "alpha");
    EXPECT_EQ(read(dst + "/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_FALSE(fs::exists(src + "/b.txt"));
    EXPECT_TRUE(rebuild_requested);
}

TEST_F(CopyMove, MissingDestinationDirectoryStopsWithTheWriteError) {
    write(src + "/a.txt", "alpha");
    list_and_tag({"a.txt"});
    destination(dir.file("nowhere"));
    then_check([] { EXPECT_EQ(row_text(2, 3, 29), "WRITE ERROR!  Disk in drive? "); });
    type("x");
    copy_move_tagged(CopyMode::move);
    EXPECT_EQ(read(src + "/a.txt"), "alpha") << "a failed move keeps its source";
}

TEST_F(CopyMove, EscapeOrAnEmptyEntryCancels) {
    write(src + "/a.txt", "alpha");
    list_and_tag({"a.txt"});
    type("\x1B");
    copy_move_tagged(CopyMode::copy);
    type("\r");
    copy_move_tagged(CopyMode::copy);
    EXPECT_TRUE(fs::is_empty(dst));
}

TEST_F(CopyMove, DiskFullRemovesThePartialCopyAndSetsTheFlag) {
    write(src + "/a_small.txt", "s");
    write(src + "/z_big.dat", std::string(300000, 'z'));
    list_and_tag({"a_small.txt", "z_big.dat"});
    pid_t child = fork();
    if (child == 0) {
        // A file size limit stands for a full disk: writes come up short.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool shown = false;
        destination(dst);
        then_check_at_pause([&shown] { shown = row_text(6, 9, 21) == "No room to copy file!"; });
        copy_move_tagged(CopyMode::copy);
        bool partial_gone = !fs::exists(dst + "/z_big.dat");
        bool next_copied = fs::exists(dst + "/a_small.txt");
        _exit((disk_full ? 0 : 1) | (partial_gone ? 0 : 2) | (shown ? 0 : 4) | (next_copied ? 0 : 8));
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: flag, 2: partial file left, 4: no message, 8: other file";
    input_script_clear();
}

TEST_F(CopyMove, DeleteTaggedCountsTheFilesDeleted) {
    write(src + "/a.txt", "a");
    write(src + "/b.txt", "b");
    write(src + "/c.txt", "c");
    bool protected_file = false;
    if (geteuid() == 0) {
        // root writes anything; an immutable file is one it cannot delete either
        protected_file = std::system(("chattr +i " + src + "/b.txt 2>/dev/null").c_str()) == 0;
    } else {
        chmod((src + "/b.txt").c_str(), 0444);
        protected_file = true;
    }
    if (!protected_file) GTEST_SKIP() << "no way to protect a file here";
    list_and_tag({"a.txt", "b.txt", "c.txt"});
    then_check([] { EXPECT_EQ(row_text(3, 3, 37), "DELETE ALL OF THE MARK FILES !! (y/n)"); });
    type("y");
    then_check_at_pause([] { EXPECT_EQ(row_text(3, 6, 20), "  2 File(s) Deleted."); });
    delete_tagged_files();
    if (geteuid() == 0) std::system(("chattr -i " + src + "/b.txt").c_str());
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_TRUE(fs::exists(src + "/b.txt"));
    EXPECT_FALSE(fs::exists(src + "/c.txt"));
}

TEST_F(CopyMove, DeleteUnderCursorMarksTheEntryAndRefusesAFullDirectory) {
    write(src + "/a.txt", "a");
    fs::create_directory(src + "/full");
    write(src + "/full/x", "x");
    list_and_tag({});
    // . .. full a.txt
    set_cursor(8, 1);
    type("y");
    delete_entry_under_cursor();
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_EQ(char_at(8, 13), marker_deleted);
    EXPECT_FALSE(toggle_tag()) << "a deleted entry cannot be tagged";
    set_cursor(7, 1);
    type("y");
    then_check_at_pause([] { EXPECT_EQ(row_text(1, 9, 18), "File NOT Deleted. "); });
    delete_entry_under_cursor();
    EXPECT_TRUE(fs::exists(src + "/full/x"));
    EXPECT_EQ(char_at(7, 13), marker_directory);
}

TEST_F(CopyMove, RenameAndMakeDirectory) {
    write(src + "/a.txt", "a");
    list_and_tag({});
    set_cursor(7, 1);
    then_check([] { EXPECT_EQ(row_text(10, 2, 6), "a.txt>"); });
    type("renamed.txt\r");
    rename_entry_under_cursor();
    EXPECT_TRUE(fs::exists(src + "/renamed.txt"));
    EXPECT_TRUE(rebuild_requested);
    type("newdir\r");
    make_directory();
    EXPECT_TRUE(fs::is_directory(src + "/newdir"));
    type("\r");
    then_check([] { EXPECT_EQ(row_text(12, 9, 29), " Can not make the directory: "); });
    type("x");
    make_directory();
    EXPECT_GE(tones_sounded.error, 1u);
}
