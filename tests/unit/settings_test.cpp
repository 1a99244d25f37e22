#include "app/startup.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "test_support.h"
#include "ui/tone.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// The built-in record, written out from the settings table by hand.
std::array<uint8_t, settings_record_size> expected_defaults() {
    // Starts from all zeros and lists just the bytes that differ, by offset. It does not use the
    // field names, so a field that moves or changes size in the record is noticed.
    std::array<uint8_t, settings_record_size> b{};
    auto put = [&](std::size_t at, std::initializer_list<uint8_t> bytes) {
        for (uint8_t v : bytes) b[at++] = v;
    };
    put(0, {0x07, 0x31, 0x1F, 0x6E, 0x09, 0x01, 0x00, 0x00});
    put(8, {'*', '.', '*'});
    put(76, {0x07});
    put(81, {'+', '+', '+', '+', '+', '|', '-', '+', '+', '+', '+', '#'});
    // The fill has to come before the put at 107, which overwrites one of these bytes with 12.
    for (std::size_t i = 96; i < 184; ++i) b[i] = 0xFF;
    put(107, {12});
    put(184, {66, 0});
    put(192, {80});
    put(198, {8, 0});
    // Two-byte values are stored low byte first, so 66, 0 is the number 66.
    put(207, {66, 0, 8, 0, 58, 0, 1, 3});
    put(300, {80, 0, 132, 0, 1});
    put(309, {0xD8, 0xC8, 0x00, 0x01});
    put(316, {0x4E, 0x08, 40, 3, 'p', 'r', 'n'});
    return b;
}

class SettingsFile : public ScriptedTest {
  protected:
    TempDir dir;
    void SetUp() override {
        ScriptedTest::SetUp();
        start_state.settings_path = dir.file("velk6.dat");
    }
    std::string record_bytes() {
        return std::string(reinterpret_cast<const char*>(settings_bytes(settings)), settings_record_size);
    }
};

} // namespace

// Compares byte by byte so that a failure names the offset.
TEST(SettingsRecordLayout, DefaultsAreByteForByte) {
    SettingsRecord r = default_settings();
    auto expected = expected_defaults();
    for (std::size_t i = 0; i < settings_record_size; ++i)
        EXPECT_EQ(settings_bytes(r)[i], expected[i]) << "offset " << i;
}

TEST(SettingsPath, FromVelkdata) {
    struct Case {
        std::string value;
        bool colour;
        std::string path;
    } cases[] = {
        {"C:\\DATA", true, "C:\\DATA\\velk6.dat"},
        {"C:\\DATA", false, "C:\\DATA\\velk6.mon"},
        {"C:\\DATA\\", true, "C:\\DATA\\velk6.dat"},
        {"C:", true, "C:\\velk6.dat"},
        {"/home/ann/cfg", true, "/home/ann/cfg\\velk6.dat"},
        {"/home/ann/cfg/", true, "/home/ann/cfg/velk6.dat"},
        {"", true, "velk6.dat"},
        {"A\rB", true, "A\\velk6.dat"},
    };
    for (const Case& c : cases) EXPECT_EQ(settings_path_for(c.value, c.colour), c.path) << c.value;
}

// A value cut short would name a parent directory or none; long temporary directories
// are common.
TEST(SettingsPath, ALongValueIsUsedWhole) {
    for (std::size_t length : {65u, 66u, 70u, 300u, 5000u}) {
        std::string value = "/" + std::string(length - 1, 'x');
        std::string path = settings_path_for(value, true);
        EXPECT_EQ(path, value + "\\velk6.dat") << length;
    }
}

// An environment variable set (or unset, for nullptr) for a scope.
struct ScopedVariable {
    std::string name;
    std::optional<std::string> saved;
    ScopedVariable(std::string n, const char* value) : name(std::move(n)) {
        if (const char* old = std::getenv(name.c_str())) saved = old;
        set(value);
    }
    ~ScopedVariable() { set(saved ? saved->c_str() : nullptr); }
    void set(const char* value) const {
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }
};

// The variable itself counts, not the letters VELKDATA elsewhere in the environment: the
// end of PWD after cd ~/VELKDATA, or another variable's name.
TEST(SettingsPath, OnlyTheVariableItselfCounts) {
    struct Case {
        const char* velkdata; // nullptr: not set
        std::string path;
    } cases[] = {
        {nullptr, "velk6.dat"},
        {"/home/ann/cfg", "/home/ann/cfg\\velk6.dat"},
    };
    ScopedVariable other("OLDVELKDATA", "/elsewhere");
    ScopedVariable pwd("PWD", "/home/ann/VELKDATA");
    uint16_t segment = start_state.display.video_segment;
    start_state.display.video_segment = colour_video_segment;
    for (const Case& c : cases) {
        ScopedVariable velkdata("VELKDATA", c.velkdata);
        build_settings_path();
        EXPECT_EQ(start_state.settings_path, c.path) << (c.velkdata ? c.velkdata : "not set");
    }
    start_state.display.video_segment = segment;
}

TEST_F(SettingsFile, MissingFileKeepsDefaultsWithErrorTone) {
    EXPECT_FALSE(load_settings_at_start());
    EXPECT_EQ(tones_sounded.error, 1u);
    // The array is a temporary that lives to the end of this statement, long enough for the string
    // to copy its 362 bytes.
    EXPECT_EQ(record_bytes(), std::string(reinterpret_cast<const char*>(expected_defaults().data()), 362));
}

TEST_F(SettingsFile, ShortFilesReplaceOnlyTheirLeadingBytes) {
    struct Case {
        std::string content;
        std::size_t changed;
    } cases[] = {{"", 0}, {std::string("\x70\x71\x72\x73\x74\x00", 6), 6}};
    // The length 6 is given so that the final zero byte stays in the content. The default at
    // offset 5 is 01h, so that zero is a real change.
    for (const Case& c : cases) {
        // Each case starts from the defaults; otherwise bytes loaded by the case before would
        // remain.
        settings = default_settings();
        dir.write("velk6.dat", c.content);
        // An empty file counts as loaded and changes nothing, whereas a missing one makes the load
        // fail.
        EXPECT_TRUE(load_settings());
        auto defaults = expected_defaults();
        for (std::size_t i = 0; i < settings_record_size; ++i) {
            uint8_t want = i < c.changed ? uint8_t(c.content[i]) : defaults[i];
            EXPECT_EQ(settings_bytes(settings)[i], want) << "offset " << i;
        }
    }
    EXPECT_EQ(settings.color_normal, 0x70);
    EXPECT_EQ(settings.header_off, 0);
    EXPECT_EQ(settings.print_mode, 0);
}

TEST_F(SettingsFile, LongFileGivesItsFirst362Bytes) {
    // The last 38 bytes lie beyond the record and are ignored.
    std::string content(400, '\x05');
    dir.write("velk6.dat", content);
    EXPECT_TRUE(load_settings());
    EXPECT_EQ(record_bytes(), content.substr(0, 362));
}

TEST_F(SettingsFile, UnusedBytesAreWrittenBackAsRead) {
    std::string content(362, '\0');
    // Since 7 is odd, any 256 bytes in a row all differ, so a byte that is lost or moved cannot go
    // unnoticed.
    for (std::size_t i = 0; i < content.size(); ++i) content[i] = char(i * 7 + 3);
    content[311] = 2; // output_device_kind: the named device, so the reference below is 1251h
    content[309] = char(0x51);
    content[310] = char(0x12);
    dir.write("velk6.dat", content);
    ASSERT_TRUE(load_settings());
    // Saving sets the bytes at 309 and 310 from the device kind. The file comes back unchanged
    // only because they already held the value for kind 2.
    ASSERT_TRUE(save_settings());
    EXPECT_EQ(dir.read("velk6.dat"), content);
}

TEST_F(SettingsFile, OutputNameReferenceFollowsTheDeviceKind) {
    struct Case {
        uint8_t kind;
        uint8_t lo, hi;
    } cases[] = {{0, 0xD8, 0xC8}, {1, 0xD3, 0xC8}, {2, 0x51, 0x12}};
    for (const Case& c : cases) {
        settings.output_device_kind = c.kind;
        // Cleared so that the bytes found in the file can only come from the save itself. They are
        // stored low byte first: kind 0 gives C8D8h.
        settings.output_name_ref = 0;
        ASSERT_TRUE(save_settings());
        std::string saved = dir.read("velk6.dat");
        ASSERT_EQ(saved.size(), 362u);
        EXPECT_EQ(uint8_t(saved[309]), c.lo);
        EXPECT_EQ(uint8_t(saved[310]), c.hi);
    }
}

// A missing directory is made for the user alone, every level of it; where none can be
// made (a file in the way) the save fails with the system's cause.
TEST_F(SettingsFile, SaveMakesAMissingDirectoryOrFailsWithTheCause) {
    start_state.settings_path = dir.file("new/cfg/velk6.dat");
    EXPECT_TRUE(save_settings_at_exit());
    EXPECT_EQ(dir.read("new/cfg/velk6.dat").size(), settings_record_size);
    for (const char* made : {"new", "new/cfg"}) {
        struct stat st {};
        ASSERT_EQ(stat(dir.file(made).c_str(), &st), 0) << made;
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }
    EXPECT_FALSE(start_state.settings_save_failed);

    dir.write("file", "");
    start_state.settings_path = dir.file("file/cfg/velk6.dat");
    EXPECT_FALSE(save_settings_at_exit());
    EXPECT_TRUE(start_state.settings_save_failed);
    EXPECT_EQ(start_state.settings_save_result, ReplaceResult::no_directory);
    EXPECT_EQ(start_state.settings_save_error, ENOTDIR);
    EXPECT_EQ(tones_sounded.error, 1u);
}

TEST_F(SettingsFile, ChangesSurviveASaveAndALoad) {
    settings.sound_off = 1;
    settings.print_mode = 3;
    ASSERT_TRUE(save_settings());
    // Goes back to the defaults in between, so the values checked below must have come from the
    // file.
    settings = default_settings();
    ASSERT_TRUE(load_settings());
    EXPECT_EQ(settings.sound_off, 1);
    EXPECT_EQ(settings.print_mode, 3);
}

// Without VELKDATA the file lies in the start directory, fixed at start: the save goes
// there wherever the user went, and nowhere else when the start directory is gone.
TEST_F(SettingsFile, APathWithoutDirectoryIsFixedToTheStartDirectory) {
    std::string start = dir.file("start"), elsewhere = dir.file("elsewhere");
    ASSERT_EQ(mkdir(start.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
    dos_init();
    ASSERT_EQ(dos_change_directory(start), DosError::ok);
    std::string directory;
    ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
    start_state.settings_path = "velk6.dat";
    anchor_settings_path(dos_current_drive(), "\\" + directory);
    EXPECT_TRUE(start_state.settings_path_anchored);
    ASSERT_EQ(dos_change_directory(elsewhere), DosError::ok);
    EXPECT_TRUE(save_settings());
    EXPECT_EQ(access((start + "/velk6.dat").c_str(), F_OK), 0);
    EXPECT_NE(access((elsewhere + "/velk6.dat").c_str(), F_OK), 0);

    ASSERT_EQ(unlink((start + "/velk6.dat").c_str()), 0);
    ASSERT_EQ(rmdir(start.c_str()), 0);
    EXPECT_FALSE(save_settings());
    EXPECT_EQ(start_state.settings_save_result, ReplaceResult::no_directory);
    EXPECT_NE(access((elsewhere + "/velk6.dat").c_str(), F_OK), 0);
    EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
    start_state.settings_path_anchored = false;
}

TEST(SettingsPath, TheUsersSettingsDirectory) {
    struct Case {
        const char* xdg_config_home;
        const char* home;
        const char* directory;
    } const cases[] = {
        {"", "/home/ann", "/home/ann/.config/tavrel"},
        {"/home/ann/conf", "/home/ann", "/home/ann/conf/tavrel"},
        {"/home/ann/conf//", "/home/ann", "/home/ann/conf/tavrel"},
        {"conf", "/home/ann/", "/home/ann/.config/tavrel"}, // relative: not set
        {"", "/", "/.config/tavrel"},
        {"", "", ""},
        {"", "home", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(user_settings_directory(c.xdg_config_home, c.home), c.directory)
            << c.xdg_config_home << " " << c.home;
}

namespace {

// The settings placed, loaded and saved as start-up and shutdown do.
class SettingsPlace : public ScriptedTest {
  protected:
    void SetUp() override {
        ScriptedTest::SetUp();
        dos_init();
    }
    void TearDown() override {
        EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
        start_state.settings_path_anchored = false;
        ScriptedTest::TearDown();
    }
    void start_and_quit() {
        build_settings_path();
        std::string directory;
        ASSERT_EQ(dos_get_current_directory(0, directory), DosError::ok);
        place_settings_path(dos_current_drive(), "\\" + directory);
        settings = default_settings();
        static_cast<void>(load_settings());
        settings.print_mode = uint8_t(settings.print_mode + 1);
        static_cast<void>(save_settings());
    }
};

} // namespace

// Where the settings go: without VELKDATA the user's configuration directory, made when
// first saved, unless the start directory holds a settings file already (of either
// display), which is then read and saved there; a VELKDATA directory that is missing is
// made.
TEST_F(SettingsPlace, WhereLinuxKeepsThem) {
    struct Case {
        const char* what;
        const char* velkdata; // below the temporary directory; nullptr: not set
        const char* xdg_config_home;
        const char* in_start; // a settings file there at start, or nullptr
        const char* saved;    // where the settings are saved, below the temporary directory
        std::vector<std::string> made; // directories made, each for the user alone
    } const cases[] = {
        {"nothing set",
         nullptr,
         nullptr,
         nullptr,
         "home/.config/tavrel/velk6.dat",
         {"home/.config", "home/.config/tavrel"}},
        {"XDG_CONFIG_HOME set",
         nullptr,
         "xdg",
         nullptr,
         "xdg/tavrel/velk6.dat",
         {"xdg", "xdg/tavrel"}},
        {"velk6.dat in the start directory", nullptr, "xdg", "velk6.dat", "start/velk6.dat", {}},
        {"velk6.mon in the start directory", nullptr, nullptr, "velk6.mon", "start/velk6.dat", {}},
        {"a missing VELKDATA directory",
         "conf/tavrel",
         "xdg",
         nullptr,
         "conf/tavrel/velk6.dat",
         {"conf", "conf/tavrel"}},
    };
    start_state.display.video_segment = colour_video_segment;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir root;
        ASSERT_EQ(mkdir(root.file("start").c_str(), 0755), 0);
        ASSERT_EQ(mkdir(root.file("home").c_str(), 0755), 0);
        ASSERT_EQ(dos_change_directory(root.file("start")), DosError::ok);
        std::string velkdata = c.velkdata ? root.file(c.velkdata) : "";
        std::string xdg = c.xdg_config_home ? root.file(c.xdg_config_home) : "";
        ScopedVariable velkdata_variable("VELKDATA", c.velkdata ? velkdata.c_str() : nullptr);
        ScopedVariable xdg_variable("XDG_CONFIG_HOME", c.xdg_config_home ? xdg.c_str() : nullptr);
        ScopedVariable home("HOME", root.file("home").c_str());
        std::string record(settings_record_size, '\0');
        record[6] = 2; // print_mode
        if (c.in_start) root.write(std::string("start/") + c.in_start, record);

        start_and_quit();
        EXPECT_FALSE(start_state.settings_save_failed);
        std::string saved = root.read(c.saved);
        ASSERT_EQ(saved.size(), settings_record_size);
        // Read from the start directory's file when it was the colour display's.
        bool read_there = c.in_start && std::string(c.in_start) == "velk6.dat";
        EXPECT_EQ(saved[6], read_there ? 3 : 1);
        for (const std::string& made : c.made) {
            struct stat st {};
            ASSERT_EQ(stat(root.file(made).c_str(), &st), 0) << made;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
        }
        bool start_holds_file = access(root.file("start/velk6.dat").c_str(), F_OK) == 0;
        EXPECT_EQ(start_holds_file, c.in_start != nullptr) << "the start directory's file";
        bool home_config_made = access(root.file("home/.config").c_str(), F_OK) == 0;
        EXPECT_EQ(home_config_made, !c.velkdata && !c.xdg_config_home && !c.in_start);
        EXPECT_EQ(dos_change_directory("\\"), DosError::ok);
    }
}

// A directory that takes no new file (the temporary file and the rename need it) with a
// writable settings file in it: the file is written over in place, and no error is kept.
TEST_F(SettingsFile, AReadOnlyDirectoryWithAWritableFileIsRewrittenInPlace) {
    // The old file is longer than the record, so rewriting it in place must also cut it to 362
    // bytes; otherwise the comparison below would find trailing letters.
    dir.write("velk6.dat", std::string(400, 'o'));
    ASSERT_TRUE(forbid_new_entries(dir.path, true));
    settings.sound_off = 1;
    // The result is kept until the directory accepts new files again, and checked after that.
    bool saved = save_settings();
    ASSERT_TRUE(forbid_new_entries(dir.path, false));
    EXPECT_TRUE(saved);
    EXPECT_FALSE(start_state.settings_save_failed);
    EXPECT_EQ(dir.read("velk6.dat"), record_bytes());
    EXPECT_EQ(tones_sounded.error, 0u);

    dir.write("velk6.dat", "old");
    // Mode bits alone do not stop a process running as root, so forbid_changes is applied as well.
    chmod(dir.file("velk6.dat").c_str(), 0444);
    ASSERT_TRUE(forbid_new_entries(dir.path, true));
    ASSERT_TRUE(forbid_changes(dir.file("velk6.dat"), true));
    EXPECT_FALSE(save_settings()) << "neither way works";
    ASSERT_TRUE(forbid_changes(dir.file("velk6.dat"), false));
    ASSERT_TRUE(forbid_new_entries(dir.path, false));
    EXPECT_TRUE(start_state.settings_save_failed);
    EXPECT_EQ(start_state.settings_save_result, ReplaceResult::access_denied);
    // A save that fails both ways must leave the old content whole, not an emptied file.
    EXPECT_EQ(dir.read("velk6.dat"), "old");
}

// Colours that hide every text are replaced by the defaults; one readable colour is enough
// to keep the user's choice, and the other fields are never touched.
TEST(SettingsColours, InvisibleColoursBecomeTheDefaults) {
    using Colours = std::array<uint8_t, 5>;
    constexpr Colours defaults{0x07, 0x31, 0x1F, 0x6E, 0x09};
    // A colour is unreadable when its two hex digits, background and foreground, are equal, as in
    // 11h or EEh. The fourth case has four such bytes, but 07h, grey on black, is enough to keep
    // all five.
    struct Case {
        Colours colours;
        bool repaired;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x00}, true},  {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, true},
        {{0x11, 0x22, 0x77, 0xEE, 0x00}, true},  {{0x00, 0x00, 0x00, 0x00, 0x07}, false},
        {{0x70, 0x31, 0x1F, 0x6E, 0x09}, false},
    };
    for (const Case& c : cases) {
        SettingsRecord r = default_settings();
        // The five colours are the first bytes of the record, so they can be copied in and
        // compared as one block.
        std::memcpy(settings_bytes(r), c.colours.data(), c.colours.size());
        r.sound_off = 1;
        EXPECT_EQ(repair_invisible_colours(r), c.repaired) << int(c.colours[0]);
        const Colours& expected = c.repaired ? defaults : c.colours;
        EXPECT_EQ(0, std::memcmp(settings_bytes(r), expected.data(), 5)) << int(c.colours[0]);
        EXPECT_EQ(r.sound_off, 1);
    }
}
