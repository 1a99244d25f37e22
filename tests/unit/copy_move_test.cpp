/*
 * Runs copy, move, delete, rename and make-directory on real files in a temporary directory, and
 * checks three things: what is on disk, what the screen shows and what the call returns. A test
 * fills src and dst, makes src current and tags names in its list, then scripts the keys and
 * screen checks, and only then calls the operation, which takes its answers from that script. The
 * list model, the settings, the current DOS directory and the script are shared state, so their
 * order matters: files first, then the list, then the keys. Faults such as a read error or a full
 * disk are staged with small scoped helpers or in a child process.
 */
#include "browser/drives.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "dosfs/dosfs_posix.h"
#include "fileops/copy_move.h"
#include "fileops/file_menu.h"
#include "platform/signal_cleanup.h"
#include "scripted_input.h"
#include "test_support.h"
#include "ui/tone.h"

#include <filesystem>
#include <functional>
#include <map>

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/mount.h>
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
    // The model that the operations under test work on. show_current_directory replaces it whole,
    // so tags last only until the next listing.
    ListModel list;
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
        // Set before a list is built, since show_current_directory takes its sort key from the
        // settings and the tests point at files by their row.
        settings.sort_key_length = 12;
    }
    // The current DOS directory outlives a test, so it is moved out of src before the base class
    // and the members are torn down.
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    // Truncates an existing file and keeps its mode; a symbolic link is followed. The directory
    // must exist and the file be writable.
    void write(const std::string& path, const std::string& content) {
        std::FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
    }
    // A file that cannot be opened reads as "<missing>" and an empty one as "", so the two are
    // told apart in a comparison and a failed check prints something readable.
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
    // The list of the current directory, as a rebuild shows it (without the message box).
    void show_current_directory() {
        // A fresh model drops the earlier page, cursor and tags, so a test can list the same
        // directory again after changing it.
        list = ListModel{};
        (void)scan_directory(list, SortMessage::hidden);
        // Sized after the scan, when the number of entries is known, and before the page is drawn.
        list.selection.reset(list.listing.entries.size());
        sort_group(list.listing, list.listing.file_group_start, list.listing.group_count,
                   file_sort_key(settings), SortMessage::hidden);
        draw_page(list);
    }
    // Shows the list of src; the list names are tagged.
    void list_and_tag(std::initializer_list<std::string> list_names) {
        // ASSERT leaves only this helper, not the test that called it: after a failure here the
        // test still runs on, with a list that may not be the one it wants.
        ASSERT_EQ(dos_change_directory(src), DosError::ok);
        show_current_directory();
        for (const std::string& name : list_names) {
            // Cells are compared by alias, down one column after another, on the page shown. Once
            // found is set the row loop no longer runs, so the tag is not toggled a second time. A
            // long name has to be given as its alias, such as LONGNA~1.TXT.
            bool found = false;
            for (uint8_t col : list_cell_columns)
                for (int row = list_first_row; row <= list_last_row && !found; ++row) {
                    cursor_at(list, row, col);
                    if (cursor_file(list).alias == name) {
                        toggle_tag(list);
                        found = true;
                    }
                }
            ASSERT_TRUE(found) << name;
        }
        // The cursor ends on the first cell whatever was tagged, so the operation starts from the
        // same place in each test.
        cursor_at(list, list_first_row, 1);
    }
    // The destination is typed first; what the test scripts after it answers the questions.
    void destination(const std::string& typed) { type(typed + "\r"); }
    // Fits the cases that need no key after the destination. Where a question or an error message
    // follows, the test calls destination itself, scripts the answer and then calls
    // copy_move_tagged.
    CopyOutcome copy_to(const std::string& typed, CopyMode mode = CopyMode::copy) {
        destination(typed);
        return copy_move_tagged(list, mode);
    }
    // The destination typed as a DOS path from the root of C:.
    std::string dos_form(const std::string& host) {
        // Drops the leading slash and turns the others round: /tmp/t/dst becomes tmp\t\dst. The
        // path must be absolute; substr throws on an empty one. Callers that need the leading
        // backslash add it themselves.
        std::string s = host.substr(1);
        for (char& c : s)
            if (c == '/') c = '\\';
        return s;
    }
};

// The list names (aliases) of the current directory's entries, by real name.
std::map<std::string, std::string> aliases_by_real_name() {
    // Reads the directory that is current at the call, subdirectories included, until a find
    // returns something other than ok. The numbers in aliases depend on which other names are
    // there, so tests look them up here. Asking the map for a name it lacks gives an empty alias.
    std::map<std::string, std::string> aliases;
    DosFindRecord record;
    for (DosError e = dos_find_first("*.*", dos_attr_directory, record); e == DosError::ok;
         e = dos_find_next(record))
        aliases[record.real_name] = record.name.data();
    return aliases;
}

} // namespace

TEST_F(CopyMove, CopiesTaggedFilesKeepingDataAndDate) {
    write(src + "/a.txt", "alpha");
    write(src + "/b.txt", "beta");
    write(src + "/c.txt", "gamma");
    // Both the access and the modification time are set far in the past, so a copy stamped with
    // the present time could not pass for one that kept its date.
    utimbuf old{694569900, 694569900};
    utime((src + "/a.txt").c_str(), &old);
    list_and_tag({"a.txt", "c.txt"});
    CopyOutcome outcome = copy_to(dst);
    EXPECT_EQ(read(dst + "/a.txt"), "alpha");
    EXPECT_EQ(read(dst + "/c.txt"), "gamma");
    EXPECT_FALSE(fs::exists(dst + "/b.txt"));
    struct stat st {};
    stat((dst + "/a.txt").c_str(), &st);
    // Halving drops the odd second: 694569900 and 694569901 both give 347284950, so a time kept in
    // steps of two seconds compares equal.
    EXPECT_EQ(st.st_mtime / 2, 694569900 / 2) << "the copy keeps the source's time (to two seconds)";
    EXPECT_FALSE(outcome.disk_full);
    EXPECT_EQ(outcome.next, NextStep::stay) << "a copy leaves the list as it is";
}

TEST_F(CopyMove, NewCopyDateGivesTheTimeOfWriting) {
    write(src + "/a.txt", "alpha");
    utimbuf old{694569900, 694569900};
    utime((src + "/a.txt").c_str(), &old);
    settings.new_copy_date = 1;
    list_and_tag({"a.txt"});
    (void)copy_to(dst);
    struct stat st {};
    stat((dst + "/a.txt").c_str(), &st);
    // The margin is a little over a day past the old date, enough to tell the present time from a
    // kept one without reading the clock.
    EXPECT_GT(st.st_mtime, 694569900 + 100000);
}

TEST_F(CopyMove, TheCurrentDirectoryInAnySpellingIsRefused) {
    write(src + "/a.txt", "alpha");
    // The link has a different path from src but leads to the same directory, so comparing the
    // typed text with the current path would not be enough to refuse it.
    fs::create_directory_symlink(src, dir.file("link"));
    std::string upper = src;
    // The cast keeps toupper defined for bytes above 127, which are negative where char is signed.
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    const std::string spellings[] = {
        src, src + "/", dos_form(src), "\\" + dos_form(src) + "\\", "C:\\" + dos_form(src), "c:" + src,
        upper, dir.file("link"),
    };
    for (const std::string& spelling : spellings) {
        // Each round lists and tags again, so the result for one spelling does not depend on what
        // the round before left in the list.
        list_and_tag({"a.txt"});
        destination(spelling);
        then_check_at_pause([&spelling] {
            EXPECT_EQ(row_text(2, 3, 27), "Cannot copy file to itself!") << spelling;
        });
        (void)copy_move_tagged(list, CopyMode::copy);
        EXPECT_EQ(read(src + "/a.txt"), "alpha") << spelling;
    }
}

TEST_F(CopyMove, ExistingDestinationIsOverwrittenOnlyAfterYes) {
    write(src + "/a.txt", "new");
    write(src + "/b.txt", "bee");
    // Longer than the new content, so that a file overwritten in place without being cut would
    // show a leftover tail.
    write(dst + "/a.txt", "old contents");
    list_and_tag({"a.txt", "b.txt"});
    destination(dst);
    then_check([] { EXPECT_EQ(row_text(6, 9, 30), " File Exist!  Overwrite? (y/n)"); });
    // One answer is enough for two tagged files: b.txt has no namesake in dst and raises no
    // question.
    type("n");
    (void)copy_move_tagged(list, CopyMode::copy);
    EXPECT_EQ(read(dst + "/a.txt"), "old contents");
    EXPECT_EQ(read(dst + "/b.txt"), "bee") << "N goes on with the next file";
    list_and_tag({"a.txt"});
    destination(dst);
    type("y");
    (void)copy_move_tagged(list, CopyMode::copy);
    EXPECT_EQ(read(dst + "/a.txt"), "new");
}

TEST_F(CopyMove, BlockSizedAndEmptySources) {
    std::string block(10240, 'x');
    // The last byte differs from the rest, so a copy that is one byte short or repeats the start
    // of the block does not compare equal.
    block[10239] = 'y';
    write(src + "/block.dat", block);
    write(src + "/empty.txt", "");
    utimbuf old{694569900, 694569900};
    // A file with no data goes through the date check too, since copying its time must not depend
    // on any byte having been written.
    utime((src + "/empty.txt").c_str(), &old);
    list_and_tag({"block.dat", "empty.txt"});
    (void)copy_to(dst);
    EXPECT_EQ(read(dst + "/block.dat"), block);
    EXPECT_EQ(read(dst + "/empty.txt"), "");
    struct stat st {};
    stat((dst + "/empty.txt").c_str(), &st);
    EXPECT_EQ(st.st_mtime / 2, 694569900 / 2);
}

TEST_F(CopyMove, LongNamesAreKept) {
    write(src + "/A Long Name, with commas.txt", "long");
    // The alias drops the spaces, keeps six letters in upper case and adds a number: "A Long Name,
    // with commas.txt" is ALONGN~1.TXT. The copy has to get the real name, not this one.
    list_and_tag({"ALONGN~1.TXT"});
    (void)copy_to(dst);
    EXPECT_EQ(read(dst + "/A Long Name, with commas.txt"), "long");
}

TEST_F(CopyMove, MoveDeletesTheSourcesAfterTheirCopies) {
    write(src + "/a.txt", "alpha");
    write(src + "/b.txt", "beta");
    list_and_tag({"a.txt", "b.txt"});
    CopyOutcome outcome = copy_to(dst, CopyMode::move);
    EXPECT_EQ(read(dst + "/a.txt"), "alpha");
    EXPECT_EQ(read(dst + "/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_FALSE(fs::exists(src + "/b.txt"));
    // The sources are gone from the current directory, so the caller is told to rebuild its list;
    // a plain copy returns stay.
    EXPECT_EQ(outcome.next, NextStep::rebuild);
}

// A disk whose one file fails to read from a byte on: every read(2) of that file that
// reaches the byte fails with EIO; what lies before it reads as usual.
struct FailingFile {
    // The replacement is a static function without an object, so what it needs is static as well.
    // Only one FailingFile can be in force at a time.
    static inline ino_t inode = 0;
    static inline off_t fails_at = 0;
    DosReadCall replaced;
    // The file must exist already, as it is recognised by its inode. Writing it anew under another
    // inode afterwards would escape the failure.
    FailingFile(const std::string& path, off_t at) {
        struct stat st {};
        EXPECT_EQ(stat(path.c_str(), &st), 0);
        inode = st.st_ino;
        fails_at = at;
        replaced = dos_use_read_call(read_until_failure);
    }
    // Puts back the read call that was in force before, so the failure ends with the scope.
    ~FailingFile() { dos_use_read_call(replaced); }
    static ssize_t read_until_failure(int fd, void* buffer, std::size_t count) {
        struct stat st {};
        // Other files, and descriptors that fstat cannot describe, are read as usual, so the fault
        // touches the one source alone.
        if (fstat(fd, &st) != 0 || st.st_ino != inode) return ::read(fd, buffer, count);
        // Moving by 0 from the current place reports the offset without changing it.
        off_t position = lseek(fd, 0, SEEK_CUR);
        if (position >= fails_at) {
            errno = EIO;
            return -1;
        }
        // A read that would cross the failing byte is cut short before it. With fails_at 25000, a
        // read of 10240 at 20480 gives at most 4520 bytes, and the next one, at 25000, fails. So
        // data has been copied by the time the error comes.
        return ::read(fd, buffer, std::min(count, std::size_t(fails_at - position)));
    }
};

// A directory on a file system other than the test's own (a move there copies), removed
// with its files; empty where there is none.
struct OtherFileSystemDir {
    // Stays empty when no directory could be made; a test checks this before it uses the path.
    std::string path;
    explicit OtherFileSystemDir(const std::string& near) {
        // The device numbers tell whether /dev/shm is a file system of its own. mkdtemp is the
        // last condition, so nothing is created when an earlier one rules the place out, and it
        // needs an array it can write the final name into.
        struct stat here {}, there{};
        char pattern[] = "/dev/shm/tavrel-test-XXXXXX";
        if (stat(near.c_str(), &here) != 0 || stat("/dev/shm", &there) != 0 ||
            here.st_dev == there.st_dev || !mkdtemp(pattern))
            return;
        path = pattern;
    }
    ~OtherFileSystemDir() {
        // With an error code remove_all reports failure without throwing, which a destructor must
        // not do.
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

// A copy, and a move to another file system, that fail to read the source partway.
TEST_F(CopyMove, AReadErrorPartwayCommitsNothingAndKeepsTheSourceTagged) {
    // As long as the source but of other bytes, so the old target and a finished copy can be told
    // apart only by content.
    const std::string good(100000, 'g');
    OtherFileSystemDir other(dst);
    for (CopyMode mode : {CopyMode::copy, CopyMode::move}) {
        // The move has to go to another file system: within one it is a rename, which reads no
        // data and would not meet the failing byte.
        std::string to = mode == CopyMode::copy ? dst : other.path;
        if (to.empty()) continue;
        write(src + "/big.dat", std::string(100000, 's'));
        write(to + "/big.dat", good);
        list_and_tag({"big.dat"});
        // Made after the source is written, because it takes the inode from the file. The
        // fixture's own read goes through stdio and not the replaced call, so the checks below see
        // all the bytes while the failure is still in force.
        FailingFile failing(src + "/big.dat", 25000);
        destination(to);
        // Y allows the overwrite; the X after the check answers the error message.
        type("y");
        then_check([] { EXPECT_EQ(row_text(2, 3, 29), "WRITE ERROR!  Disk in drive? "); });
        type("x");
        (void)copy_move_tagged(list, mode);
        // Compared inside EXPECT_TRUE so that a failure does not print 100000 characters.
        EXPECT_TRUE(read(to + "/big.dat") == good) << "the old target keeps its bytes";
        EXPECT_TRUE(read(src + "/big.dat") == std::string(100000, 's')) << "the source stays";
        EXPECT_EQ(std::distance(fs::directory_iterator(to), fs::directory_iterator()), 1)
            << "no partial copy is left beside it";
        // The dot entries come first and ".." is in row 6, so row 7 holds the first real entry,
        // big.dat.
        cursor_at(list, 7, 1);
        EXPECT_EQ(cell_marker(list, list.view.cursor), marker_tagged);
    }
    // Reported only at the end, so the copy half is still checked on a machine without a second
    // file system.
    if (other.path.empty()) GTEST_SKIP() << "no second file system for the move";
}

TEST_F(CopyMove, MissingDestinationDirectoryStopsWithTheWriteError) {
    write(src + "/a.txt", "alpha");
    list_and_tag({"a.txt"});
    destination(dir.file("nowhere"));
    then_check([] { EXPECT_EQ(row_text(2, 3, 29), "WRITE ERROR!  Disk in drive? "); });
    // A key for the error message, not an answer to a question. The mode is move because only a
    // move could lose the source.
    type("x");
    (void)copy_move_tagged(list, CopyMode::move);
    EXPECT_EQ(read(src + "/a.txt"), "alpha") << "a failed move keeps its source";
}

TEST_F(CopyMove, EscapeOrAnEmptyEntryCancels) {
    write(src + "/a.txt", "alpha");
    list_and_tag({"a.txt"});
    type("\x1B");
    (void)copy_move_tagged(list, CopyMode::copy);
    // The list is not rebuilt between the two calls: the second has the same file to act on and is
    // stopped by the empty entry alone.
    type("\r");
    (void)copy_move_tagged(list, CopyMode::copy);
    EXPECT_TRUE(fs::is_empty(dst));
}

TEST_F(CopyMove, DiskFullRemovesThePartialCopyAndSetsTheFlag) {
    write(src + "/a_small.txt", "s");
    write(src + "/z_big.dat", std::string(300000, 'z'));
    list_and_tag({"a_small.txt", "z_big.dat"});
    // The limit holds for the whole process, and a lowered hard limit cannot be raised again
    // without privilege, so the copy runs in a child and the later tests keep theirs.
    pid_t child = fork();
    if (child == 0) {
        // A file size limit stands for a full disk: writes come up short.
        signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write past 100000 bytes is cut short or fails instead of ending
        // the child. The file of one byte fits, the one of 300000 does not.
        rlimit limit{100000, 100000};
        setrlimit(RLIMIT_FSIZE, &limit);
        bool shown = false;
        destination(dst);
        then_check_at_pause([&shown] { shown = row_text(6, 9, 21) == "No room to copy file!"; });
        CopyOutcome outcome = copy_move_tagged(list, CopyMode::copy);
        bool partial_gone = !fs::exists(dst + "/z_big.dat");
        bool next_copied = fs::exists(dst + "/a_small.txt");
        // Each failed check sets its own bit: a missing flag and a missing message together give 1
        // + 4 = 5. _exit skips the destructors, so the child does not remove the directory the
        // parent still uses, nor go on with the remaining tests.
        _exit((outcome.disk_full ? 0 : 1) | (partial_gone ? 0 : 2) | (shown ? 0 : 4) | (next_copied ? 0 : 8));
    }
    int status = 0;
    waitpid(child, &status, 0);
    // A child ended by a signal has no exit status to take apart.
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
        // The system would let a 0444 file be unlinked, as the directory's permissions decide
        // that. The refusal expected here is the program's own, for a file that is read-only.
        chmod((src + "/b.txt").c_str(), 0444);
        protected_file = true;
    }
    if (!protected_file) GTEST_SKIP() << "no way to protect a file here";
    list_and_tag({"a.txt", "b.txt", "c.txt"});
    then_check([] { EXPECT_EQ(row_text(3, 3, 37), "DELETE ALL OF THE MARK FILES !! (y/n)"); });
    type("y");
    // Three files are tagged and one is refused: the count is of files deleted, not of files
    // tried.
    then_check_at_pause([] { EXPECT_EQ(row_text(3, 6, 20), "  2 File(s) Deleted."); });
    (void)delete_tagged_files(list);
    // The immutable flag has to go before the temporary directory can be removed.
    if (geteuid() == 0) std::system(("chattr -i " + src + "/b.txt").c_str());
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_TRUE(fs::exists(src + "/b.txt"));
    EXPECT_FALSE(fs::exists(src + "/c.txt"));
}

TEST_F(CopyMove, DeleteUnderCursorMarksTheEntryAndRefusesAFullDirectory) {
    write(src + "/a.txt", "a");
    fs::create_directory(src + "/full");
    // One file inside is enough for the directory's removal to be refused.
    write(src + "/full/x", "x");
    list_and_tag({});
    // . .. full a.txt
    cursor_at(list, 8, 1);
    type("y");
    delete_entry_under_cursor(list);
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    // The name starts in column 1 and takes twelve columns, so its marker stands in column 1 + 12
    // = 13.
    EXPECT_EQ(char_at(8, 13), marker_deleted);
    EXPECT_FALSE(toggle_tag(list)) << "a deleted entry cannot be tagged";
    cursor_at(list, 7, 1);
    type("y");
    then_check_at_pause([] { EXPECT_EQ(row_text(1, 9, 18), "File NOT Deleted. "); });
    delete_entry_under_cursor(list);
    EXPECT_TRUE(fs::exists(src + "/full/x"));
    // A refused deletion leaves the marker as it was, so the cell still shows a directory.
    EXPECT_EQ(char_at(7, 13), marker_directory);
}

// The rename window shows a name beyond code page 437 as its characters.
TEST_F(CopyMove, TheRenameWindowShowsAUtf8NameDecoded) {
    write(src + "/\xE2\x82\xAC-\xE6\x97\xA5.txt", "a");
    list_and_tag({});
    cursor_at(list, 7, 1);
    then_check([] {
        EXPECT_EQ(row_glyphs(10).substr(0, std::string("║ €-日.txt>").size()), "║ €-日.txt>");
    });
    // Escape leaves the name alone, so the call returns stay and the list needs no rebuild.
    type("\x1b");
    EXPECT_EQ(rename_entry_under_cursor(cursor_file(list)), NextStep::stay);
}

// Where names are UTF-8, a typed name reaches the disk in UTF-8: a rename, a new
// directory, and a destination directory that holds such a name.
TEST_F(CopyMove, TypedNamesAreMadeAndFoundInUtf8) {
    NamesInUtf8 utf8(true);
    write(src + "/a.txt", "a");
    // The literal is split because a hex escape takes every hex digit that follows it, and the e
    // of "es" is one.
    fs::create_directory(dst + "/Donn\xC3\xA9" "es");
    list_and_tag({});
    cursor_at(list, 7, 1);
    type("\xC3\xA9\xE6\x97\xA5.txt\r");
    EXPECT_EQ(rename_entry_under_cursor(cursor_file(list)), NextStep::rebuild);
    EXPECT_EQ(read(src + "/\xC3\xA9\xE6\x97\xA5.txt"), "a");
    type("Caf\xC3\xA9\r");
    EXPECT_EQ(make_directory(), NextStep::rebuild);
    EXPECT_TRUE(fs::is_directory(src + "/Caf\xC3\xA9"));
    // aliases_by_real_name is evaluated before list_and_tag changes directory, so src has to be
    // current already.
    ASSERT_EQ(dos_change_directory(src), DosError::ok);
    list_and_tag({aliases_by_real_name()["\xC3\xA9\xE6\x97\xA5.txt"]});
    (void)copy_to(dos_form(dst) + "\\Donn\xC3\xA9" "es");
    EXPECT_EQ(read(dst + "/Donn\xC3\xA9" "es/\xC3\xA9\xE6\x97\xA5.txt"), "a");
    EXPECT_EQ(tones_sounded.error, 0u);
}

TEST_F(CopyMove, RenameAndMakeDirectory) {
    write(src + "/a.txt", "a");
    list_and_tag({});
    cursor_at(list, 7, 1);
    then_check([] { EXPECT_EQ(row_text(10, 2, 6), "a.txt>"); });
    // What is typed takes the place of the name offered in the window: the result is renamed.txt,
    // not a.txtrenamed.txt.
    type("renamed.txt\r");
    EXPECT_EQ(rename_entry_under_cursor(cursor_file(list)), NextStep::rebuild);
    EXPECT_TRUE(fs::exists(src + "/renamed.txt"));
    type("newdir\r");
    EXPECT_EQ(make_directory(), NextStep::rebuild);
    EXPECT_TRUE(fs::is_directory(src + "/newdir"));
    // An empty name is answered with the error message and a tone; the X typed below answers the
    // message.
    type("\r");
    then_check([] { EXPECT_EQ(row_text(12, 9, 29), " Can not make the directory: "); });
    type("x");
    (void)make_directory();
    EXPECT_GE(tones_sounded.error, 1u);
}

// Sets the umask for a scope.
struct ScopedUmask {
    // umask sets the new mask and returns the old one in a single call, so the initialiser both
    // applies the mask and saves what the destructor restores.
    mode_t saved;
    explicit ScopedUmask(mode_t mask) : saved(umask(mask)) {}
    ~ScopedUmask() { umask(saved); }
};

// Looks at the name itself and does not follow a link. The mask 07777 drops the file type and
// keeps the setuid, setgid and sticky bits, so a setuid bit carried over would show.
mode_t permission_bits(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// A copy takes the source's permission bits under the umask, and an overwrite never
// allows more than the file it replaces did.
TEST_F(CopyMove, CopiesTakeTheSourcesModeUnderTheUmaskAndNeverWidenATarget) {
    // The sticky bit alone is the mode of no target in the table, so it can stand for "no target".
    constexpr mode_t none = 01000; // no target before the copy
    struct Case {
        mode_t mask, source, target, result;
    };
    // The result is the source's mode less the umask, and less what an existing target did not
    // allow. 0666 under 022 gives 0644; 0775 under 002 stays 0775, and over a 0664 target becomes
    // 0664. The setuid bit of 04755 is not carried over.
    const Case cases[] = {
        {022, 0600, none, 0600}, {022, 0644, none, 0644}, {022, 0750, none, 0750},
        {022, 0666, none, 0644}, {077, 0755, none, 0700}, {022, 04755, none, 0755},
        {022, 0644, 0600, 0600}, {022, 0600, 0644, 0600}, {022, 0755, 0644, 0644},
        {002, 0775, 0664, 0664}, {022, 0666, 0666, 0644}, {022, 0400, 0644, 0400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.mask << ", source " << c.source
                                        << ", target " << c.target);
        // Both files are removed first: one left from the case before would keep its mode, and
        // might not be open to writing.
        fs::remove(dst + "/a.txt");
        fs::remove(src + "/a.txt");
        write(src + "/a.txt", "a");
        // chmod is not subject to the umask, unlike the mode a file is created with, so the
        // table's mode is set exactly.
        ASSERT_EQ(chmod((src + "/a.txt").c_str(), c.source), 0);
        if (c.target != none) {
            write(dst + "/a.txt", "old");
            ASSERT_EQ(chmod((dst + "/a.txt").c_str(), c.target), 0);
        }
        list_and_tag({"a.txt"});
        // Put in force after the files are made and undone at the end of the round, so it acts on
        // the copy and not on the setup.
        ScopedUmask mask(c.mask);
        destination(dos_form(dst));
        // Scripted only where a question will come; otherwise the key would be left over in the
        // script.
        if (c.target != none) type("y");
        (void)copy_move_tagged(list, CopyMode::copy);
        EXPECT_EQ(read(dst + "/a.txt"), "a");
        EXPECT_EQ(permission_bits(dst + "/a.txt"), c.result);
    }
}

// Within one file system a move takes the file itself: the same inode, its other hard
// links, its mode whatever the umask, over an existing file only after Y.
TEST_F(CopyMove, AMoveWithinOneFileSystemIsARename) {
    write(src + "/a.txt", "alpha");
    write(src + "/b.txt", "beta");
    ASSERT_EQ(chmod((src + "/a.txt").c_str(), 0751), 0);
    // Makes the link count 2. A move that copied would give a new file with a count of 1 and leave
    // this name on the old one.
    fs::create_hard_link(src + "/a.txt", dir.file("a-link"));
    write(dst + "/b.txt", "old");
    ASSERT_EQ(chmod((dst + "/b.txt").c_str(), 0600), 0);
    struct stat a_before {}, b_before{}, a_after{}, b_after{};
    ASSERT_EQ(stat((src + "/a.txt").c_str(), &a_before), 0);
    ASSERT_EQ(stat((src + "/b.txt").c_str(), &b_before), 0);
    list_and_tag({"a.txt", "b.txt"});
    // Under 077 a copy of a 0751 file would come out as 0700, so the mode kept below shows that
    // nothing was copied.
    ScopedUmask mask(077);
    destination(dos_form(dst));
    then_check([] { EXPECT_EQ(row_text(6, 9, 30), " File Exist!  Overwrite? (y/n)"); });
    type("y");
    CopyOutcome outcome = copy_move_tagged(list, CopyMode::move);
    EXPECT_EQ(outcome.next, NextStep::rebuild);
    ASSERT_EQ(stat((dst + "/a.txt").c_str(), &a_after), 0);
    ASSERT_EQ(stat((dst + "/b.txt").c_str(), &b_after), 0);
    EXPECT_EQ(a_after.st_ino, a_before.st_ino);
    EXPECT_EQ(a_after.st_nlink, 2u) << "the other link still names the file";
    EXPECT_EQ(a_after.st_mode & 07777, 0751u);
    EXPECT_EQ(b_after.st_ino, b_before.st_ino) << "the old b.txt is replaced by the moved one";
    EXPECT_EQ(read(dst + "/b.txt"), "beta");
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
    EXPECT_FALSE(fs::exists(src + "/b.txt"));
    // Two entries and no more: the move leaves no temporary file behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dst), fs::directory_iterator()), 2);
}

// Across file systems a move is a copy, with the copy's mode, then the source's deletion.
TEST_F(CopyMove, AMoveToAnotherFileSystemCopiesAndDeletes) {
    OtherFileSystemDir other(dst);
    if (other.path.empty()) GTEST_SKIP() << "no second file system here";
    write(src + "/a.txt", "alpha");
    ASSERT_EQ(chmod((src + "/a.txt").c_str(), 0666), 0);
    list_and_tag({"a.txt"});
    // Tells the two kinds of move apart: a copy of 0666 under 022 has 0644, while a rename would
    // have kept 0666.
    ScopedUmask mask(022);
    CopyOutcome outcome = copy_to(other.path, CopyMode::move);
    EXPECT_EQ(outcome.next, NextStep::rebuild);
    EXPECT_EQ(read(other.path + "/a.txt"), "alpha");
    EXPECT_EQ(permission_bits(other.path + "/a.txt"), 0644u);
    EXPECT_FALSE(fs::exists(src + "/a.txt"));
}

// A destination named by an alias is the directory it named before the first file, though
// the move changes the aliases of the directory it lies in.
TEST_F(CopyMove, AnAliasedDestinationIsResolvedOnceBeforeTheFirstFile) {
    // All five names start with "report", so their aliases share a basis and differ by number. As
    // files move out, the numbers can shift; an alias looked up again for each file could then
    // lead to the other directory.
    for (const char* name : {"report dir x", "report dir z"}) fs::create_directory(src + "/" + name);
    for (const char* name : {"report a1", "report a2", "report a3"})
        write(src + "/" + name, name);
    ASSERT_EQ(dos_change_directory(src), DosError::ok);
    // Taken before any file moves, so the alias typed below is the one "report dir x" has at the
    // start.
    std::map<std::string, std::string> aliases = aliases_by_real_name();
    list_and_tag({aliases["report a1"], aliases["report a2"], aliases["report a3"]});
    (void)copy_to(dos_form(src) + "\\" + aliases["report dir x"], CopyMode::move);
    for (const char* name : {"report a1", "report a2", "report a3"})
        EXPECT_EQ(read(src + "/report dir x/" + name), name);
    EXPECT_TRUE(fs::is_empty(src + "/report dir z"));
}

// A tree deeper than PATH_MAX, made a directory at a time: the copy's destination is
// walked a directory at a time too. From the bottom of the tree a file is copied and
// another moved to a subdirectory there, typed through short links to the bottom, and
// one copied out to a short destination.
TEST_F(CopyMove, CopiesAndMovesWorkInATreeDeeperThanPathMax) {
    const std::string level(200, 'd');
    int fd = open(src.c_str(), O_PATH | O_DIRECTORY);
    std::string bottom = src;
    // 26 levels of 200 letters and a slash are 5226 bytes, above the 4096 of PATH_MAX on Linux.
    // Each level is made relative to the one before, as no single call would take the whole path;
    // the next directory is opened before the last is closed.
    for (int i = 0; i < 26; ++i) {
        ASSERT_EQ(mkdirat(fd, level.c_str(), 0755), 0);
        int next = openat(fd, level.c_str(), O_PATH | O_DIRECTORY);
        close(fd);
        fd = next;
        bottom += "/" + level;
    }
    ASSERT_GT(bottom.size(), std::size_t(PATH_MAX));
    ASSERT_EQ(mkdirat(fd, "sub", 0755), 0);
    for (const char* name : {"a.txt", "b.txt"}) {
        int file = openat(fd, name, O_WRONLY | O_CREAT, 0644);
        // Each name is five characters long and serves as its file's content. The :: is needed
        // because the fixture has a write of its own.
        ASSERT_EQ(::write(file, name, 5), 5);
        close(file);
    }
    std::string from_root = dos_form(src);
    for (int i = 0; i < 26; ++i) from_root += "\\" + level;
    ASSERT_EQ(dos_change_directory("\\" + from_root), DosError::ok);
    // A link holds less than PATH_MAX: one to the middle of the tree, one on from there.
    std::string half;
    // 13 levels are 2613 bytes, which fits in a link. The link targets are relative, so they are
    // resolved from the directory the links lie in: middle leads halfway down, and bottom goes on
    // from there.
    for (int i = 0; i < 13; ++i) half += "/" + level;
    fs::create_directory_symlink("src" + half, dir.file("middle"));
    fs::create_directory_symlink("middle" + half, dir.file("bottom"));
    // list_and_tag would change to src first; this one stays at the bottom of the tree. It looks
    // in the first column only, which holds the few entries there.
    auto tag = [this](const char* name) {
        list = ListModel{};
        (void)scan_directory(list, SortMessage::hidden);
        draw_page(list);
        for (int row = list_first_row; row <= list_last_row; ++row) {
            cursor_at(list, row, 1);
            if (cursor_file(list).alias == name) {
                toggle_tag(list);
                break;
            }
        }
        cursor_at(list, list_first_row, 1);
    };
    // a.txt is copied and so is still there for the last copy, out to dst; b.txt is moved and must
    // be gone from the bottom.
    tag("a.txt");
    (void)copy_to(dos_form(dir.file("bottom")) + "\\sub");
    tag("b.txt");
    (void)copy_to(dos_form(dir.file("bottom")) + "\\sub", CopyMode::move);
    tag("a.txt");
    (void)copy_to(dos_form(dst));
    auto content_at = [&fd](const char* name) {
        char text[8] = {};
        // Opened relative to the descriptor kept from building the tree, since the file's full
        // path is too long for open.
        int file = openat(fd, name, O_RDONLY);
        ssize_t n = file >= 0 ? ::read(file, text, sizeof text - 1) : -1;
        if (file >= 0) close(file);
        return n < 0 ? std::string("<missing>") : std::string(text, std::size_t(n));
    };
    EXPECT_EQ(content_at("sub/a.txt"), "a.txt");
    EXPECT_EQ(content_at("sub/b.txt"), "b.txt");
    EXPECT_EQ(content_at("b.txt"), "<missing>") << "the move took the file away";
    EXPECT_EQ(content_at("a.txt"), "a.txt");
    EXPECT_EQ(read(dst + "/a.txt"), "a.txt");
    close(fd);
    EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
}

// Links at the destination are replaced by the copies, never written through: a link to
// a file elsewhere and a dangling one, for a copy and for a move.
TEST_F(CopyMove, LinksAtTheDestinationAreReplacedNotWrittenThrough) {
    for (CopyMode mode : {CopyMode::copy, CopyMode::move}) {
        // Each mode has a directory of its own, so a file written through a link in the first
        // round could not be mistaken for one of the second.
        std::string outside = dir.file(mode == CopyMode::copy ? "outside-copy" : "outside-move");
        fs::create_directory(outside);
        write(outside + "/secret", "secret");
        // Removes the name itself, be it the copy from the round before or a link, and leaves a
        // link's target alone.
        fs::remove(dst + "/victim.txt");
        fs::remove(dst + "/dang.txt");
        fs::create_symlink(outside + "/secret", dst + "/victim.txt");
        fs::create_symlink(outside + "/new", dst + "/dang.txt");
        write(src + "/victim.txt", "data one");
        write(src + "/dang.txt", "data two");
        list_and_tag({"dang.txt", "victim.txt"});
        destination(dst);
        type("yy"); // both names exist: overwrite
        (void)copy_move_tagged(list, mode);
        EXPECT_EQ(read(outside + "/secret"), "secret") << int(mode);
        // symlink_status does not follow links, so anything at all created under this name would
        // be seen.
        EXPECT_FALSE(fs::exists(fs::symlink_status(outside + "/new"))) << int(mode);
        for (const char* name : {"/victim.txt", "/dang.txt"})
            EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dst + name))) << name << int(mode);
        EXPECT_EQ(read(dst + "/victim.txt"), "data one") << int(mode);
        EXPECT_EQ(read(dst + "/dang.txt"), "data two") << int(mode);
    }
}

// The room for an overwrite is that of the destination's own file system, a small mount
// below the drive here, not that of the current directory.
TEST_F(CopyMove, TheFreeSpaceCheckMeasuresTheDestinationsFileSystem) {
    struct Case {
        const char* what;
        bool small_destination; // else the current directory is the small one, and full
        bool no_room;
    } cases[] = {
        {"small destination", true, true},
        {"small full current directory", false, false},
    };
    for (const Case& c : cases) {
        std::string small = c.small_destination ? dst : src;
        // Mounted over the directory, so files written there from now on count against its 256 KB.
        // Mounting needs privilege, hence the skip.
        if (mount("tmpfs", small.c_str(), "tmpfs", 0, "size=256k") != 0)
            GTEST_SKIP() << "no tmpfs mount allowed here";
        dos_init();
        write(dst + "/target.bin", std::string(50000, 'o'));
        // In the first case 600000 bytes do not fit in 262144, even with the old 50000 given back.
        // In the second the source and the filler take 240000 of the current directory's space and
        // leave too little for another 120000, but the destination lies elsewhere and has room.
        write(src + "/target.bin", std::string(c.small_destination ? 600000 : 120000, 'n'));
        if (!c.small_destination) write(src + "/filler", std::string(120000, 'f'));
        list_and_tag({"target.bin"});
        destination(dst);
        bool no_room_shown = false;
        type("y");
        // Runs only if the copy stops at a pause, so the flag stays false when there was room; the
        // check left over is then cleared from the script.
        then_check_at_pause(
            [&no_room_shown] { no_room_shown = row_text(6, 9, 21) == "No room to copy file!"; });
        CopyOutcome outcome = copy_move_tagged(list, CopyMode::copy);
        input_script_clear();
        EXPECT_EQ(no_room_shown, c.no_room) << c.what;
        // The refusal comes from measuring the room beforehand, not from a write that ran out, so
        // the flag stays unset and the old file is whole.
        EXPECT_FALSE(outcome.disk_full) << c.what;
        std::string kept = read(dst + "/target.bin");
        EXPECT_EQ(kept.size(), c.no_room ? 50000u : 120000u) << c.what;
        // The mount must not be the current directory when it is detached.
        EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
        ASSERT_EQ(umount2(small.c_str(), MNT_DETACH), 0);
        fs::remove_all(src);
        fs::remove_all(dst);
        fs::create_directory(src);
        fs::create_directory(dst);
    }
}

// Tagged long names whose aliases share a basis: the files acted on are the ones tagged,
// however the aliases are numbered once the first has gone.
TEST_F(CopyMove, TaggedLongNamesAreTheFilesActedOn) {
    struct Case {
        const char* name;
        std::function<void()> run;
        bool moved;
    };
    const std::vector<Case> cases = {
        {"delete",
         [this] {
             type("y");
             (void)delete_tagged_files(list);
         },
         false},
        {"move", [this] { (void)copy_to(dos_form(dst), CopyMode::move); }, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(src);
        fs::remove_all(dst);
        fs::create_directory(src);
        fs::create_directory(dst);
        for (const char* letter : {"a", "b", "c"})
            write(src + "/long name " + letter + ".txt", letter);
        // Aliases are numbered in byte order, so a, b and c are 1, 2 and 3. Once a has gone, b
        // becomes 1 and c becomes 2; finding the second file again by LONGNA~2.TXT would take c,
        // which was not tagged.
        list_and_tag({"LONGNA~1.TXT", "LONGNA~2.TXT"});
        c.run();
        EXPECT_FALSE(fs::exists(src + "/long name a.txt")) << c.name;
        EXPECT_FALSE(fs::exists(src + "/long name b.txt")) << c.name;
        EXPECT_TRUE(fs::exists(src + "/long name c.txt")) << c.name << ": untagged";
        // Shows that the move put the files in dst, while after the delete they are nowhere.
        EXPECT_EQ(fs::exists(dst + "/long name a.txt"), c.moved) << c.name;
        EXPECT_EQ(fs::exists(dst + "/long name b.txt"), c.moved) << c.name;
        EXPECT_FALSE(fs::exists(dst + "/long name c.txt")) << c.name;
    }
}

TEST_F(CopyMove, DeleteUnderCursorTakesTheFileShownWhenANewcomerTakesItsAlias) {
    write(src + "/long name b.txt", "b");
    list_and_tag({});
    cursor_at(list, 7, 1); // . .. LONGNA~1.TXT
    // Makes sure the alias is the one the newcomer will take; without that the test would prove
    // nothing.
    ASSERT_EQ(cursor_file(list).alias, "LONGNA~1.TXT");
    write(src + "/long name a.txt", "a"); // now the first of the basis in byte order
    type("y");
    delete_entry_under_cursor(list);
    EXPECT_FALSE(fs::exists(src + "/long name b.txt"));
    EXPECT_TRUE(fs::exists(src + "/long name a.txt")) << "the newcomer is left alone";
}

// 112 files and the two dot entries fill a page but one cell.
TEST_F(CopyMove, EveryTaggedFileOfAFullPageIsHandled) {
    for (int i = 0; i < 112; ++i) write(src + "/f" + std::to_string(100 + i) + ".txt", "x");
    // The first file, one from the middle and the last, f211 being 100 + 111, so that both ends of
    // the page are covered.
    const std::initializer_list<std::string> tagged = {"f100.txt", "f150.txt", "f211.txt"};
    list_and_tag(tagged);
    ASSERT_TRUE(list.view.page_full);
    (void)copy_to(dos_form(dst));
    for (const std::string& name : tagged) EXPECT_TRUE(fs::exists(dst + "/" + name)) << name;

    // Listed again so that the deletion starts from fresh tags and does not rely on what the copy
    // left.
    list_and_tag(tagged);
    ASSERT_TRUE(list.view.page_full);
    type("y");
    then_check_at_pause([] { EXPECT_EQ(row_text(3, 6, 20), "  3 File(s) Deleted."); });
    (void)delete_tagged_files(list);
    for (const std::string& name : tagged) EXPECT_FALSE(fs::exists(src + "/" + name)) << name;
    EXPECT_TRUE(fs::exists(src + "/f101.txt"));
}

// A destination name is a real name: an alias there never stands for it.
TEST_F(CopyMove, AnAliasAtTheDestinationIsNeverOverwrittenForARealName) {
    write(src + "/LONGFI~1.TXT", "short");
    // This file's alias in dst is spelled like the real name of the source. No answer is scripted,
    // as no question about overwriting is due.
    write(dst + "/Long file name with spaces.txt", "long");
    list_and_tag({"LONGFI~1.TXT"});
    (void)copy_to(dos_form(dst));
    EXPECT_EQ(read(dst + "/LONGFI~1.TXT"), "short");
    EXPECT_EQ(read(dst + "/Long file name with spaces.txt"), "long");
}

// What is drawn over the list (a long progress line, a stray message) is never read back.
TEST_F(CopyMove, CellsDrawnOverStillNameTheirEntries) {
    write(src + "/a.txt", "a");
    fs::create_directory(src + "/sub");
    list_and_tag({"a.txt"});
    const std::string list_rows_before = row_text(6) + row_text(7);
    // Pads the destination to 63 characters in DOS form, 64 with a leading backslash: a temporary
    // path of 20 gets 42 letters, and 20 + 1 + 42 = 63. The temporary path must itself be shorter
    // than 62, or the unsigned subtraction wraps.
    const std::string deep = dir.file(std::string(64 - dos_form(dir.path).size() - 2, 'M'));
    fs::create_directories(deep);
    (void)copy_to(dos_form(deep));
    EXPECT_TRUE(fs::exists(deep + "/a.txt"));
    EXPECT_EQ(row_text(6) + row_text(7), list_rows_before) << "the progress line stays in its box";
    // Thirteen characters cover both the name and the marker of the cell, so neither could be read
    // from the screen any more.
    put_string_at(6, 1, "MMMM.txt     "); // over the ".." cell
    cursor_at(list, 6, 1);
    EXPECT_EQ(cursor_file(list).name, "..");
    EXPECT_EQ(entry_kind(cursor_file(list)), EntryKind::directory);
    cursor_at(list, 7, 1);
    EXPECT_EQ(cursor_file(list).name, "sub");
}

TEST_F(CopyMove, NamesWithPatternCharactersAreCopiedAsNames) {
    for (const char* name : {"a*b.txt", "q?.txt", "aXb.txt"}) write(src + "/" + name, name);
    list_and_tag({});
    for (uint8_t row = 7; row <= 9; ++row) {
        cursor_at(list, row, 1);
        // Rows 7 to 9 are the three files below the dot entries. They are picked by real name,
        // which spares the test from knowing what aliases the names with * and ? get.
        if (cursor_file(list).name != "aXb.txt") toggle_tag(list);
    }
    cursor_at(list, list_first_row, 1);
    (void)copy_to(dos_form(dst));
    EXPECT_EQ(read(dst + "/a*b.txt"), "a*b.txt");
    EXPECT_EQ(read(dst + "/q?.txt"), "q?.txt");
    EXPECT_FALSE(fs::exists(dst + "/aXb.txt")) << "a pattern would have matched it";
}

// C:DIR on the current drive is taken from the root, as DIR and C:\DIR are.
TEST_F(CopyMove, ADriveLetterBeforeARelativePathStartsAtTheRoot) {
    write(src + "/a.txt", "a");
    list_and_tag({"a.txt"});
    // Drives are counted from 0, so drive 2 gives the letter C.
    std::string letter(1, char('A' + dos_current_drive()));
    (void)copy_to(letter + ":" + dos_form(dst));
    EXPECT_EQ(read(dst + "/a.txt"), "a");
}

// A file the copy cannot delete afterwards: immutable for root, read-only otherwise.
bool protect_file(const std::string& path) {
    // Returns false where the protection cannot be set, for example on a file system without the
    // immutable flag; callers then skip. The path stands in single quotes for the shell and must
    // not contain one.
    if (geteuid() == 0) return std::system(("chattr +i '" + path + "' 2>/dev/null").c_str()) == 0;
    return chmod(path.c_str(), 0444) == 0;
}
// Only the immutable flag has to be lifted. A read-only mode does not keep the file from being
// removed with its directory.
void unprotect_file(const std::string& path) {
    if (geteuid() == 0) (void)std::system(("chattr -i '" + path + "' 2>/dev/null").c_str());
}

TEST_F(CopyMove, AMoveWhoseSourceCannotBeDeletedSaysSoAndKeepsItTagged) {
    write(src + "/a.txt", "a");
    if (!protect_file(src + "/a.txt")) GTEST_SKIP() << "no way to protect a file here";
    list_and_tag({"a.txt"});
    destination(dos_form(dst));
    then_check_at_pause([] { EXPECT_EQ(row_text(2, 3, 18), "File NOT Deleted. "); });
    CopyOutcome outcome = copy_move_tagged(list, CopyMode::move);
    // Lifted right after the move and before the checks, so the temporary directory can be removed
    // whatever they find.
    unprotect_file(src + "/a.txt");
    EXPECT_EQ(read(dst + "/a.txt"), "a") << "the copy is made";
    EXPECT_TRUE(fs::exists(src + "/a.txt"));
    cursor_at(list, 7, 1);
    // The tag stays, so the user can see which file is still to be dealt with, though the return
    // value asks for a rebuild.
    EXPECT_EQ(cell_marker(list, list.view.cursor), marker_tagged);
    EXPECT_EQ(outcome.next, NextStep::rebuild);
}

TEST_F(CopyMove, CannotCopyToItselfIsWrittenOnAClearedLine) {
    write(src + "/a.txt", "a");
    // The two paths differ but name one file, so the refusal has to come from the file's identity
    // and not from its directory or name.
    fs::create_hard_link(src + "/a.txt", dst + "/a.txt");
    list_and_tag({"a.txt"});
    destination(dos_form(dst));
    then_check_at_pause([] {
        // The message takes 27 columns and the 48 blanks fill the rest of the 75, so nothing of
        // the prompt shows behind it.
        EXPECT_EQ(row_text(2, 3, 75), "Cannot copy file to itself!" + std::string(48, ' '));
    });
    (void)copy_move_tagged(list, CopyMode::copy);
}

TEST_F(CopyMove, ASourceThatMayNotBeReadIsAReadError) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    write(src + "/a.txt", "a");
    chmod((src + "/a.txt").c_str(), 0);
    list_and_tag({"a.txt"});
    destination(dos_form(dst));
    then_check([] { EXPECT_EQ(row_text(2, 3, 33), "WRITE PROTECT ON / Too many Files"); });
    type("x");
    (void)copy_move_tagged(list, CopyMode::copy);
    EXPECT_FALSE(fs::exists(dst + "/a.txt"));
}

// A copy is written beside its target and renamed into place whole; a symbolic link in
// its way is replaced, never written through.
TEST_F(CopyMove, CopiesAreStagedAndReplaceLinksAtTheTarget) {
    write(dir.file("outside"), "secret");
    fs::create_symlink(dir.file("outside"), dst + "/victim.txt");
    DosStagedFile staged;
    ASSERT_EQ(dos_create_staged(dos_exact_path("\\" + dos_form(dst) + "\\", "victim.txt"), staged),
              DosError::ok);
    std::size_t written = 0;
    const std::string text = "new";
    ASSERT_EQ(dos_write(staged.handle,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                        written),
              DosError::ok);
    // Read through the link, which is still in place: the bytes have gone to the staged file only.
    EXPECT_EQ(read(dst + "/victim.txt"), "secret") << "nothing under the name before the rename";
    // The rename replaces the link itself, so the name becomes a regular file and the file outside
    // keeps its content.
    ASSERT_EQ(dos_commit_staged(staged), DosError::ok);
    EXPECT_FALSE(fs::is_symlink(dst + "/victim.txt"));
    EXPECT_EQ(read(dst + "/victim.txt"), "new");
    EXPECT_EQ(read(dir.file("outside")), "secret");

    ASSERT_EQ(dos_create_staged(dos_exact_path("\\" + dos_form(dst) + "\\", "cut.txt"), staged),
              DosError::ok);
    signal_cleanup_run(); // what a signal that ends the program does first
    // The cleanup has already taken the temporary file away, so the discard has to cope with one
    // that is gone.
    dos_discard_staged(staged);
    // The one entry left is victim.txt from the first half.
    EXPECT_EQ(std::distance(fs::directory_iterator(dst), fs::directory_iterator()), 1)
        << "the temporary file is gone and nothing took the name";
}

// The destination's 65 characters scroll inside the prompt's box: the end of the path and
// the cursor show within its frame, and nothing of it reaches the file list around it.
TEST_F(CopyMove, TheDestinationScrollsInsideThePromptsBox) {
    write(src + "/a.txt", "alpha");
    list_and_tag({"a.txt"});
    std::string typed(40, 'p');
    // 40 + 28 = 68 characters are typed and 65 are taken, so XYZ is dropped.
    typed += "0123456789abcdefghijklmnoXYZ"; // beyond the maximum of 65
    // Taken before the prompt opens, as what the list shows beside and below the box.
    std::string row16_right = row_text(16, 73), row17_left = row_text(17, 0, 25);
    type(typed);
    then_check([&] {
        // The 46 columns hold a mark for the text scrolled off to the left, 44 characters and a
        // blank. The characters are 21 to 64 of the entry, 19 of the p's and the 25 up to o. The
        // field ends in column 71, where the cursor stands, just before the frame in column 72.
        EXPECT_EQ(row_text(16, 26, 46), "\xAE" + typed.substr(65 - 44, 44) + " ");
        EXPECT_EQ(text_cursor.col, 71);
        EXPECT_EQ(char_at(16, 72), 0xBA) << "the frame";
        EXPECT_EQ(row_text(16, 73), row16_right);
        EXPECT_EQ(row_text(17, 0, 25), row17_left);
    });
    type("\x1b");
    (void)copy_move_tagged(list, CopyMode::copy);
    // Checked again after Escape, since closing the prompt redraws what it covered.
    EXPECT_EQ(row_text(16, 73), row16_right);
    EXPECT_EQ(row_text(17, 0, 25), row17_left);
}
