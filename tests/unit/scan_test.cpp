/*
 * Tests the file browser on real temporary directories: scanning, sorting, drawing, the
 * information and title lines, and the building of paths. A test creates its files, makes the
 * directory current with enter, and then scans; show also sorts and draws, which has to come
 * before a cursor position can be turned into a file. The entries are drawn from row 5 on, so "."
 * and ".." take rows 5 and 6 and the first real entry is on row 7. Settings, start state and the
 * current directory are global, and the tests set them before the scan that depends on them.
 */
#include "browser/drives.h"
#include "browser/file_info.h"
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/tone.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

namespace {

// A real directory made current through the file services, scanned and drawn.
class Browser : public ScriptedTest {
  protected:
    ListModel list;
    TempDir dir;
    // The start drive is read after dos_init, once the file services are ready. A scan that fails
    // with no earlier listing to return to falls back on it.
    void SetUp() override {
        ScriptedTest::SetUp();
        dos_init();
        start_state.start_drive = dos_current_drive();
    }
    // The members are destroyed after TearDown, so the current directory is moved out of `dir`
    // here, before the temporary directory goes away.
    void TearDown() override {
        (void)dos_change_directory("\\");
        ScriptedTest::TearDown();
    }
    void enter(const std::string& path) {
        ASSERT_EQ(dos_change_directory(path), DosError::ok) << path;
    }
    NextStep scan() { return scan_directory(list, SortMessage::hidden); }
    // Sorts just the file group, group_count entries from file_group_start on. The directories
    // ahead of it keep the order the scan gave them.
    void sort_files() {
        sort_group(list.listing, list.listing.file_group_start, list.listing.group_count,
                   file_sort_key(settings), SortMessage::hidden);
    }
    // Returns the list names in their final order. The result of the scan is dropped, so tests of
    // a failing scan call scan() themselves.
    std::vector<std::string> scanned() {
        (void)scan();
        sort_files();
        std::vector<std::string> names;
        for (const FileEntry& e : list.listing.entries) names.push_back(list.listing.alias(e));
        return names;
    }
    // The fresh ListView starts the page at the first entry again, whatever an earlier call left,
    // and the cursor goes to that entry.
    void show() {
        scanned();
        list.view = ListView{};
        draw_page(list);
        cursor_at(list, 5, 1);
    }
    // `when` is in seconds since the epoch and is set as both access and modification time.
    void set_mtime(const std::string& name, time_t when) {
        utimbuf t{when, when};
        utime(dir.file(name).c_str(), &t);
    }
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(Browser, DirectoriesFirstWithDotEntriesThenFiles) {
    std::filesystem::create_directory(dir.file("zdir"));
    std::filesystem::create_directory(dir.file("adir"));
    std::filesystem::create_directory(dir.file(".hidden_dir"));
    dir.write("b.txt", "b");
    dir.write("a.txt", "a");
    dir.write(".profile", "hidden");
    settings.sort_key_length = 12;
    enter(dir.path);
    // The hidden directory and .profile are left out, though the two dot entries stay. adir
    // precedes zdir in spite of being created later, and that order comes from the scan, as
    // sort_files does not touch directories.
    EXPECT_EQ(scanned(), (Names{".", "..", "adir", "zdir", "a.txt", "b.txt"}));
    EXPECT_EQ(list.listing.file_group_start, 4u);
    EXPECT_EQ(list.listing.group_count, 2u);
    EXPECT_FALSE(list.listing.scan_failed);
}

TEST_F(Browser, RootHasNoDotEntries) {
    enter("\\");
    Names names = scanned();
    ASSERT_FALSE(names.empty());
    EXPECT_NE(names[0], ".");
}

TEST_F(Browser, PatternAppliesToDirectoriesToo) {
    std::filesystem::create_directory(dir.file("notes.txt"));
    std::filesystem::create_directory(dir.file("plain"));
    dir.write("a.txt", "a");
    dir.write("b.doc", "b");
    const char pattern[] = "*.TXT";
    settings.search_pattern.fill(0);
    // The copy leaves out the literal's closing zero, five characters of six; the fill above has
    // already zeroed the rest of the field.
    std::copy(pattern, pattern + sizeof pattern - 1, settings.search_pattern.begin());
    enter(dir.path);
    // The dot entries do not match the pattern and vanish too, while the match ignores letter
    // case.
    EXPECT_EQ(scanned(), (Names{"notes.txt", "a.txt"}));
}

TEST_F(Browser, OnlySubdirectoriesGiveAnEmptyFileGroup) {
    std::filesystem::create_directory(dir.file("one"));
    enter(dir.path);
    EXPECT_EQ(scanned(), (Names{".", "..", "one"}));
    EXPECT_EQ(list.listing.group_count, 0u);
}

TEST_F(Browser, LongNamesShowTheirAliasAndTheInformationLineTheRealName) {
    dir.write("a rather long name.txt", "12345");
    enter(dir.path);
    show();
    cursor_at(list, 7, 1);
    // The alias drops the blanks, takes the first six letters in capitals and adds a number: "a
    // rather long name" gives ARATHE~1.
    EXPECT_EQ(cursor_file(list).alias, "ARATHE~1.TXT");
    EXPECT_EQ(cursor_file(list).name, "a rather long name.txt");
    show_file_info(cursor_file(list));
    // Sixteen characters of the real name fit, and the seventeenth column holds the mark of a cut
    // name.
    EXPECT_EQ(row_text(1, 1, 17), "a rather long na\xAF");
    EXPECT_EQ(row_text(1, 19, 18), "FILE SIZE:    0005");
}

TEST_F(Browser, MarkersForDirectoriesTodayAndOlderFiles) {
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("new.txt", "n");
    dir.write("old.txt", "o");
    set_mtime("old.txt", 694569900); // 1992
    DosDate today = clock_date();
    start_state.today = today;
    // The file written now carries the real date; make "today" that date.
    struct stat st {};
    stat(dir.file("new.txt").c_str(), &st);
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    // tm_year counts from 1900 and tm_mon from 0, so both are shifted to calendar numbers.
    start_state.today = {uint16_t(tm.tm_year + 1900), uint8_t(tm.tm_mon + 1), uint8_t(tm.tm_mday), 0};
    settings.sort_key_length = 12;
    enter(dir.path);
    show();
    // . .. sub new.txt old.txt
    EXPECT_EQ(char_at(7, 13), marker_directory);
    // Row 7 is sub, the third entry. Names fill columns 1 to 12, and the marker follows in column
    // 13.
    EXPECT_EQ(attr_at(7, 1), settings.color_highlight);
    EXPECT_EQ(char_at(8, 13), marker_today);
    EXPECT_EQ(attr_at(8, 1), settings.color_today);
    EXPECT_EQ(char_at(9, 13), marker_file);
    EXPECT_EQ(attr_at(9, 1), settings.color_normal);
}

TEST_F(Browser, InformationLineOfAFileAndOfADirectory) {
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("f.txt", std::string(123, 'x'));
    set_mtime("f.txt", 0);
    {
        // 5 January 1992, 09:05 local time
        std::tm tm{};
        tm.tm_year = 92;
        tm.tm_mon = 0;
        tm.tm_mday = 5;
        tm.tm_hour = 9;
        tm.tm_min = 5;
        // A negative value lets mktime find out whether daylight saving time applies, so the
        // file's local time is 9:05 in any time zone.
        tm.tm_isdst = -1;
        set_mtime("f.txt", mktime(&tm));
    }
    settings.sort_key_length = 12;
    enter(dir.path);
    show();
    cursor_at(list, 8, 1);
    show_file_info(cursor_file(list));
    EXPECT_EQ(row_text(1, 1, 5), "f.txt");
    EXPECT_EQ(row_text(1, 29, 8), "    0123");
    EXPECT_EQ(row_text(1, 41, 21), "Jan.  5 1992  9:05 AM");
    EXPECT_EQ(attr_at(1, 1), settings.color_highlight);
    cursor_at(list, 7, 1);
    show_file_info(cursor_file(list));
    EXPECT_EQ(row_text(1, 2, 11), "DIRECTORY \xBA");
    EXPECT_EQ(attr_at(1, 2), 0x70);
    // No entry is drawn at this place, so the cursor yields a file that does not exist.
    cursor_at(list, 12, 40);
    show_file_info(cursor_file(list));
    EXPECT_EQ(row_text(1, 2, 22), "Not a Valid Text File!");
}

TEST_F(Browser, CursorPathsForDotDotDotAndNames) {
    std::filesystem::create_directories(dir.file("A/B/C/D/E"));
    enter(dir.path + "/A/B/C/D");
    // The names of /tmp's other entries may change meanwhile, so the paths are compared by
    // what they name.
    auto names = [](const std::string& path, const std::string& host) {
        DosIdentity a, b;
        // Both paths have to resolve before the identities are compared; otherwise two failed
        // lookups could pass as equal.
        return dos_identity(path, a) == DosError::ok && dos_identity(host, b) == DosError::ok &&
               a == b;
    };
    EXPECT_TRUE(names(build_cursor_path(typed_file("..")), dir.path + "/A/B/C"));
    EXPECT_TRUE(names(build_cursor_path(typed_file("E")), dir.path + "/A/B/C/D/E"));
    EXPECT_EQ(dos_real_name(build_cursor_path(typed_file("E"))), "E")
        << "the name is taken exactly";
    // The dot entry leads to the root and not to the current directory, which is why the list
    // labels it ROOT.
    EXPECT_EQ(build_cursor_path(typed_file(".")), "\\.");
    ASSERT_EQ(dos_change_directory(build_cursor_path(typed_file(".."))), DosError::ok);
    EXPECT_TRUE(dos_current_path_display().ends_with("A\\B\\C"));
}

TEST_F(Browser, DotDotFromAFirstLevelDirectoryIsTheRoot) {
    enter("\\tmp");
    EXPECT_EQ(build_cursor_path(typed_file("..")), "\\");
}

TEST_F(Browser, TypedPathsAreTakenFromTheRoot) {
    std::filesystem::create_directories(dir.file("sub"));
    enter(dir.path);
    // Typed paths start at the root, so the leading slash is cut off. The forward slashes and the
    // one at the end must be accepted.
    std::string typed = dir.path.substr(1) + "/sub/";
    struct Case {
        std::string keys;
        bool changes;
    } cases[] = {{typed + "\r", true}, {"\\\r", true}, {"C:\\tmp\r", false}, {"\x1B", false}, {"\r", false}};
    for (const Case& c : cases) {
        // Each case starts from the same directory, so that a change made by the previous one
        // cannot hide or imitate its own.
        enter(dir.path);
        std::string before = dos_current_path_display();
        type(c.keys);
        change_directory(FileRef{});
        EXPECT_EQ(dos_current_path_display() != before, c.changes) << c.keys;
    }
    EXPECT_GE(tones_sounded.error, 1u) << "the path with a drive letter fails with the error tone";
}

TEST_F(Browser, EntryKindUnderTheCursor) {
    std::filesystem::create_directory(dir.file("sub"));
    dir.write("f.txt", "x");
    settings.sort_key_length = 12;
    enter(dir.path);
    show();
    cursor_at(list, 7, 1);
    EXPECT_EQ(entry_kind(cursor_file(list)), EntryKind::directory);
    cursor_at(list, 8, 1);
    EXPECT_EQ(entry_kind(cursor_file(list)), EntryKind::file);
    cursor_at(list, 9, 1);
    // The four entries end on row 8, so row 9 is the first one without a file.
    EXPECT_EQ(entry_kind(cursor_file(list)), EntryKind::not_found);
}

TEST_F(Browser, ScanOfAVanishedDirectoryFallsBackToTheStartDrive) {
    std::filesystem::create_directory(dir.file("gone"));
    enter(dir.path + "/gone");
    // The directory is removed while it is the current one, and nothing has been scanned before in
    // this test, so there is no earlier directory to go back to.
    std::filesystem::remove(dir.file("gone"));
    EXPECT_EQ(scan(), NextStep::rebuild);
    EXPECT_TRUE(list.listing.scan_failed);
    EXPECT_EQ(tones_sounded.error, 1u);
}

// A directory that cannot be listed (gone, or without read permission) sends the user
// back to the directory the last scan listed.
TEST_F(Browser, AFailedScanReturnsToTheDirectoryListedBefore) {
    std::filesystem::create_directories(dir.file("here/there"));
    enter(dir.path + "/here");
    // This successful scan makes "here" the directory to return to when the next scan fails.
    EXPECT_EQ(scanned(), (Names{".", "..", "there"}));
    enter(dir.path + "/here/there");
    std::filesystem::remove(dir.file("here/there"));
    EXPECT_EQ(scan(), NextStep::rebuild);
    EXPECT_EQ(tones_sounded.error, 1u);
    EXPECT_EQ(dos_current_path_display().substr(dos_current_path_display().rfind('\\')), "\\here");
    // The list is right again after the fallback, and "there" is missing because it has been
    // removed.
    EXPECT_EQ(scanned(), (Names{".", ".."}));
}

// "." and ".." come first whatever sorts before them, and the root label marks ".".
TEST_F(Browser, DotEntriesStayFirstAndTheRootLabelMarksOnlyTheDot) {
    // '#', '(' and '-' all have lower character codes than '.', so plain sorting would put these
    // names ahead of the dot entries.
    for (const char* name : {"#notes", "(x)", "-old"}) std::filesystem::create_directory(dir.file(name));
    enter(dir.path);
    for (uint8_t mode : {0, 1, 2}) {
        settings.sort_mode = mode;
        EXPECT_EQ(scanned(), (Names{".", "..", "#notes", "(x)", "-old"})) << int(mode);
    }
    settings.sort_mode = 0;
    show();
    draw_top_area(list);
    EXPECT_EQ(row_text(5, 1, 8), ".  ROOT ");
    EXPECT_EQ(row_text(7, 1, 6), "#notes");
    // This pattern drops the dot entries and moves #notes up to row 5, where the label for "."
    // would otherwise appear.
    const std::string pattern = "#*.*";
    std::copy(pattern.begin(), pattern.end(), settings.search_pattern.begin());
    show();
    draw_top_area(list);
    EXPECT_EQ(row_text(5, 1, 6), "#notes") << "the label stays off another entry";
    settings.search_pattern.fill('\0');
}

TEST_F(Browser, EverySizeKeepsTheColumnsAfterTheLabel) {
    // Up to eight digits the size is shown in bytes. Above that it is divided by 1024 and rounded
    // to the nearest unit: 100000000 / 1024 = 97656.25 gives 97656K, and 123456789012 / 1048576 =
    // 117737.57 gives 117738M.
    struct Case {
        uint64_t size;
        const char* shown; // columns 28 to 36
    };
    const Case cases[] = {
        {5, ":    0005"}, {99999999, ":99999999"}, {100000000, ":  97656K"}, {123456789012, ": 117738M"},
    };
    for (const Case& c : cases) {
        const std::string name = "s" + std::to_string(c.size);
        dir.write(name, "");
        // truncate extends the empty file to the wanted length without writing its contents, which
        // makes the huge sizes practical.
        ASSERT_EQ(truncate(dir.file(name).c_str(), off_t(c.size)), 0);
    }
    enter(dir.path);
    show();
    for (const Case& c : cases) {
        const std::string name = "s" + std::to_string(c.size);
        for (uint8_t row = 7; row < 7 + std::size(cases); ++row) {
            cursor_at(list, row, 1);
            // The row is found by name, so the test does not depend on how the files are sorted.
            if (cursor_file(list).name != name) continue;
            show_file_info(cursor_file(list));
            EXPECT_EQ(row_text(1, 28, 9), c.shown) << c.size;
        }
    }
}

// Directory names on the title line are drawn as characters: UTF-8 decoded, control
// bytes shown as a substitute, never sent to the screen as they are.
TEST_F(Browser, TheTitleLineShowsDirectoryNamesAsCharacters) {
    // The literal is split before "code" because c is a hex digit and would be read as part of the
    // escape \xAF.
    const std::string name = "\xC3\xBCn\xC3\xAF" "code\r\x01";
    std::filesystem::create_directory(dir.file(name));
    enter(dir.path + "/" + name);
    draw_title_line();
    const std::string title = row_text(0);
    // In code page 437, 0x81 is ü and 0x8B is ï; the carriage return and the byte 1 each become a
    // question mark.
    EXPECT_NE(title.find("\x81n\x8B" "code??"), std::string::npos) << title;
    EXPECT_EQ(title.find('\r'), std::string::npos);
    EXPECT_EQ(title.find('\x01'), std::string::npos);
}

// Names valid in UTF-8 are shown as their characters, those code page 437 lacks included;
// a long path keeps its drive and its last columns, counted in columns.
TEST_F(Browser, NamesBeyondCodePage437ShowDecodedOnTheTitleAndInformationLines) {
    const std::string dir_name = "\xE6\x97\xA5\xE6\x9C\xAC-\xE2\x82\xAC"; // 日本-€
    std::filesystem::create_directory(dir.file(dir_name));
    enter(dir.path + "/" + dir_name);
    draw_title_line();
    EXPECT_NE(row_glyphs(0).find("日本-€"), std::string::npos) << row_glyphs(0);
    std::string deep = dir.path + "/" + dir_name;
    for (int i = 0; i < 6; ++i) {
        // Six levels of eight two-byte letters make the path too long for its field. Cutting by
        // bytes instead of columns would shorten it too far or split a letter.
        deep += "/\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96\xD0\x96"; // ЖЖЖЖЖЖЖЖ
        std::filesystem::create_directory(deep);
    }
    enter(deep);
    draw_title_line();
    const std::string title = row_glyphs(0);
    // The drive stays at the front and the dots stand for the part cut out, while the end of the
    // path is kept whole.
    EXPECT_EQ(row_text(0, 22, 6), "C:\\...") << title;
    EXPECT_EQ(video_cell(0, 78).code_point, U'\u0416') << "the path fills its field to column 78";
    EXPECT_EQ(video_cell(0, 79).code_point, 0u);
    EXPECT_EQ(title.substr(title.size() - std::string("\\ЖЖЖЖЖЖЖЖ").size()), "\\ЖЖЖЖЖЖЖЖ");
    enter(dir.path);
    dir.write("\xCE\xB6\xCE\xB7\xCF\x84\xCE\xB1 \xE2\x82\xAC long name.txt", "12345"); // ζητα € ...
    show();
    for (uint8_t row = 7; row < 12; ++row) {
        cursor_at(list, row, 1);
        if (cursor_file(list).name.find("long name") == std::string::npos) continue;
        show_file_info(cursor_file(list));
        // The name is cut after sixteen characters as with plain letters, although the Greek
        // letters and the euro sign take more bytes.
        EXPECT_EQ(row_glyphs(1).substr(0, std::string(" ζητα € long name»").size()),
                  " ζητα € long name»");
    }
}

// The hostile directory in small: odd bytes in names, a 255-byte name, many long names of
// one basis, real 8.3 names an alias must step round, a FIFO, a link loop, a dangling
// link, an unreadable file and directory. The table keeps every list name, real name and
// kind, in order, as the scan gives them.
TEST_F(Browser, HostileDirectoryListsItsAliasesKindsAndOrder) {
    for (const char* name :
         {"with blanks.txt", "new\nline.txt", "quo\"te.txt", "back\\slash.txt", "-dash.txt",
          "\xff\xfe"
          "bad.txt",
          "collis~2.txt", "COLLIS~4.TXT", "Mixed Case Name.Txt", "...dots", "a.b.c.d",
          "unread.txt"})
        dir.write(name, "x");
    // 251 letters and the four characters of ".txt" make 255 bytes.
    dir.write(std::string(251, 'x') + ".txt", "x");
    for (int i = 1; i <= 12; ++i) dir.write("collision name " + std::to_string(i) + ".txt", "x");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // The link named loop2 points to loop1, and the next line closes the circle.
    ASSERT_EQ(symlink("loop1", dir.file("loop2").c_str()), 0);
    ASSERT_EQ(symlink("loop2", dir.file("loop1").c_str()), 0);
    ASSERT_EQ(symlink("/nonexistent/target", dir.file("dangling").c_str()), 0);
    std::filesystem::create_directory(dir.file("closed"));
    std::filesystem::create_directory(dir.file("Long Directory Name"));
    chmod(dir.file("unread.txt").c_str(), 0);
    // Mode 0 forbids reading the directory itself, but it must still be listed and recognised as a
    // directory.
    chmod(dir.file("closed").c_str(), 0);
    settings.sort_key_length = 12;
    enter(dir.path);
    (void)scan();
    sort_files();
    // The permissions come back right after the scan, before an assertion can end the test early,
    // so the temporary directory can be cleared away.
    chmod(dir.file("closed").c_str(), 0700);
    struct Listed {
        std::string alias, real_name;
        bool directory;
    };
    const std::string long_name = std::string(251, 'x') + ".txt";
    // The collision names are numbered in character order, so 10, 11 and 12 come before 2. Numbers
    // 2 and 4 are skipped because real files bear those names, whatever their letter case. From
    // number 10 on the stem loses a letter to stay within eight characters: COLLIS~9 is followed
    // by COLLI~10. Capitals sort before small letters, which puts LONGDI~1 ahead of closed.
    const std::vector<Listed> expected = {
        {".", ".", true},
        {"..", "..", true},
        {"LONGDI~1", "Long Directory Name", true},
        {"closed", "closed", true},
        {"-dash.txt", "-dash.txt", false},
        {"ABC~1.D", "a.b.c.d", false},
        {"BACK_S~1.TXT", "back\\slash.txt", false},
        {"COLLIS~1.TXT", "collision name 1.txt", false},
        {"COLLIS~3.TXT", "collision name 10.txt", false},
        {"COLLIS~4.TXT", "COLLIS~4.TXT", false},
        {"COLLIS~5.TXT", "collision name 11.txt", false},
        {"COLLIS~6.TXT", "collision name 12.txt", false},
        {"COLLIS~7.TXT", "collision name 2.txt", false},
        {"COLLIS~8.TXT", "collision name 3.txt", false},
        {"COLLIS~9.TXT", "collision name 4.txt", false},
        {"COLLI~10.TXT", "collision name 5.txt", false},
        {"COLLI~11.TXT", "collision name 6.txt", false},
        {"COLLI~12.TXT", "collision name 7.txt", false},
        {"COLLI~13.TXT", "collision name 8.txt", false},
        {"COLLI~14.TXT", "collision name 9.txt", false},
        {"MIXEDC~1.TXT", "Mixed Case Name.Txt", false},
        {"NEW_LI~1.TXT", "new\nline.txt", false},
        {"QUO_TE~1.TXT", "quo\"te.txt", false},
        {"WITHBL~1.TXT", "with blanks.txt", false},
        {"XXXXXX~1.TXT", long_name, false},
        {"__BAD~1.TXT",
         "\xff\xfe"
         "bad.txt",
         false},
        {"collis~2.txt", "collis~2.txt", false},
        {"dangling", "dangling", false},
        {"loop1", "loop1", false},
        {"loop2", "loop2", false},
        {"unread.txt", "unread.txt", false},
    };
    ASSERT_EQ(list.listing.entries.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const FileEntry& e = list.listing.entries[i];
        EXPECT_EQ(list.listing.alias(e), expected[i].alias) << i;
        EXPECT_EQ(list.listing.real_name(e), expected[i].real_name) << i;
        // The FIFO, the looping and dangling links and the unreadable file all count as plain
        // files with no attribute set.
        EXPECT_EQ(list.listing.attributes(e), expected[i].directory ? dos_attr_directory : 0) << i;
    }
    // A typed alias or a real name in another letter case finds its entry.
    uint8_t attributes = 0xFF;
    EXPECT_EQ(dos_get_attributes("colli~10.txt", attributes), DosError::ok);
    EXPECT_EQ(dos_get_attributes("longdi~1", attributes), DosError::ok);
    EXPECT_EQ(attributes, dos_attr_directory);
    EXPECT_EQ(dos_get_attributes("MIXED CASE NAME.TXT", attributes), DosError::ok);
    // No alias was given this number, so the lookup has to reach collis~2.txt by ignoring letter
    // case.
    EXPECT_EQ(dos_get_attributes("COLLIS~2.TXT", attributes), DosError::ok) << "the real 8.3 name";
    // The numbers given out end at 14, so this name must find nothing.
    EXPECT_NE(dos_get_attributes("COLLIS~15.TXT", attributes), DosError::ok);
}
