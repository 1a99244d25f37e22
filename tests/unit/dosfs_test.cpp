/*
 * Runs the DOS-style file services on a real temporary directory and compares their answers with
 * what POSIX calls say about the same files. The fixture makes the directory, enters it and then
 * initialises the services, so that relative DOS and POSIX paths start at the same place; tests
 * set things up from one side and look from the other. Current directory, handles and kept
 * listings belong to the process, so teardown closes handles and initialises again. Tests that
 * lower a resource limit do so in a forked child. Errno mapping, time packing and the choice of
 * mounts need no directory and run without the fixture.
 */
#include "dosfs/dosfs.h"

#include "dosfs/alias.h"
#include "dosfs/dosfs_listing.h"
#include "dosfs/dosfs_mounts.h"
#include "dosfs/dosfs_path.h"
#include "dosfs/dosfs_posix.h"
#include "platform/input.h"
#include "platform/keys.h"
#include "scripted_input.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Removes a tree with descriptor-relative calls, so neither depth nor path length matter.
void remove_tree_at(int dir_fd, const char* name) {
    // Looks at the entry itself and not through a link, so a link is unlinked below and its target
    // is left alone. An entry that cannot be examined is passed over quietly.
    struct stat st {};
    if (fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (S_ISDIR(st.st_mode)) {
        // Some tests leave directories with mode 0 or 0555. The owner needs read, write and search
        // permission to list and empty them, so this has to come before the open.
        fchmodat(dir_fd, name, 0700, 0);
        int fd = openat(dir_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
        if (fd >= 0) {
            DIR* dir = fdopendir(fd);
            // The names are gathered before anything is removed, because POSIX leaves open what
            // readdir returns for entries that go away during the scan.
            std::vector<std::string> names;
            while (dirent* e = readdir(dir)) {
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.push_back(e->d_name);
            }
            // The stream owns the descriptor and stays open through the recursion, since the
            // children are named relative to it; closedir then closes both. A tree 200 levels deep
            // therefore holds about 200 descriptors at its deepest point.
            for (const std::string& n : names) remove_tree_at(dirfd(dir), n.c_str());
            closedir(dir);
        }
        // Works only on an empty directory, which is why the children go first.
        unlinkat(dir_fd, name, AT_REMOVEDIR);
    } else {
        unlinkat(dir_fd, name, 0);
    }
}

std::string backslashed(std::string path) {
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

// Device and inode number together name a file whatever its spelling. stat follows links, so a
// link has the identity of its target. A failed stat is recorded as a test failure and the caller
// still gets a value.
DosIdentity posix_identity(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

// The span borrows the bytes of the string. A temporary built in a call's argument lives until
// that call is over, so bytes_of("new") is fine inside the call but must not be stored.
std::span<const uint8_t> bytes_of(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string posix_content(const std::string& path) {
    std::string text;
    int fd = open(path.c_str(), O_RDONLY);
    // A marker of its own keeps a missing file apart from an empty one, which gives "".
    if (fd < 0) return "<missing>";
    char buffer[4096];
    ssize_t n;
    while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    close(fd);
    return text;
}

// Stops at the first zero byte, so whatever lies behind the terminator in the fixed-size name
// field does not count.
std::string record_name(const DosFindRecord& record) {
    return record.name.data();
}

uint16_t pack_date(int year, int month, int day) {
    // The year counts from 1980 in bits 9 to 15, the month takes bits 5 to 8 and the day bits 0 to
    // 4. 5 January 1992 is 12 * 512 + 1 * 32 + 5 = 6181.
    return uint16_t((year - 1980) << 9 | month << 5 | day);
}

uint16_t pack_time(int hour, int minute, int second) {
    // Five bits remain for the seconds, so they are kept in steps of two: 59 and 58 both give 29.
    // 09:05:00 is 9 * 2048 + 5 * 32 = 18592.
    return uint16_t(hour << 11 | minute << 5 | second / 2);
}

int64_t local_seconds(int year, int month, int day, int hour, int minute, int second) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // Lets mktime find out whether summer time applies on that date. A fixed 0 would shift July
    // dates by an hour in zones that have it.
    tm.tm_isdst = -1;
    return int64_t(std::mktime(&tm));
}

// Runs body in a child process and reports whether it exited with status 0.
template <typename Body> bool in_child(Body body) {
    // The child gets a copy of the process, so limits it lowers and handles it opens end with it.
    // _exit skips the exit handlers and buffered output inherited from the test program. A child
    // killed by a signal counts as failed, since WIFEXITED is then false.
    pid_t pid = fork();
    if (pid == 0) _exit(body() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives each test an empty directory of its own, with the DOS services started inside it. Both
// root paths are taken once in SetUp and stay fixed while a test changes directory, so expected
// paths are built from them.
class Dosfs : public ::testing::Test {
  protected:
    std::string root;     // the temporary directory, current at dos_init
    std::string dos_root; // the same as a DOS path with drive letter

    void SetUp() override {
        // Whether a listing may be kept depends on the clock: it stands still at noon.
        clock_use_virtual({2001, 1, 1, 1}, {12, 0, 0, 0});
        char pattern[] = "/tmp/dosfs_test.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // mkdtemp has by now replaced the X's in the array with the name it chose.
        root = pattern;
        // Keeps the old working directory as a descriptor, so that TearDown can return to it
        // without needing its path.
        saved_cwd = open(".", O_PATH | O_DIRECTORY);
        // Has to come before dos_init(), which takes the working directory as the DOS current
        // directory.
        ASSERT_EQ(chdir(root.c_str()), 0);
        dos_init();
        dos_root = dos_current_path_display();
    }

    void TearDown() override {
        // Closes what a test that stopped early may have left open. Handles start at 5; for
        // numbers that are not open the answer is invalid_handle, which is ignored here.
        for (DosHandle h = 5; h < 64; ++h) (void)dos_close(h);
        // The order matters: the process steps out of the directory, the tree is removed, and only
        // then are the services initialised again, so that they start from the restored directory
        // and not from the one just deleted.
        fchdir(saved_cwd);
        close(saved_cwd);
        remove_tree_at(AT_FDCWD, root.c_str());
        dos_init();
    }

    // Absolute on purpose: dos_change_directory moves the process as well, and a relative path
    // would then point elsewhere.
    std::string at(const std::string& relative) const { return root + "/" + relative; }

    void make_file(const std::string& relative, const std::string& content = "") const {
        // An existing file is emptied first. The assertions in these helpers leave only the
        // helper, as Google Test's fatal checks do, and the calling test goes on with the failure
        // recorded.
        int fd = open(at(relative).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0) << relative;
        ASSERT_EQ(write(fd, content.data(), content.size()), ssize_t(content.size()));
        close(fd);
    }

    void make_dir(const std::string& relative) const {
        ASSERT_EQ(mkdir(at(relative).c_str(), 0755), 0) << relative;
    }

    // The contents of a file opened through the DOS services, or the error.
    static std::string dos_content(const std::string& path) {
        DosHandle handle = dos_no_handle;
        DosError error = dos_open(path, DosAccess::read, handle);
        // Errors come back as text, so a table can hold contents and failures in one column: a
        // file that is not found reads "error 2".
        if (error != DosError::ok) return "error " + std::to_string(int(error));
        // Closes the handle when the function returns.
        DosFile file(handle);
        std::string text;
        uint8_t buffer[1000];
        std::size_t count = 0;
        // The end of the file is a successful read with a count of 0, so both conditions are
        // needed to stop.
        while (dos_read(handle, buffer, count) == DosError::ok && count > 0)
            text.append(reinterpret_cast<char*>(buffer), count);
        return text;
    }

    static std::map<std::string, uint8_t> find_all(const std::string& pattern, uint8_t mask) {
        std::map<std::string, uint8_t> found;
        DosFindRecord record;
        for (DosError e = dos_find_first(pattern, mask, record); e == DosError::ok;
             e = dos_find_next(record)) {
            // emplace refuses a name already present, so a search that gives two entries the same
            // short name fails here. A first search that finds nothing, or fails, yields an empty
            // map.
            EXPECT_TRUE(found.emplace(record_name(record), record.attributes).second)
                << record_name(record);
        }
        return found;
    }

    static std::set<std::string> names_of(const std::map<std::string, uint8_t>& found) {
        std::set<std::string> names;
        for (const auto& [name, attributes] : found) names.insert(name);
        return names;
    }

  private:
    int saved_cwd = -1;
};

// Permission bits do not hold root back, so tests that rely on a refusal ask this and skip.
bool running_as_root() {
    return geteuid() == 0;
}

// ---- Drives and current directories.

TEST_F(Dosfs, DriveCIsTheRootAndTheOnlyFixedLetter) {
    // Drive numbers count from 0 here, so 2 is C and 0 and 1 are A and B. The count of at least 3
    // covers A to C; what lies beyond depends on the mounts of the machine.
    EXPECT_TRUE(dos_drive_valid(2));
    EXPECT_FALSE(dos_drive_valid(0));
    EXPECT_FALSE(dos_drive_valid(1));
    EXPECT_GE(dos_drive_count(), 3);
    EXPECT_EQ(mapped_drive(2)->mount_point, "/");
    EXPECT_EQ(dos_change_directory("C:\\"), DosError::ok);
    // Filled beforehand to show that the call empties the string: the root is reported as "",
    // without a backslash.
    std::string directory = "x";
    // This service counts drives from 1 and takes 0 as the current one, so 3 is C, while
    // dos_drive_valid() knows C as 2.
    EXPECT_EQ(dos_get_current_directory(3, directory), DosError::ok);
    EXPECT_EQ(directory, "");
}

TEST_F(Dosfs, UnmappedLettersCannotBeSelected) {
    uint8_t start = dos_current_drive();
    uint8_t count = dos_drive_count();
    // Selecting a drive answers with the number of drives whether it worked or not, so a refusal
    // shows only in the current drive staying the same.
    EXPECT_EQ(dos_select_drive(0), count);
    EXPECT_EQ(dos_current_drive(), start);
    EXPECT_EQ(dos_select_drive(1), count);
    EXPECT_EQ(dos_current_drive(), start);
    // Letters are given out without gaps, so the first unmapped index equals the count, unless all
    // 26 are taken.
    if (count < 26) {
        EXPECT_FALSE(dos_drive_valid(count));
        EXPECT_EQ(dos_select_drive(count), count);
        EXPECT_EQ(dos_current_drive(), start);
    }
    EXPECT_FALSE(dos_drive_valid(26));
    std::string directory;
    EXPECT_EQ(dos_get_current_directory(1, directory), DosError::invalid_drive);
    uint64_t bytes = 0;
    EXPECT_EQ(dos_free_space(1, bytes), DosError::invalid_drive);
    EXPECT_EQ(dos_change_directory("A:\\"), DosError::invalid_drive);
    DosHandle handle;
    EXPECT_EQ(dos_open("B:\\X", DosAccess::read, handle), DosError::invalid_drive);
}

TEST_F(Dosfs, StartsInTheWorkingDirectory) {
    uint8_t drive = dos_current_drive();
    const std::string& mount = mapped_drive(drive)->mount_point;
    // Strips the mount point from the path. With the mount "/" only the leading slash goes; with
    // "/tmp" the cut is at 5, which takes the slash after it too. The machine decides which of the
    // two happens.
    std::string below = mount == "/" ? root.substr(1) : root.substr(mount.size() + 1);
    EXPECT_EQ(dos_root, std::string(1, char('A' + drive)) + ":\\" + backslashed(below));
    // The directory as DOS gives it (real names, "dosfs_test.*" too) leads back to it.
    std::string directory;
    ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    std::string last = directory.substr(directory.rfind('\\') + 1);
    EXPECT_EQ(last, root.substr(root.rfind('/') + 1)) << directory;
    ASSERT_EQ(dos_change_directory("\\"), DosError::ok);
    DosIdentity identity;
    // The reported directory has neither drive nor leading backslash. Putting one in front and
    // asking from the root shows that the rest is complete and does not lean on the old current
    // directory.
    ASSERT_EQ(dos_identity("\\" + directory, identity), DosError::ok);
    EXPECT_EQ(identity, posix_identity(root));
}

TEST_F(Dosfs, CurrentDirectoryWithABackslashInANameGivesItsAlias) {
    // The name holds a character that DOS paths use as separator, so the real name could not be
    // typed back; the alias can.
    make_dir("back\\slash");
    ASSERT_EQ(dos_change_directory("BACK_S~1"), DosError::ok);
    std::string directory;
    ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    EXPECT_TRUE(directory.ends_with("\\BACK_S~1")) << directory;
    ASSERT_EQ(dos_change_directory("\\"), DosError::ok);
    DosIdentity identity;
    ASSERT_EQ(dos_identity("\\" + directory, identity), DosError::ok);
    EXPECT_EQ(identity, posix_identity(at("back\\slash")));
}

// A Linux path (a command line's) names its file exactly, from whichever drive and
// directory is current: a backslash, a star, letter case and a name like an alias are
// parts of names, and a relative path starts at the working directory.
TEST_F(Dosfs, AHostPathNamesItsFileExactly) {
    // Sets up names that a DOS lookup would mix up: two files that differ only in letter case and
    // hold a star, and a file called just what the directory's alias would be. Each has its own
    // contents, so the text read tells which one was found.
    make_dir("back\\slash");
    make_file("back\\slash/a*b.TXT", "star");
    make_file("back\\slash/A*B.txt", "other case");
    make_file("BACK_S~1", "alias look-alike");
    // The last case differs from both files in one half of its name and must find neither: letter
    // case is not forgiven on this route, and the answer is "error 2", file not found.
    struct Case {
        std::string path;
        std::string content;
    } cases[] = {
        {at("back\\slash/a*b.TXT"), "star"},
        {at("back\\slash/A*B.txt"), "other case"},
        {at("./back\\slash//../BACK_S~1"), "alias look-alike"},
        {"back\\slash/a*b.TXT", "star"},
        {"BACK_S~1", "alias look-alike"},
        {at("back\\slash/a*b.txt"), "error 2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dos_content(dos_path_of_host(c.path)), c.content) << c.path;
    ASSERT_EQ(dos_change_directory("C:\\"), DosError::ok);
    EXPECT_EQ(dos_content(dos_path_of_host(at("back\\slash/a*b.TXT"))), "star")
        << "the current DOS directory does not count";
}

TEST_F(Dosfs, SelectingADriveGoesToItsCurrentDirectory) {
    make_dir("sub");
    ASSERT_EQ(dos_change_directory("sub"), DosError::ok);
    ASSERT_EQ(dos_change_directory("C:\\"), DosError::ok); // changes C: only
    uint8_t drive = dos_current_drive();
    EXPECT_EQ(dos_select_drive(2), dos_drive_count());
    EXPECT_EQ(dos_current_drive(), 2);
    if (drive == 2) {
        // With a null buffer glibc allocates the string, so it has to be freed here.
        char* cwd = getcwd(nullptr, 0);
        EXPECT_STREQ(cwd, "/");
        std::free(cwd);
        EXPECT_EQ(dos_current_path_display(), "C:\\");
    }
}

TEST_F(Dosfs, ChangingDirectoryMovesTheProcessToo) {
    make_dir("a long dir name");
    make_file("a long dir name/inner.txt", "inside");
    // The alias drops the blanks, keeps six letters in capitals and adds a number: "a long dir
    // name" becomes ALONGD~1.
    ASSERT_EQ(dos_change_directory("ALONGD~1"), DosError::ok);
    char* cwd = getcwd(nullptr, 0);
    EXPECT_EQ(std::string(cwd), at("a long dir name"));
    std::free(cwd);
    // A plain POSIX open with a relative name succeeds only if the working directory of the
    // process moved along.
    EXPECT_EQ(posix_content("inner.txt"), "inside");
    // Typed as an alias, the directory is still shown under its real name.
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\a long dir name");
    std::string directory;
    ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    EXPECT_TRUE(directory.ends_with("\\a long dir name")) << directory;
    EXPECT_EQ(dos_change_directory(".."), DosError::ok);
    EXPECT_EQ(dos_current_path_display(), dos_root);
}

TEST_F(Dosfs, DotDotAtTheRootStaysAtTheRoot) {
    ASSERT_EQ(dos_change_directory("\\"), DosError::ok);
    EXPECT_EQ(dos_change_directory(".."), DosError::ok);
    std::string directory = "x";
    EXPECT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    EXPECT_EQ(directory, "");
    EXPECT_EQ(dos_change_directory("\\..\\.."), DosError::ok);
    // The drive letter is cut off because it depends on how the machine's mounts are mapped.
    EXPECT_EQ(dos_current_path_display().substr(1), ":\\");
}

// ---- Path translation.

TEST_F(Dosfs, PathSpellingsReachTheSameEntry) {
    make_dir("Alpha");
    make_dir("Alpha/Beta");
    make_file("Alpha/Beta/file.txt", "x");
    make_dir("a long dir name");
    make_file("a long dir name/inner.txt", "y");
    // The first two characters are the letter and the colon, the rest starts with a backslash.
    // Joined to a bare name, the drive gives a path such as C:Alpha, which goes by that drive's
    // current directory; the rest alone is absolute on the current drive.
    std::string drive = dos_root.substr(0, 2);
    std::string absolute = dos_root.substr(2);
    struct Case {
        std::string path;
        std::string real;
    };
    // The pairs give a typed path and the real one it must reach. Slashes of both kinds, doubled
    // ones, trailing blanks, aliases and other letter cases are all accepted. The string with a
    // zero byte needs its explicit length: 19 characters of path, the zero and "junk" make 24, and
    // without it the constructor would stop at the zero and the case would show nothing.
    const Case cases[] = {
        {"Alpha\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {"Alpha/Beta/file.txt", "Alpha/Beta/file.txt"},
        {"alpha\\BETA\\FILE.TXT", "Alpha/Beta/file.txt"},
        {"Alpha\\Beta\\..\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {".\\Alpha\\.\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {"Alpha\\\\Beta//file.txt", "Alpha/Beta/file.txt"},
        {"Alpha\\Beta\\", "Alpha/Beta"},
        {"Alpha/", "Alpha"},
        {"ALONGD~1\\inner.txt", "a long dir name/inner.txt"},
        {"alongd~1\\INNER.TXT", "a long dir name/inner.txt"},
        {"a long dir name\\inner.txt", "a long dir name/inner.txt"},
        {"A LONG DIR NAME\\inner.txt", "a long dir name/inner.txt"},
        {dos_root + "\\Alpha\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {absolute + "\\Alpha\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {drive + "Alpha\\Beta\\file.txt", "Alpha/Beta/file.txt"},
        {"Alpha\\Beta\\file.txt         ", "Alpha/Beta/file.txt"},
        {std::string("Alpha\\Beta\\file.txt\0junk", 24), "Alpha/Beta/file.txt"},
        {".", ""},
        {"Alpha\\..", ""},
    };
    for (const Case& c : cases) {
        DosIdentity identity;
        ASSERT_EQ(dos_identity(c.path, identity), DosError::ok) << c.path;
        // Compares identities and not names, so the check does not depend on how the services
        // spell a path. An empty real path stands for the temporary directory itself.
        EXPECT_EQ(identity, posix_identity(c.real.empty() ? root : at(c.real))) << c.path;
        uint8_t attributes = 0xFF;
        EXPECT_EQ(dos_get_attributes(c.path, attributes), DosError::ok) << c.path;
    }
}

TEST_F(Dosfs, RelativePathsFollowTheCurrentDirectory) {
    make_dir("Alpha");
    make_dir("Alpha/Beta");
    make_file("Alpha/Beta/file.txt", "x");
    ASSERT_EQ(dos_change_directory("alpha"), DosError::ok);
    // The directory was typed in small letters but is shown as it is spelled on disk.
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\Alpha");
    const char* paths[] = {"Beta\\file.txt", "..\\Alpha\\Beta\\file.txt",
                           "BETA\\..\\beta\\FILE.TXT"};
    for (const char* path : paths) {
        DosIdentity identity;
        ASSERT_EQ(dos_identity(path, identity), DosError::ok) << path;
        EXPECT_EQ(identity, posix_identity(at("Alpha/Beta/file.txt"))) << path;
    }
    // Drive and name without a backslash between them, so the path continues from the directory
    // entered above.
    std::string drive_relative = dos_root.substr(0, 2) + "Beta";
    EXPECT_EQ(dos_change_directory(drive_relative), DosError::ok);
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\Alpha\\Beta");
}

TEST_F(Dosfs, ExactNameWinsOverOtherLetterCases) {
    // Every spelling of "readme" but one, so readdir order cannot decide by luck.
    const std::string word = "readme";
    const std::string untyped = "rEADME";
    // Each of the 64 values picks a spelling, bit i raising letter i. The value 62 has bits 1 to 5
    // set and gives rEADME, the one left out, so 63 files are made, each holding its own name.
    for (int bits = 0; bits < 64; ++bits) {
        std::string name = word;
        for (int i = 0; i < 6; ++i) {
            if (bits & (1 << i)) name[std::size_t(i)] = char(name[std::size_t(i)] - 'a' + 'A');
        }
        if (name != untyped) make_file(name, name);
    }
    for (const char* name : {"readme", "README", "Readme", "rEaDmE"})
        EXPECT_EQ(dos_content(name), name);
    EXPECT_EQ(dos_content(untyped), "README"); // the first in byte order
    EXPECT_EQ(dos_real_name(untyped), "README");
}

TEST_F(Dosfs, AliasesLeadBackToTheRealName) {
    make_file("a long name.txt", "long");
    make_file("readme.txt", "short");
    make_dir("Program Files");
    EXPECT_EQ(dos_content("ALONGN~1.TXT"), "long");
    EXPECT_EQ(dos_content("alongn~1.txt"), "long");
    EXPECT_EQ(dos_real_name("ALONGN~1.TXT"), "a long name.txt");
    EXPECT_EQ(dos_real_name("README.TXT"), "readme.txt");
    EXPECT_EQ(dos_real_name("readme.txt"), "readme.txt");
    EXPECT_EQ(dos_real_name("PROGRA~1"), "Program Files");
    // A name that matches no entry comes back as typed, and so does "..".
    EXPECT_EQ(dos_real_name("NOTHERE.TXT"), "NOTHERE.TXT");
    EXPECT_EQ(dos_real_name(".."), "..");
    uint8_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("PROGRA~1", attributes), DosError::ok);
    EXPECT_EQ(attributes, dos_attr_directory);
    EXPECT_EQ(dos_change_directory("progra~1"), DosError::ok);
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\Program Files");
}

// ---- Creating, renaming and removing.

TEST_F(Dosfs, NewNamesAreTakenAsTyped) {
    DosHandle handle;
    ASSERT_EQ(dos_create("NewFile.Txt", 0, handle), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(access(at("NewFile.Txt").c_str(), F_OK), 0);
    ASSERT_EQ(dos_make_directory("New Dir"), DosError::ok);
    EXPECT_EQ(access(at("New Dir").c_str(), F_OK), 0);
    // The directory part may be an alias, since it is looked up, while the last part is new and is
    // taken literally, blank and all.
    ASSERT_EQ(dos_create("NEWDIR~1\\Inner File.txt", 0, handle), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(access(at("New Dir/Inner File.txt").c_str(), F_OK), 0);
    ASSERT_EQ(dos_create("trailing.txt   ", 0, handle), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(access(at("trailing.txt").c_str(), F_OK), 0);
    // A star cannot be part of a new name, and the answer is a path error, not a file error.
    EXPECT_EQ(dos_create("wild*.txt", 0, handle), DosError::path_not_found);
}

TEST_F(Dosfs, CreateTruncatesTheFileItsNameFinds) {
    make_file("README.TXT", "old contents");
    DosHandle handle;
    ASSERT_EQ(dos_create("readme.txt", 0, handle), DosError::ok);
    size_t count = 0;
    EXPECT_EQ(dos_write(handle, bytes_of("new"), count), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(posix_content(at("README.TXT")), "new");
    // The old spelling stays: small letters typed for README.TXT must not leave a second file
    // beside it.
    EXPECT_NE(access(at("readme.txt").c_str(), F_OK), 0);
}

// Every writer that creates (copy, move, redirect) gets a file of its own in the link's place.
TEST_F(Dosfs, CreateReplacesALinkInsteadOfWritingThroughIt) {
    make_dir("outside");
    make_file("outside/secret", "secret");
    // One link has a target and the other points at nothing. Writing through the first would
    // change the secret; opening the second for creation would bring outside/new into being.
    ASSERT_EQ(symlink("outside/secret", at("victim.txt").c_str()), 0);
    ASSERT_EQ(symlink("outside/new", at("dang.txt").c_str()), 0);
    for (const char* name : {"victim.txt", "dang.txt"}) {
        DosHandle handle;
        ASSERT_EQ(dos_create(name, 0, handle), DosError::ok) << name;
        size_t count = 0;
        EXPECT_EQ(dos_write(handle, bytes_of("mine"), count), DosError::ok);
        EXPECT_EQ(dos_close(handle), DosError::ok);
        struct stat st {};
        // lstat looks at the name itself. With stat, a link to a regular file would pass as one.
        ASSERT_EQ(lstat(at(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << name;
        EXPECT_EQ(posix_content(at(name)), "mine") << name;
    }
    EXPECT_EQ(posix_content(at("outside/secret")), "secret");
    EXPECT_NE(access(at("outside/new").c_str(), F_OK), 0);
}

TEST_F(Dosfs, CreateWithReadOnlyAttributeStillWritesThroughItsHandle) {
    DosHandle handle;
    // The attribute turns into a mode without write bits. Unix checks permission when a file is
    // opened, so the handle obtained here goes on writing.
    ASSERT_EQ(dos_create("LOCKED.TXT", dos_attr_read_only, handle), DosError::ok);
    size_t count = 0;
    EXPECT_EQ(dos_write(handle, bytes_of("abc"), count), DosError::ok);
    EXPECT_EQ(count, 3u);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    struct stat st {};
    ASSERT_EQ(stat(at("LOCKED.TXT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(posix_content(at("LOCKED.TXT")), "abc");
}

TEST_F(Dosfs, RenameMovesAndChangesSpelling) {
    make_file("old.txt", "1");
    make_dir("Target");
    EXPECT_EQ(dos_rename("OLD.TXT", "New Name.txt"), DosError::ok);
    EXPECT_EQ(posix_content(at("New Name.txt")), "1");
    EXPECT_EQ(dos_rename("NEWNAM~1.TXT", "target\\moved.txt"), DosError::ok);
    EXPECT_EQ(posix_content(at("Target/moved.txt")), "1");
    // Source and target find the same entry here, so the rule that a rename may not land on an
    // existing name has to let this one through.
    EXPECT_EQ(dos_rename("Target\\moved.txt", "Target\\MOVED.TXT"), DosError::ok);
    EXPECT_EQ(posix_content(at("Target/MOVED.TXT")), "1");
    EXPECT_EQ(dos_rename("Target", "Renamed Dir"), DosError::ok);
    EXPECT_EQ(posix_content(at("Renamed Dir/MOVED.TXT")), "1");
}

// A rename that only adds blanks or changes the letter case trims the blanks, as a new
// name is trimmed.
TEST_F(Dosfs, RenameToTheSameNameWithBlanksTrimsThem) {
    struct Case {
        const char* typed;
        const char* result;
    };
    const Case cases[] = {{"a.txt  ", "a.txt"}, {"A.TXT  ", "A.TXT"}, {"a.TXT ", "a.TXT"},
                          {"a.txt", "a.txt"}};
    for (const Case& c : cases) {
        // Each round starts from a single "a.txt" and removes its result at the end. A leftover
        // would make the next listing hold two names.
        make_file("a.txt", "1");
        EXPECT_EQ(dos_rename("a.txt", c.typed), DosError::ok) << c.typed;
        DIR* listing = opendir(root.c_str());
        std::set<std::string> real;
        while (dirent* e = readdir(listing))
            if (e->d_name[0] != '.') real.insert(e->d_name);
        closedir(listing);
        EXPECT_EQ(real, (std::set<std::string>{c.result})) << c.typed;
        unlink(at(c.result).c_str());
    }
}

// A directory resolved by its real names stays that directory when a newcomer takes the
// alias it was typed as.
TEST_F(Dosfs, AResolvedDirectoryKeepsNamingItWhenAliasesChange) {
    make_dir("report dir x");
    std::string resolved;
    ASSERT_EQ(dos_resolve_directory("REPORT~1", resolved), DosError::ok);
    // The resolved form begins with drive and backslash, so it does not depend on the current
    // directory.
    EXPECT_EQ(resolved.substr(0, 3), dos_root.substr(0, 3));
    make_dir("report dir a"); // sorts first: it may take REPORT~1
    DosIdentity by_resolved;
    // REPORT~1 may mean the other directory by now, but the resolved path carries the real name
    // and must still reach the first one.
    ASSERT_EQ(dos_identity(resolved, by_resolved), DosError::ok);
    EXPECT_EQ(by_resolved, posix_identity(at("report dir x")));
    DosHandle handle = dos_no_handle;
    ASSERT_EQ(dos_create(dos_exact_path(resolved, "new.txt"), 0, handle), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(posix_content(at("report dir x/new.txt")), "");
    EXPECT_EQ(dos_resolve_directory("missing", resolved), DosError::path_not_found);
}

TEST_F(Dosfs, RemoveDirectoryRules) {
    make_dir("empty");
    make_dir("full");
    make_file("full/f", "");
    EXPECT_EQ(dos_remove_directory("full"), DosError::access_denied);
    EXPECT_EQ(dos_remove_directory("EMPTY"), DosError::ok);
    EXPECT_NE(access(at("empty").c_str(), F_OK), 0);
    ASSERT_EQ(dos_change_directory("full"), DosError::ok);
    // Empties the directory, so the refusals that follow come from its being the current one and
    // not from its contents.
    EXPECT_EQ(dos_delete_file("f"), DosError::ok);
    EXPECT_EQ(dos_remove_directory(dos_root + "\\full"), DosError::remove_current_directory);
    EXPECT_EQ(dos_remove_directory("."), DosError::remove_current_directory);
    EXPECT_EQ(dos_remove_directory("\\"), DosError::access_denied);
}

// ---- Error codes.

TEST_F(Dosfs, ErrorCodesTellFileFromPath) {
    make_file("file.txt", "x");
    make_dir("dir");
    make_dir("full");
    make_file("full/f", "");
    DosHandle handle = 99;
    uint8_t attributes = 0;
    DosIdentity identity;
    // A missing last component is file_not_found, while a missing directory before it, or a file
    // used as one, is path_not_found. The services that work on directories, cd and rmdir, answer
    // path_not_found for the last component too.
    struct Case {
        const char* what;
        DosError got;
        DosError want;
    };
    // The calls run from top to bottom while the array is being built, before the first
    // comparison. They are meant to fail, so no row changes the files for the rows after it; the
    // contents checked at the end confirm that for file.txt.
    const Case cases[] = {
        {"open missing file", dos_open("missing.txt", DosAccess::read, handle),
         DosError::file_not_found},
        {"open in missing dir", dos_open("nodir\\file.txt", DosAccess::read, handle),
         DosError::path_not_found},
        {"open through a file", dos_open("file.txt\\x", DosAccess::read, handle),
         DosError::path_not_found},
        {"open a directory", dos_open("dir", DosAccess::read, handle), DosError::access_denied},
        {"open a file as directory", dos_open("file.txt\\", DosAccess::read, handle),
         DosError::path_not_found},
        {"attributes of missing", dos_get_attributes("missing", attributes),
         DosError::file_not_found},
        {"attributes in missing dir", dos_get_attributes("nodir\\x", attributes),
         DosError::path_not_found},
        {"identity of missing", dos_identity("missing", identity), DosError::file_not_found},
        {"cd missing", dos_change_directory("missing"), DosError::path_not_found},
        {"cd to a file", dos_change_directory("file.txt"), DosError::path_not_found},
        {"mkdir existing", dos_make_directory("dir"), DosError::access_denied},
        {"mkdir existing other case", dos_make_directory("DIR"), DosError::access_denied},
        {"mkdir existing file", dos_make_directory("FILE.TXT"), DosError::access_denied},
        {"mkdir in missing dir", dos_make_directory("nodir\\new"), DosError::path_not_found},
        {"rmdir missing", dos_remove_directory("missing"), DosError::path_not_found},
        {"rmdir a file", dos_remove_directory("file.txt"), DosError::path_not_found},
        {"rmdir not empty", dos_remove_directory("full"), DosError::access_denied},
        {"delete missing", dos_delete_file("missing"), DosError::file_not_found},
        {"delete in missing dir", dos_delete_file("nodir\\x"), DosError::path_not_found},
        {"delete a directory", dos_delete_file("dir"), DosError::access_denied},
        {"rename missing", dos_rename("missing", "x"), DosError::file_not_found},
        {"rename onto existing", dos_rename("file.txt", "DIR"), DosError::access_denied},
        {"rename into missing dir", dos_rename("file.txt", "nodir\\x"), DosError::path_not_found},
        {"rename a directory into itself", dos_rename("full", "full\\inner"),
         DosError::access_denied},
        {"create in missing dir", dos_create("nodir\\x", 0, handle), DosError::path_not_found},
        {"create a directory", dos_create("dir", 0, handle), DosError::access_denied},
        {"empty path", dos_get_attributes("", attributes), DosError::path_not_found},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(posix_content(at("file.txt")), "x");
}

TEST_F(Dosfs, PermissionErrorsAreAccessDenied) {
    if (running_as_root()) GTEST_SKIP() << "permission checks do not apply to root";
    make_file("locked.txt", "keep");
    chmod(at("locked.txt").c_str(), 0444);
    make_dir("closed");
    make_file("closed/inner.txt", "");
    // Without search permission nothing inside can be reached, so even asking for attributes
    // fails. Teardown gives the permission back before it removes the directory.
    chmod(at("closed").c_str(), 0);
    DosHandle handle;
    uint8_t attributes = 0;
    EXPECT_EQ(dos_open("locked.txt", DosAccess::write, handle), DosError::access_denied);
    EXPECT_EQ(dos_create("locked.txt", 0, handle), DosError::access_denied);
    // Unix alone would allow this, since removing a file needs write permission on its directory
    // and not on the file. The refusal is the DOS rule for read-only files.
    EXPECT_EQ(dos_delete_file("locked.txt"), DosError::access_denied);
    EXPECT_EQ(dos_get_attributes("closed\\inner.txt", attributes), DosError::access_denied);
    EXPECT_EQ(dos_change_directory("closed"), DosError::access_denied);
    DosFindRecord record;
    EXPECT_EQ(dos_find_first("closed\\*.*", 0, record), DosError::access_denied);
    EXPECT_EQ(posix_content(at("locked.txt")), "keep");
}

TEST_F(Dosfs, CrossDeviceRenameIsNotSameDevice) {
    struct stat shm {
    }, tmp{};
    // The test needs a second file system to rename across. It is skipped when /dev/shm is
    // missing, is not writable or lies on the same device as the temporary directory.
    if (stat("/dev/shm", &shm) != 0 || stat(root.c_str(), &tmp) != 0 || shm.st_dev == tmp.st_dev ||
        access("/dev/shm", W_OK) != 0)
        GTEST_SKIP() << "no second writable file system";
    make_file("file.txt", "x");
    // C: is the root of the file system, so the path leads into /dev/shm. The process id keeps
    // test runs at the same time apart.
    std::string target = "C:\\dev\\shm\\dosfs_test_" + std::to_string(getpid());
    EXPECT_EQ(dos_rename("file.txt", target), DosError::not_same_device);
    EXPECT_EQ(posix_content(at("file.txt")), "x");
}

TEST(DosErrno, MapsToTheCodesTheProgramTests) {
    struct Case {
        int error;
        DosError code;
    };
    // Many Unix causes share one DOS code: no permission, a read-only file system, an existing
    // target and a directory that is not empty all become access_denied.
    const Case cases[] = {
        {0, DosError::ok},
        {ENOENT, DosError::file_not_found},
        {ENOTDIR, DosError::path_not_found},
        {ENAMETOOLONG, DosError::path_not_found},
        {EMFILE, DosError::too_many_open_files},
        {ENFILE, DosError::too_many_open_files},
        {EACCES, DosError::access_denied},
        {EPERM, DosError::access_denied},
        {EROFS, DosError::access_denied},
        {EEXIST, DosError::access_denied},
        {ENOTEMPTY, DosError::access_denied},
        {EBADF, DosError::invalid_handle},
        {EXDEV, DosError::not_same_device},
        {EIO, DosError::general_failure},
    };
    for (const Case& c : cases) EXPECT_EQ(dos_error_from_errno(c.error), c.code) << c.error;
}

// ---- Attributes.

TEST_F(Dosfs, AttributesFollowTheKindOfEntry) {
    make_dir("dir");
    make_file("plain.txt", "");
    make_file(".hidden", "");
    make_dir(".config");
    make_file("target.txt", "");
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);
    ASSERT_EQ(symlink("dir", at("link_dir").c_str()), 0);
    ASSERT_EQ(symlink("target.txt", at("link_file").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", at("dangling").c_str()), 0);
    ASSERT_EQ(symlink("loop", at("loop").c_str()), 0);
    int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // A socket address has room for a short path only. The temporary directory takes 22 characters
    // and "/sock" five more, well within it.
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", at("sock").c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    chmod(at("dir").c_str(), 0555); // a directory is never read-only
    struct Case {
        const char* path;
        uint8_t attributes;
    };
    // A leading dot means hidden, but the entries "." and ".." do not count as such: .config is
    // hidden while .config\. is a plain directory. Links take the kind of their target, and a link
    // that leads nowhere is still an entry, with no attributes.
    const Case cases[] = {
        {"dir", dos_attr_directory},
        {"plain.txt", 0},
        {".hidden", dos_attr_hidden},
        {".config", dos_attr_directory | dos_attr_hidden},
        {".config\\.", dos_attr_directory},
        {"dir\\..", dos_attr_directory},
        {"pipe", dos_attr_system},
        {"sock", dos_attr_system},
        {"C:\\dev\\null", dos_attr_system},
        {"link_dir", dos_attr_directory},
        {"link_file", 0},
        {"dangling", 0},
        {"loop", 0},
        {"\\", dos_attr_directory},
    };
    for (const Case& c : cases) {
        uint8_t attributes = 0xFF;
        ASSERT_EQ(dos_get_attributes(c.path, attributes), DosError::ok) << c.path;
        EXPECT_EQ(attributes, c.attributes) << c.path;
    }
    close(sock);
    DosHandle handle;
    // Attributes were available for these links, yet there is nothing behind them to open.
    EXPECT_EQ(dos_open("dangling", DosAccess::read, handle), DosError::file_not_found);
    EXPECT_EQ(dos_open("loop", DosAccess::read, handle), DosError::file_not_found);
    chmod(at("dir").c_str(), 0755);
}

TEST_F(Dosfs, FileTheUserCannotWriteIsReadOnly) {
    if (running_as_root()) GTEST_SKIP() << "root can write every file";
    make_file("locked.txt", "");
    chmod(at("locked.txt").c_str(), 0444);
    uint8_t attributes = 0;
    ASSERT_EQ(dos_get_attributes("locked.txt", attributes), DosError::ok);
    EXPECT_EQ(attributes, dos_attr_read_only);
    DosFindRecord record;
    // The search has to agree with dos_get_attributes() on the same file.
    ASSERT_EQ(dos_find_first_detailed("LOCKED.TXT", 0, record), DosError::ok);
    EXPECT_EQ(record.attributes, dos_attr_read_only);
}

// ---- Find first and find next.

class DosfsFind : public Dosfs {
  protected:
    void SetUp() override {
        // The base has to run first, because the helpers below create their entries in the
        // directory it makes.
        Dosfs::SetUp();
        // The five bytes are what the test of sizes looks for later; the other files are empty.
        make_file("readme.txt", "hello");
        make_file("NOTES.TXT", "");
        make_file("abc.doc", "");
        make_file("ac.doc", "");
        make_file("noext", "");
        make_file("a long name.txt", "");
        make_file(".hidden", "");
        make_dir("subdir");
        make_dir(".cache");
        ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);
    }
};

TEST_F(DosfsFind, MaskSelectsHiddenSystemAndDirectories) {
    // Names that fit the DOS form are given in their own letter case; "a long name.txt" does not
    // fit and appears as its alias.
    const std::set<std::string> files = {"readme.txt", "NOTES.TXT", "abc.doc",
                                         "ac.doc",     "noext",     "ALONGN~1.TXT"};
    // Mask bits add kinds of entries to the ordinary files and take none away. Read-only and
    // archive add nothing here.
    struct Case {
        uint8_t mask;
        std::set<std::string> extra;
    };
    const Case cases[] = {
        {0, {}},
        {dos_attr_read_only | dos_attr_archive, {}},
        {dos_attr_hidden, {"HIDDEN~1"}},
        {dos_attr_system, {"pipe"}},
        {dos_attr_directory, {".", "..", "subdir"}},
        {dos_attr_directory | dos_attr_hidden, {".", "..", "subdir", "HIDDEN~1", "CACHE~1"}},
        {dos_attr_directory | dos_attr_hidden | dos_attr_system,
         {".", "..", "subdir", "HIDDEN~1", "CACHE~1", "pipe"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> want = files;
        want.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(names_of(find_all("*.*", c.mask)), want) << int(c.mask);
    }
    // 0x16 is the sum of the DOS bits for hidden (2), system (4) and directory (0x10), the same as
    // the last row of the table.
    auto found = find_all("*.*", 0x16);
    EXPECT_EQ(found["subdir"], dos_attr_directory);
    EXPECT_EQ(found["."], dos_attr_directory);
    EXPECT_EQ(found["CACHE~1"], dos_attr_directory | dos_attr_hidden);
    EXPECT_EQ(found["pipe"], dos_attr_system);
    EXPECT_EQ(found["readme.txt"], 0);
}

TEST_F(DosfsFind, PatternsMatchTheShortNames) {
    // A question mark stands for exactly one character, so A?C.* finds abc.doc but not ac.doc. A
    // lone star matches names without an extension only, "." and ".." among them. The pipe is
    // absent since the mask does not ask for system entries. A long name typed in full finds its
    // file, reported by alias.
    struct Case {
        const char* pattern;
        std::set<std::string> names;
    };
    const Case cases[] = {
        {"*.TXT", {"readme.txt", "NOTES.TXT", "ALONGN~1.TXT"}},
        {"*.txt", {"readme.txt", "NOTES.TXT", "ALONGN~1.TXT"}},
        {"A?C.*", {"abc.doc"}},
        {"A*.DOC", {"abc.doc", "ac.doc"}},
        {"*", {"noext", "subdir", ".", ".."}},
        {"ALONGN~1.*", {"ALONGN~1.TXT"}},
        {"README.TXT", {"readme.txt"}},
        {"a long name.txt", {"ALONGN~1.TXT"}},
        {"*.XYZ", {}},
        {"subdir\\*.*", {".", ".."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(names_of(find_all(c.pattern, dos_attr_directory)), c.names) << c.pattern;
}

TEST_F(DosfsFind, DotEntriesComeFirstExceptAtTheRootOfADrive) {
    DosFindRecord record;
    ASSERT_EQ(dos_find_first("*.*", dos_attr_directory, record), DosError::ok);
    EXPECT_EQ(record_name(record), ".");
    ASSERT_EQ(dos_find_next(record), DosError::ok);
    EXPECT_EQ(record_name(record), "..");
    auto at_root = find_all("C:\\*.*", dos_attr_directory | dos_attr_hidden | dos_attr_system);
    EXPECT_EQ(at_root.count("."), 0u);
    EXPECT_EQ(at_root.count(".."), 0u);
    // C: shows the root of the file system, where /tmp is expected to exist.
    EXPECT_EQ(at_root.count("tmp"), 1u);
    std::string drive = dos_root.substr(0, 2);
    EXPECT_EQ(find_all(drive + "\\*.*", dos_attr_directory).count("."), 0u);
}

TEST_F(DosfsFind, EndsWithNoMoreFiles) {
    DosFindRecord record;
    ASSERT_EQ(dos_find_first("README.TXT", 0, record), DosError::ok);
    EXPECT_EQ(dos_find_next(record), DosError::no_more_files);
    // Asking again after the end is allowed and gives the same answer.
    EXPECT_EQ(dos_find_next(record), DosError::no_more_files);
    EXPECT_EQ(dos_find_first("*.XYZ", 0x16, record), DosError::no_more_files);
    EXPECT_EQ(dos_find_first("nodir\\*.*", 0x16, record), DosError::path_not_found);
    EXPECT_EQ(dos_find_first("readme.txt\\*.*", 0x16, record), DosError::path_not_found);
    // There is no volume label to find, so a search for one ends at once.
    EXPECT_EQ(dos_find_first("*.*", dos_attr_volume, record), DosError::no_more_files);
    DosFindRecord stale;
    // A search number that was not handed out is treated as a finished search.
    stale.search = 123456;
    EXPECT_EQ(dos_find_next(stale), DosError::no_more_files);
}

TEST_F(DosfsFind, WritesOnlyTheNameAndItsTerminator) {
    DosFindRecord record;
    // The blanks make stray writes visible: 7 characters of name, a zero and 4 untouched blanks
    // make up the 12 compared below.
    record.name.fill(' ');
    ASSERT_EQ(dos_find_first("ABC.DOC", 0, record), DosError::ok);
    EXPECT_EQ(std::string(record.name.data(), 12), std::string("abc.doc\0    ", 12));
    EXPECT_EQ(record.size, 0u);
}

TEST_F(DosfsFind, DetailedSearchCarriesSizeAndDate) {
    // The first entry is the access time, left as it is, and the second the modification time,
    // which is the one a search reports.
    struct timespec times[2] = {{0, UTIME_OMIT}, {local_seconds(1992, 1, 5, 9, 5, 0), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("readme.txt").c_str(), times, 0), 0);
    DosFindRecord record;
    ASSERT_EQ(dos_find_first_detailed("README.TXT", 0, record), DosError::ok);
    EXPECT_EQ(record.size, 5u);
    EXPECT_EQ(record.date, pack_date(1992, 1, 5));
    EXPECT_EQ(record.time, pack_time(9, 5, 0));
    ASSERT_EQ(dos_find_first("README.TXT", 0, record), DosError::ok);
    // The same record held a date a moment ago, so the plain search has to clear the field and not
    // just leave it alone.
    EXPECT_EQ(record.date, 0);
}

TEST_F(DosfsFind, TwoSearchesCanRunSideBySide) {
    // Each record carries the number of its own search, so advancing one must not move the other.
    DosFindRecord a, b;
    ASSERT_EQ(dos_find_first("*.TXT", 0, a), DosError::ok);
    ASSERT_EQ(dos_find_first("*.DOC", 0, b), DosError::ok);
    std::set<std::string> txt = {record_name(a)}, doc = {record_name(b)};
    while (dos_find_next(a) == DosError::ok) txt.insert(record_name(a));
    while (dos_find_next(b) == DosError::ok) doc.insert(record_name(b));
    EXPECT_EQ(txt, (std::set<std::string>{"readme.txt", "NOTES.TXT", "ALONGN~1.TXT"}));
    EXPECT_EQ(doc, (std::set<std::string>{"abc.doc", "ac.doc"}));
}

TEST_F(DosfsFind, UnchangedDirectoryIsReadOnce) {
    // A modification time a year before the fixture's clock is old enough for the listing to be
    // kept.
    struct timespec old_times[2] = {{0, UTIME_OMIT}, {946684800, 0}}; // 2000-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, root.c_str(), old_times, 0), 0);
    find_all("*.*", dos_attr_directory);
    uint64_t reads = listing_read_count();
    find_all("*.*", dos_attr_directory);
    // The mask is different, yet the directory is not read again: one kept listing serves searches
    // for different kinds of entries.
    find_all("*.*", 0);
    EXPECT_EQ(listing_read_count(), reads);

    // A new entry changes the directory's modification time, which makes the kept listing out of
    // date.
    make_file("later.txt", "");
    EXPECT_EQ(find_all("*.*", 0).count("later.txt"), 1u);
    EXPECT_GT(listing_read_count(), reads);
}

// A directory changed within a tick of the coarse clock and the timestamp granularity
// before it was read could change again unseen under the same mtime: it is read again
// each time until the clock has passed that margin (2 s for a whole-second mtime, as FAT
// keeps), and only then kept.
TEST_F(DosfsFind, ADirectoryChangedJustBeforeItWasReadIsReadAgain) {
    struct Case {
        const char* what;
        int64_t changed_ms_ago;
        bool whole_second;
        int64_t trusted_ms_later; // the first read after this keeps its listing
    } cases[] = {
        {"50 ms ago", 50, false, 51},
        {"a whole second, 500 ms ago", 500, true, 1501},
    };
    virtual_clock_advance_ms(500);
    for (const Case& c : cases) {
        timespec now = clock_wall_time();
        // Works in nanoseconds, in 64 bits, so that going back some milliseconds borrows from the
        // seconds by itself.
        int64_t changed_ns =
            int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec - c.changed_ms_ago * 1'000'000;
        timespec changed{time_t(changed_ns / 1'000'000'000), long(changed_ns % 1'000'000'000)};
        // Cuts the fraction off, as a file system with whole seconds would. In the second case the
        // clock stands at 12:00:00.551, and 500 ms earlier is 12:00:00.051, which becomes
        // 12:00:00.000. After 1501 ms more the change is 2052 ms old, just past the margin of 2 s.
        if (c.whole_second) changed.tv_nsec = 0;
        struct timespec times[2] = {{0, UTIME_OMIT}, changed};
        ASSERT_EQ(utimensat(AT_FDCWD, root.c_str(), times, 0), 0) << c.what;
        // This first search has already read the directory with the new time on it, so the rise
        // counted below can only mean that its listing was not kept.
        find_all("*.*", 0);
        uint64_t reads = listing_read_count();
        find_all("*.*", 0);
        EXPECT_GT(listing_read_count(), reads) << c.what << ": kept within the margin";
        virtual_clock_advance_ms(uint64_t(c.trusted_ms_later));
        // The first search past the margin may still have to read; the next one must be served
        // from what it kept.
        find_all("*.*", 0);
        reads = listing_read_count();
        find_all("*.*", 0);
        EXPECT_EQ(listing_read_count(), reads) << c.what << ": not kept past the margin";
    }
}

TEST_F(Dosfs, DirectoryOfManyEntriesWithOnePrefix) {
    // So many names with one prefix reach the limit of the alias form: the number grows and the
    // stem shrinks to stay within eight characters, from AVERYL~1 through AVE~5000 to A~100000.
    const int count = 100000;
    int dir = open(root.c_str(), O_PATH | O_DIRECTORY);
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "a very long shared prefix %06d.txt", i);
        int fd = openat(dir, name, O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        close(fd);
    }
    close(dir);
    auto found = find_all("*.*", dos_attr_directory);
    // The two extra entries are "." and "..". find_all() also fails on a repeated name, so the
    // 100000 aliases are shown to differ.
    EXPECT_EQ(found.size(), std::size_t(count) + 2);
    EXPECT_EQ(found.count("AVERYL~1.TXT"), 1u);
    EXPECT_EQ(found.count("A~100000.TXT"), 1u);
    // Numbers follow the byte order of the real names and start at 1, so file 000000 has alias 1
    // and file 099999 has alias 100000.
    EXPECT_EQ(dos_real_name("AVERYL~1.TXT"), "a very long shared prefix 000000.txt");
    EXPECT_EQ(dos_real_name("A~100000.TXT"), "a very long shared prefix 099999.txt");
    uint8_t attributes = 0xFF;
    EXPECT_EQ(dos_get_attributes("AVE~5000.TXT", attributes), DosError::ok);
    EXPECT_EQ(attributes, 0);
}

// ---- Handles, reading and writing.

TEST_F(Dosfs, HandlesStartAtFiveAndAreReused) {
    make_file("a.txt", "a");
    DosHandle first, second;
    ASSERT_EQ(dos_open("a.txt", DosAccess::read, first), DosError::ok);
    ASSERT_EQ(dos_open("a.txt", DosAccess::read, second), DosError::ok);
    EXPECT_GE(first, 5);
    EXPECT_NE(first, second);
    EXPECT_TRUE(dos_handle_open(first));
    EXPECT_EQ(dos_close(first), DosError::ok);
    EXPECT_FALSE(dos_handle_open(first));
    EXPECT_EQ(dos_close(first), DosError::invalid_handle);
    DosHandle again;
    ASSERT_EQ(dos_open("a.txt", DosAccess::read, again), DosError::ok);
    // A number that was closed is given out again before a new one is used.
    EXPECT_EQ(again, first);
    // The first five numbers belong to the standard devices in DOS. They are not open here and
    // cannot be closed.
    for (DosHandle standard = 0; standard < 5; ++standard) {
        EXPECT_FALSE(dos_handle_open(standard));
        EXPECT_EQ(dos_close(standard), DosError::invalid_handle);
    }
    uint8_t buffer[4];
    std::size_t count = 0;
    uint64_t position = 0;
    uint16_t time = 0, date = 0;
    // Numbers beyond the table or below zero must be refused by each service and not used as an
    // index.
    EXPECT_EQ(dos_read(999, buffer, count), DosError::invalid_handle);
    EXPECT_EQ(dos_write(999, bytes_of("x"), count), DosError::invalid_handle);
    EXPECT_EQ(dos_seek(999, 0, DosSeek::end, position), DosError::invalid_handle);
    EXPECT_EQ(dos_get_file_time(999, time, date), DosError::invalid_handle);
    EXPECT_EQ(dos_set_file_time(-3, time, date), DosError::invalid_handle);
    { DosFile file(again); }
    EXPECT_FALSE(dos_handle_open(again));
}

TEST_F(Dosfs, ReadWriteAndSeek) {
    DosHandle handle;
    ASSERT_EQ(dos_create("data.bin", 0, handle), DosError::ok);
    std::size_t count = 0;
    ASSERT_EQ(dos_write(handle, bytes_of("0123456789"), count), DosError::ok);
    EXPECT_EQ(count, 10u);
    uint64_t position = 0;
    ASSERT_EQ(dos_seek(handle, 3, DosSeek::start, position), DosError::ok);
    EXPECT_EQ(position, 3u);
    uint8_t buffer[4];
    ASSERT_EQ(dos_read(handle, buffer, count), DosError::ok);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), count), "3456");
    // Two back from the end of 10 bytes is 8 and one further is 9, so the next read finds a single
    // byte for its buffer of four, and the one after it finds none. Both reads succeed; the count
    // alone tells the end.
    ASSERT_EQ(dos_seek(handle, -2, DosSeek::end, position), DosError::ok);
    EXPECT_EQ(position, 8u);
    ASSERT_EQ(dos_seek(handle, 1, DosSeek::current, position), DosError::ok);
    EXPECT_EQ(position, 9u);
    ASSERT_EQ(dos_read(handle, buffer, count), DosError::ok);
    EXPECT_EQ(count, 1u);
    ASSERT_EQ(dos_read(handle, buffer, count), DosError::ok);
    EXPECT_EQ(count, 0u);
    // A position before the start of the file is refused.
    EXPECT_EQ(dos_seek(handle, -100, DosSeek::start, position), DosError::invalid_function);
    // A write of no bytes cuts the file at the current position.
    ASSERT_EQ(dos_seek(handle, 4, DosSeek::start, position), DosError::ok);
    // With the position at 4, the empty write leaves "0123" of the ten digits.
    ASSERT_EQ(dos_write(handle, {}, count), DosError::ok);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_EQ(posix_content(at("data.bin")), "0123");
    uint8_t start[3];
    EXPECT_TRUE(dos_read_file_start("DATA.BIN", start, count));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(start), count), "012");
    EXPECT_FALSE(dos_read_file_start("missing", start, count));
}

TEST_F(Dosfs, FilesBeyondFourGigabytes) {
    // Past 32 bits on purpose: cut to 32 bits, 5 GiB + 7 would turn into 1 GiB + 7 and the
    // positions below would not match. Only one byte is written, so a file system with sparse
    // files stores next to nothing.
    const uint64_t far = (uint64_t(5) << 30) + 7;
    DosHandle handle;
    ASSERT_EQ(dos_create("big.bin", 0, handle), DosError::ok);
    uint64_t position = 0;
    ASSERT_EQ(dos_seek(handle, int64_t(far), DosSeek::start, position), DosError::ok);
    EXPECT_EQ(position, far);
    std::size_t count = 0;
    ASSERT_EQ(dos_write(handle, bytes_of("!"), count), DosError::ok);
    ASSERT_EQ(dos_seek(handle, 0, DosSeek::end, position), DosError::ok);
    EXPECT_EQ(position, far + 1);
    ASSERT_EQ(dos_seek(handle, -1, DosSeek::end, position), DosError::ok);
    uint8_t byte = 0;
    ASSERT_EQ(dos_read(handle, {&byte, 1}, count), DosError::ok);
    EXPECT_EQ(byte, '!');
    EXPECT_EQ(dos_close(handle), DosError::ok);
    DosFindRecord record;
    ASSERT_EQ(dos_find_first_detailed("BIG.BIN", 0, record), DosError::ok);
    EXPECT_EQ(record.size, far + 1);
}

// What a disk gives each read(2) of a test, in turn: bytes, or a failure.
struct ReadStep {
    ssize_t bytes = 0;
    int error = 0;
};
// Kept outside a class because the replacement has the plain parameters of read(2), with no room
// for an object. ScriptedReads fills both variables anew for each scope.
std::vector<ReadStep> read_steps;
std::size_t next_read_step = 0;

ssize_t scripted_read(int, void* buffer, std::size_t count) {
    // Past the last step the disk reports the end of the file, so a call more than the script
    // foresaw gets 0 bytes.
    if (next_read_step == read_steps.size()) return 0;
    ReadStep step = read_steps[next_read_step++];
    if (step.error != 0) {
        errno = step.error;
        return -1;
    }
    // Hands out no more than the caller's buffer holds. The step is used up either way, so bytes
    // beyond the buffer are not delivered later.
    std::size_t n = std::min(count, std::size_t(step.bytes));
    std::memset(buffer, 'r', n);
    return ssize_t(n);
}

// Puts the scripted disk behind every handle for a scope.
struct ScriptedReads {
    DosReadCall replaced;
    explicit ScriptedReads(std::vector<ReadStep> steps) {
        read_steps = std::move(steps);
        next_read_step = 0;
        // The script has to be in place before the call is switched. The old call is kept and put
        // back by the destructor, which also runs when a failed assertion leaves the test early.
        replaced = dos_use_read_call(scripted_read);
    }
    ~ScriptedReads() { dos_use_read_call(replaced); }
};

TEST_F(Dosfs, AReadThatFailsAfterSomeBytesIsAnErrorNotTheEnd) {
    // dos_read() goes on asking until the buffer of 1000 is full, the disk gives 0 or it fails. An
    // interrupted call is tried again, so 500 and 300 add up to 800 before the failure. A full
    // buffer returns without another read, and the failure then belongs to the next call.
    struct Case {
        const char* what;
        std::vector<ReadStep> steps;
        DosError first;
        std::size_t first_count;
        DosError second; // the call after it
        std::size_t second_count;
    };
    const Case cases[] = {
        {"short, then EIO", {{500}, {0, EIO}}, DosError::general_failure, 500, DosError::ok, 0},
        {"short, then the end", {{500}, {0}}, DosError::ok, 500, DosError::ok, 0},
        {"EIO at once", {{0, EIO}}, DosError::general_failure, 0, DosError::ok, 0},
        {"short, interrupted, more, then EIO",
         {{500}, {0, EINTR}, {300}, {0, EIO}},
         DosError::general_failure,
         800,
         DosError::ok,
         0},
        {"short, then access refused",
         {{10}, {0, EACCES}},
         DosError::access_denied,
         10,
         DosError::ok,
         0},
        {"a full buffer, then EIO on the next call",
         {{1000}, {0, EIO}},
         DosError::ok,
         1000,
         DosError::general_failure,
         0},
    };
    // The contents do not matter, as the scripted reads take the place of the real ones; the file
    // is there so that a handle can be opened.
    make_file("disk.bin", std::string(4000, 'd'));
    for (const Case& c : cases) {
        DosHandle handle = dos_no_handle;
        ASSERT_EQ(dos_open("DISK.BIN", DosAccess::read, handle), DosError::ok);
        DosFile file(handle);
        // Declared after the file, so it goes first: the real read call is back before the handle
        // is closed.
        ScriptedReads reads(c.steps);
        uint8_t buffer[1000];
        // A value that no case expects, to show that the count is set even when nothing was read.
        std::size_t count = 99;
        EXPECT_EQ(dos_read(handle, buffer, count), c.first) << c.what;
        EXPECT_EQ(count, c.first_count) << c.what;
        EXPECT_EQ(dos_read(handle, buffer, count), c.second) << c.what;
        EXPECT_EQ(count, c.second_count) << c.what;
    }
}

// The names of the entries of a directory, "." and ".." left out.
std::set<std::string> entry_names(const std::string& directory) {
    std::set<std::string> names;
    DIR* listing = opendir(directory.c_str());
    // A directory that cannot be opened gives an empty set, since readdir must not be called on a
    // null stream.
    while (const dirent* e = listing ? readdir(listing) : nullptr)
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.insert(e->d_name);
    if (listing) closedir(listing);
    return names;
}

// A staged file's temporary name carries the process id; one whose process is gone is
// removed by the next sweep of its directory, and nothing else is.
TEST_F(Dosfs, TemporariesOfAProcessThatIsGoneAreRemoved) {
    DosStagedFile staged;
    ASSERT_EQ(dos_create_staged("a.txt", staged), DosError::ok);
    // The name is made of a dot, the target's name, the process id and a number. Until the staged
    // file is put in place, a.txt itself does not exist.
    const std::string own = ".a.txt.tavrel-" + std::to_string(getpid()) + "-0.tmp";
    EXPECT_EQ(entry_names(root), (std::set<std::string>{own}));

    pid_t gone = fork();
    if (gone == 0) _exit(0);
    // Waiting for the child removes it from the process table. Until then its number would still
    // belong to a process and the file would not count as left behind.
    waitpid(gone, nullptr, 0);
    pid_t alive = fork();
    if (alive == 0) {
        // Sleeps until it is killed, so that one id is sure to belong to a running process during
        // the sweep.
        pause();
        _exit(0);
    }
    const std::string dead = std::to_string(gone), live = std::to_string(alive);
    const std::string stale = ".b.txt.tavrel-" + dead + "-3.tmp";
    const std::set<std::string> kept = {
        ".c.txt.tavrel-" + live + "-0.tmp", // its process runs
        ".d.txt." + dead + ".0.tmp",         // not a name this program makes
        "e.txt.tavrel-" + dead + "-0.tmp",   // not hidden
        ".f.txt.tavrel-" + dead + "-x.tmp",
        ".tavrel-" + dead + "-0.tmp",
    };
    make_file(stale, "stale");
    for (const std::string& name : kept) make_file(name);
    // A directory and a link whose names fit the pattern in full, with the id of the finished
    // process: the sweep has to leave them, as it removes regular files only.
    make_dir(".g.tavrel-" + dead + "-0.tmp");
    ASSERT_EQ(symlink("a.txt", at(".h.tavrel-" + dead + "-0.tmp").c_str()), 0);

    dos_remove_stale_temporaries(dos_root);
    // Done before the comparison, so that no child stays behind whatever the result is.
    kill(alive, SIGKILL);
    waitpid(alive, nullptr, 0);
    std::set<std::string> expected = kept;
    expected.insert({own, ".g.tavrel-" + dead + "-0.tmp", ".h.tavrel-" + dead + "-0.tmp"});
    EXPECT_EQ(entry_names(root), expected);
    dos_discard_staged(staged);
}

TEST_F(Dosfs, FullDiskWritesFewerBytesWithoutError) {
    bool ok = in_child([] {
        // Going over the size limit raises this signal, which ends the process by default. When it
        // is ignored, the write fails with an error instead and the code under test can answer.
        signal(SIGXFSZ, SIG_IGN);
        // A limit on the file size takes the place of a full disk. Both the soft and the hard
        // limit are lowered, which an ordinary process cannot undo, hence the child.
        rlimit limit{1000, 1000};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        DosHandle handle;
        if (dos_create("full.bin", 0, handle) != DosError::ok) return false;
        std::string block(4096, 'x');
        std::size_t count = 0;
        // The write succeeds with 1000 of 4096 bytes and the next one with none. Callers have to
        // compare the count with what they asked for to notice a full disk.
        if (dos_write(handle, bytes_of(block), count) != DosError::ok || count != 1000)
            return false;
        if (dos_write(handle, bytes_of(block), count) != DosError::ok || count != 0) return false;
        return dos_close(handle) == DosError::ok;
    });
    EXPECT_TRUE(ok);
    struct stat st {};
    ASSERT_EQ(stat(at("full.bin").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 1000);
}

TEST_F(Dosfs, OpeningAFifoOrDeviceNeverBlocks) {
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);
    DosHandle handle;
    // A plain open for reading would wait here until somebody opens the other end; this one
    // returns at once, and the read then reports the end.
    ASSERT_EQ(dos_open("pipe", DosAccess::read, handle), DosError::ok);
    uint8_t buffer[16];
    std::size_t count = 99;
    EXPECT_EQ(dos_read(handle, buffer, count), DosError::ok);
    EXPECT_EQ(count, 0u);
    uint64_t position = 99;
    // A FIFO has no position to move, which is answered with success and position 0.
    EXPECT_EQ(dos_seek(handle, 0, DosSeek::end, position), DosError::ok);
    EXPECT_EQ(position, 0u);
    EXPECT_EQ(dos_close(handle), DosError::ok);
    EXPECT_NE(dos_open("pipe", DosAccess::write, handle), DosError::ok); // no reader
    ASSERT_EQ(dos_open("C:\\dev\\null", DosAccess::write, handle), DosError::ok);
    EXPECT_EQ(dos_write(handle, bytes_of("discard"), count), DosError::ok);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(dos_close(handle), DosError::ok);
}

// Output that never takes the data and input that never comes wait with the keys: Esc
// ends the wait, the call reports it, and the Esc stays for the caller's own check.
TEST_F(Dosfs, EscEndsAWaitOnAFifoOrDevice) {
    ASSERT_EQ(mkfifo(at("pipe").c_str(), 0644), 0);
    struct Case {
        const char* what;
        std::function<DosError(std::size_t&)> call;
        std::size_t count;
    };
    // 1 MiB is more than a FIFO holds by default on Linux (64 KiB), so the write cannot finish
    // while nobody reads.
    std::string block(1 << 20, 'x');
    int writer = -1; // keeps the FIFO's writing end open without writing
    Case cases[] = {
        {"writing a FIFO nobody reads",
         [&block](std::size_t& count) {
             DosHandle handle;
             if (dos_create("pipe", 0, handle) != DosError::ok) return DosError::general_failure;
             DosFile file(handle);
             return dos_write(handle, bytes_of(block), count);
         },
         0},
        {"reading a FIFO nobody writes",
         [this, &writer](std::size_t& count) {
             DosHandle handle;
             if (dos_open("pipe", DosAccess::read, handle) != DosError::ok)
                 return DosError::general_failure;
             DosFile file(handle);
             // Opened after the reader, because a non-blocking open for writing fails on a FIFO
             // that has none. While this end stays open the reader sees no data but no end either,
             // so it has to wait.
             writer = open(at("pipe").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
             uint8_t buffer[64];
             return dos_read(handle, buffer, count);
         },
         0},
        {"reading a device that never ends",
         [](std::size_t& count) {
             DosHandle handle;
             if (dos_open("C:\\dev\\zero", DosAccess::read, handle) != DosError::ok)
                 return DosError::general_failure;
             DosFile file(handle);
             uint8_t buffer[64];
             return dos_read(handle, buffer, count);
         },
         0},
    };
    input_use_script();
    for (const Case& c : cases) {
        input_script_clear();
        // The key is waiting before the call starts, so the wait ends without help from a second
        // thread. The clearing before it removes the Esc that the previous case left in place.
        input_script_typeahead(key_esc);
        std::size_t count = 99;
        EXPECT_EQ(c.call(count), DosError::interrupted) << c.what;
        EXPECT_EQ(count, c.count) << c.what;
        EXPECT_TRUE(input_escape_typed()) << c.what;
    }
    if (writer >= 0) close(writer);
    // The last Esc is still there and would interrupt the read below as well.
    input_script_clear();
    // Without Esc the device reads as ever.
    DosHandle handle;
    ASSERT_EQ(dos_open("C:\\dev\\zero", DosAccess::read, handle), DosError::ok);
    uint8_t buffer[64];
    std::size_t count = 0;
    EXPECT_EQ(dos_read(handle, buffer, count), DosError::ok);
    EXPECT_EQ(count, sizeof buffer);
    EXPECT_EQ(dos_close(handle), DosError::ok);
}

// ---- Dates.

TEST(DosTime, PacksLocalTimeIntoWords) {
    struct Case {
        int64_t seconds;
        uint16_t date;
        uint16_t time;
    };
    // The word has seven bits for the year, so 1980 + 127 = 2107 is the last one. Times before
    // 1980 become its first moment and times after 2107 the last even second of that year. An odd
    // second is rounded down: 0:31:59 gives 0:31:58.
    const Case cases[] = {
        {local_seconds(1992, 1, 5, 9, 5, 0), pack_date(1992, 1, 5), pack_time(9, 5, 0)},
        {local_seconds(1992, 1, 5, 0, 31, 59), pack_date(1992, 1, 5), pack_time(0, 31, 58)},
        {local_seconds(2043, 12, 31, 23, 59, 58), pack_date(2043, 12, 31), pack_time(23, 59, 58)},
        {local_seconds(1980, 1, 1, 0, 0, 0), pack_date(1980, 1, 1), 0},
        {local_seconds(1979, 12, 31, 23, 59, 59), pack_date(1980, 1, 1), 0},
        {0, pack_date(1980, 1, 1), 0},
        {-100000, pack_date(1980, 1, 1), 0},
        {local_seconds(2107, 12, 31, 23, 59, 58), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
        {local_seconds(2150, 6, 1, 12, 0, 0), pack_date(2107, 12, 31), pack_time(23, 59, 58)},
    };
    for (const Case& c : cases) {
        uint16_t time = 1, date = 1;
        dos_pack_time(c.seconds, time, date);
        EXPECT_EQ(date, c.date) << c.seconds;
        EXPECT_EQ(time, c.time) << c.seconds;
    }
    // Unpacking takes the time first and the date second, the order in which packing gives them.
    // The July case covers zones with summer time.
    EXPECT_EQ(dos_unpack_time(pack_time(9, 5, 0), pack_date(1992, 1, 5)),
              local_seconds(1992, 1, 5, 9, 5, 0));
    EXPECT_EQ(dos_unpack_time(pack_time(13, 31, 30), pack_date(2001, 7, 15)),
              local_seconds(2001, 7, 15, 13, 31, 30));
}

TEST_F(Dosfs, FileTimeIsSetAndReadByHandle) {
    make_file("dated.txt", "x");
    DosHandle handle;
    ASSERT_EQ(dos_open("dated.txt", DosAccess::read_write, handle), DosError::ok);
    ASSERT_EQ(dos_set_file_time(handle, pack_time(9, 5, 0), pack_date(1992, 1, 5)), DosError::ok);
    uint16_t time = 0, date = 0;
    ASSERT_EQ(dos_get_file_time(handle, time, date), DosError::ok);
    EXPECT_EQ(date, pack_date(1992, 1, 5));
    EXPECT_EQ(time, pack_time(9, 5, 0));
    EXPECT_EQ(dos_close(handle), DosError::ok);
    struct stat st {};
    ASSERT_EQ(stat(at("dated.txt").c_str(), &st), 0);
    // Read after the handle is closed, so the close must not put a newer time on the file.
    EXPECT_EQ(st.st_mtime, local_seconds(1992, 1, 5, 9, 5, 0));
}

// The dates read through an open directory are those a handle opened on each entry gives,
// and no entry is opened for them.
TEST_F(Dosfs, DatesOfADirectorysEntriesAreThoseItsHandlesGive) {
    make_dir("sub");
    make_file("sub/plain.txt", "x");
    make_file("sub/older.txt", "x");
    make_file("sub/a long name.txt", "x");
    make_file("sub/LOCKED.TXT", "x");
    // A file its owner may not open: an ordinary user gets no date, while root gets one from both
    // sides.
    ASSERT_EQ(chmod(at("sub/LOCKED.TXT").c_str(), 0), 0);
    ASSERT_EQ(symlink("older.txt", at("sub/link").c_str()), 0);
    ASSERT_EQ(symlink("missing", at("sub/dangling").c_str()), 0);
    ASSERT_EQ(mkfifo(at("sub/pipe").c_str(), 0644), 0);
    timespec times[2] = {{local_seconds(1995, 7, 14, 10, 0, 0), 0},
                         {local_seconds(1995, 7, 14, 10, 0, 0), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, at("sub/older.txt").c_str(), times, 0), 0);
    const char* names[] = {"plain.txt", "older.txt", "a long name.txt", "LOCKED.TXT", "link",
                           "dangling",  "pipe",      "gone.txt"};
    // The two names and the full path, for which "C:" stands here, are taken from the temporary
    // directory. The empty string means the current directory and has to come last, because its
    // round moves into "sub".
    for (const char* directory : {"sub", "SUB", "C:", ""}) {
        std::string dos_directory = directory == std::string("C:") ? dos_root + "\\sub" : directory;
        if (*directory == '\0') {
            ASSERT_EQ(dos_change_directory("sub"), DosError::ok);
        }
        DosDirectoryDates dates(dos_directory);
        for (const char* name : names) {
            uint16_t date = 0, handle_time = 0, handle_date = 0;
            bool read = dates.date_of(name, date);
            DosHandle handle = dos_no_handle;
            bool opened = dos_open(dos_exact_path(dos_directory, name), DosAccess::read, handle) ==
                          DosError::ok;
            if (opened) {
                EXPECT_EQ(dos_get_file_time(handle, handle_time, handle_date), DosError::ok);
                EXPECT_EQ(dos_close(handle), DosError::ok);
            }
            // What is required is agreement and not a fixed list, since the answer for the locked
            // file depends on who runs the test.
            EXPECT_EQ(read, opened) << directory << " " << name;
            if (read && opened) {
                EXPECT_EQ(date, handle_date) << directory << " " << name;
            }
        }
        uint16_t date = 0;
        EXPECT_TRUE(dates.date_of("link", date));
        EXPECT_EQ(date, pack_date(1995, 7, 14)) << "a link gives its target's date";
        EXPECT_FALSE(dates.date_of("gone.txt", date));
    }
}

// ---- Free space and identity.

TEST_F(Dosfs, FreeSpaceOfTheCurrentDrive) {
    uint64_t bytes = 0;
    // Drive 0 is the current one and 3 is C, as this service counts from 1.
    ASSERT_EQ(dos_free_space(0, bytes), DosError::ok);
    struct statvfs vfs {};
    ASSERT_EQ(statvfs(root.c_str(), &vfs), 0);
    // The exact figure may change between the two calls as other programs write, so the check asks
    // only for whole units of the file system.
    EXPECT_EQ(bytes % vfs.f_frsize, 0u);
    uint64_t of_c = 0;
    EXPECT_EQ(dos_free_space(3, of_c), DosError::ok);
}

TEST_F(Dosfs, IdentityTellsWhetherTwoSpellingsMeet) {
    make_file("one.txt", "");
    make_file("two.txt", "");
    ASSERT_EQ(symlink("one.txt", at("link").c_str()), 0);
    DosIdentity a, b, c;
    ASSERT_EQ(dos_identity("ONE.TXT", a), DosError::ok);
    ASSERT_EQ(dos_identity("link", b), DosError::ok);
    ASSERT_EQ(dos_identity("two.txt", c), DosError::ok);
    // The link counts as its target, so copying a file onto a link to itself can be told from
    // copying onto another file.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

// ---- Whole-file replacement.

TEST_F(Dosfs, ReplaceFileWritesNewAndKeepsPermissions) {
    EXPECT_EQ(dos_replace_file("SETTINGS.DAT", bytes_of("first")), ReplaceResult::replaced);
    EXPECT_EQ(posix_content(at("SETTINGS.DAT")), "first");
    chmod(at("SETTINGS.DAT").c_str(), 0640);
    // Small letters find the existing file, so it is replaced under its old spelling and hands its
    // mode of 0640 on to the new contents.
    EXPECT_EQ(dos_replace_file("settings.dat", bytes_of("second")), ReplaceResult::replaced);
    EXPECT_EQ(posix_content(at("SETTINGS.DAT")), "second");
    struct stat st {};
    ASSERT_EQ(stat(at("SETTINGS.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The mask includes hidden files, so a temporary file left behind would be seen.
    EXPECT_EQ(names_of(find_all("*.*", 0x16)), (std::set<std::string>{".", "..", "SETTINGS.DAT"}));
}

TEST_F(Dosfs, ReplaceFileThroughALinkReplacesItsTarget) {
    make_dir("real");
    make_file("real/settings.dat", "old");
    ASSERT_EQ(symlink("real/settings.dat", at("link.dat").c_str()), 0);
    EXPECT_EQ(dos_replace_file("link.dat", bytes_of("new")), ReplaceResult::replaced);
    struct stat st {};
    // The name must still be a link afterwards; the new contents belong at the far end.
    ASSERT_EQ(lstat(at("link.dat").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(posix_content(at("real/settings.dat")), "new");
}

// A link at the name of a file the program names itself is followed, for reading and for
// the replacement, only when the user made it in a directory no one else may change; any
// other link is replaced itself, and its target is neither read nor written.
TEST_F(Dosfs, OwnFileFollowsOnlyLinksNoOtherUserCouldHavePlanted) {
    struct LinkCase {
        // The mode is that of the directory holding the link. The last row needs a link owned by
        // somebody else, which an ordinary user cannot make, so it runs as root only.
        const char* what;
        mode_t directory_mode;
        bool another_users_link;
        bool followed;
    };
    constexpr LinkCase cases[] = {
        {"the user's own link in a private directory", 0755, false, true},
        {"a link in a world-writable directory", 0777, false, false},
        {"a link in a sticky shared directory", 01777, false, false},
        {"a link of another user", 0755, true, false},
    };
    make_dir("real");
    int number = 0;
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.another_users_link && !running_as_root()) continue; // only root can make one
        std::string directory = "d" + std::to_string(number++);
        std::string target = at("real/" + directory + ".dat");
        make_file("real/" + directory + ".dat", "the target's own bytes");
        make_dir(directory);
        // Set separately because the mode given to mkdir is reduced by the umask, which would
        // usually take away the write permission for others that two of the rows need.
        ASSERT_EQ(chmod(at(directory).c_str(), c.directory_mode), 0);
        std::string link = at(directory + "/velk6.dat");
        ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
        if (c.another_users_link) {
            ASSERT_EQ(lchown(link.c_str(), 65534, 65534), 0);
        }

        std::string dos_path = directory + "\\velk6.dat";
        uint8_t start[64] = {};
        std::size_t count = 0;
        EXPECT_EQ(dos_read_own_file_start(dos_path, start, count), c.followed);
        // The 22 bytes fit the buffer of 64, so a link that is followed gives the whole text. When
        // it is not, nothing is read and the count is 0.
        EXPECT_EQ(count, c.followed ? std::strlen("the target's own bytes") : 0u);
        EXPECT_EQ(dos_replace_file(dos_path, bytes_of("new")), ReplaceResult::replaced);

        struct stat st {};
        ASSERT_EQ(lstat(link.c_str(), &st), 0);
        // Followed, the link stays and its target is rewritten. Otherwise the name becomes a
        // regular file with the new contents and the target keeps its own. Reading through the
        // name gives "new" in both cases, so only these checks together tell them apart.
        EXPECT_EQ(S_ISLNK(st.st_mode), c.followed);
        EXPECT_EQ(posix_content(target), c.followed ? "new" : "the target's own bytes");
        EXPECT_EQ(posix_content(link), "new");
        EXPECT_EQ(names_of(find_all(directory + "\\*.*", 0x16)),
                  (std::set<std::string>{".", "..", "velk6.dat"}));
    }
}

TEST_F(Dosfs, ReplaceFileKeepsTheOldFileWhenItCannotWrite) {
    make_file("settings.dat", "old contents");
    bool ok = in_child([] {
        signal(SIGXFSZ, SIG_IGN);
        // The 1000 bytes below cannot fit under the limit of 100, so the replacement breaks off
        // midway, as on a full disk. It is set in a child since it would otherwise hold for the
        // later tests too.
        rlimit limit{100, 100};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
        std::string big(1000, 'n');
        return dos_replace_file("settings.dat", bytes_of(big)) == ReplaceResult::disk_full;
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(posix_content(at("settings.dat")), "old contents");
    EXPECT_EQ(names_of(find_all("*.*", 0x16)), (std::set<std::string>{".", "..", "settings.dat"}));
    // A missing directory has an answer of its own, apart from a full disk.
    EXPECT_EQ(dos_replace_file("nodir\\settings.dat", bytes_of("x")), ReplaceResult::no_directory);
}

// ---- No path length limit.

TEST_F(Dosfs, DeepDirectoryBeyondPathMaxCanBeEnteredAndListed) {
    const int depth = 200;
    const std::string level = "deep directory level";
    // Goes down one level at a time by descriptor, because a path to the bottom in one piece would
    // be refused as too long. The next level is opened before the current one is closed.
    int dir = open(root.c_str(), O_PATH | O_DIRECTORY);
    for (int i = 0; i < depth; ++i) {
        ASSERT_EQ(mkdirat(dir, level.c_str(), 0755), 0);
        int next = openat(dir, level.c_str(), O_PATH | O_DIRECTORY);
        close(dir);
        dir = next;
    }
    int fd = openat(dir, "bottom.txt", O_WRONLY | O_CREAT, 0644);
    ASSERT_EQ(write(fd, "deep", 4), 4);
    close(fd);
    close(dir);

    std::string path;
    for (int i = 0; i < depth; ++i) path += (i ? "\\" : "") + level;
    // 200 names of 20 characters and 199 separators make 4199, over the Linux limit of 4096.
    ASSERT_GT(path.size(), 4096u);
    ASSERT_EQ(dos_change_directory(path), DosError::ok);
    EXPECT_EQ(names_of(find_all("*.*", dos_attr_directory)),
              (std::set<std::string>{".", "..", "bottom.txt"}));
    EXPECT_EQ(dos_content("BOTTOM.TXT"), "deep");
    EXPECT_EQ(posix_content("bottom.txt"), "deep"); // the process went along
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\" + path);

    std::string directory;
    ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    EXPECT_TRUE(directory.ends_with("\\" + level + "\\" + level)) << directory.substr(0, 80);
    dos_init(); // the start directory may lie deeper than PATH_MAX too
    EXPECT_EQ(dos_current_path_display(), dos_root + "\\" + path);
    // The alias path below is relative and has to start at the temporary directory again.
    ASSERT_EQ(dos_change_directory(dos_root), DosError::ok);
    std::string by_alias = "DEEPDI~1";
    for (int i = 1; i < depth; ++i) by_alias += "\\DEEPDI~1";
    // Each of the 200 levels has to be looked up by its alias, so the lookup must not build one
    // long path either.
    EXPECT_EQ(dos_content(by_alias + "\\bottom.txt"), "deep");
}

// ---- Drive mapping.

TEST(DriveMounts, RemovableMediaFirstAndNoSystemOrDuplicateMounts) {
    // Lines in the form of /proc/mounts: device, mount point, type, options and two numbers. \040
    // is the octal escape for a blank. /srv/bind and /var/home repeat devices mounted before, a
    // later mount covers /mnt/stacked, and the last line has too few fields.
    const char* mounts = "sysfs /sys sysfs rw 0 0\n"
                         "proc /proc proc rw 0 0\n"
                         "/dev/sda1 / ext4 rw 0 0\n"
                         "tmpfs /run tmpfs rw 0 0\n"
                         "/dev/sda2 /home ext4 rw 0 0\n"
                         "/dev/sdb1 /media/ann/USB vfat rw 0 0\n"
                         "/dev/sdc1 /media/ann/My\\040Disk exfat rw 0 0\n"
                         "/dev/sdd1 /mnt/data ext4 rw 0 0\n"
                         "/dev/sde1 /run/media/bob/CARD vfat rw 0 0\n"
                         "/dev/sda1 /srv/bind ext4 rw 0 0\n"
                         "/dev/sda2 /var/home ext4 rw 0 0\n"
                         "overlay /var/lib/docker/overlay2/x/merged overlay rw 0 0\n"
                         "/dev/loop3 /snap/core/123 squashfs ro 0 0\n"
                         "/dev/sda3 /boot/efi vfat rw 0 0\n"
                         "devpts /dev/pts devpts rw 0 0\n"
                         "cgroup2 /sys/fs/cgroup cgroup2 rw 0 0\n"
                         "tmpfs /tmp tmpfs rw 0 0\n"
                         "server:/export /net/share nfs4 rw 0 0\n"
                         "/dev/sdf1 /mnt/stacked ext4 rw 0 0\n"
                         "tmpfs /mnt/stacked tmpfs rw 0 0\n"
                         "short line\n";
    // Places under /media, /mnt and /run/media come first, then the rest, each group in byte
    // order. Of two mounts of the same device the earlier one stays, so /home is listed and
    // /var/home is not.
    std::vector<std::string> want = {"/media/ann/My Disk",  "/media/ann/USB", "/mnt/data",
                                     "/run/media/bob/CARD", "/home",          "/net/share"};
    EXPECT_EQ(choose_drive_mounts(mounts), want);
    // The root gets no further letter, as it is already drive C.
    EXPECT_TRUE(choose_drive_mounts("/dev/vda / ext4 rw 0 0\n").empty());
}

} // namespace
