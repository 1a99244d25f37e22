/*
 * Lets tests drive the program without a terminal and read back what it drew. Input helpers such
 * as type, press, click and then_check only queue steps in a script; the steps run later, when the
 * code under test asks for input. ScriptedTest resets all modules before each test, switches input
 * to that script, and fails the test afterwards if the script was not used up. The screen helpers
 * read the shared video memory, and the rest prepare files, directories and listings.
 */
#include "test_support.h"

#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/printer_choices.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "core/utf8.h"
#include "dosfs/dosfs.h"
#include "dosfs/dosfs_listing.h"
#include "pdf/pdf_surface.h"
#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/input.h"
#include "platform/key_decoder.h"
#include "platform/mouse_driver.h"
#include "platform/print_queue.h"
#include "platform/signal_cleanup.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "print/output.h"
#include "setup/colours.h"
#include "setup/defaults.h"
#include "ui/input.h"
#include "ui/line_editor.h"
#include "ui/menu.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

// The text stops at the right edge: five cells asked for from two columns before the edge give two
// bytes.
std::string row_text(int row, int col, int length) {
    std::string s;
    for (int c = col; c < col + length && c < screen_cols; ++c) s += char(video_cell(row, c).ch);
    return s;
}

void fill_screen_with_pattern() {
    // The letter moves on by one with each column and the attribute with each row: row 2, column
    // 25 gets B (27 % 26 = 1) with attribute 0x12.
    for (int row = 0; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col)
            video_cell(row, col) = Cell{uint8_t('A' + (row + col) % 26), uint8_t(0x10 + row)};
}

// All four edges belong to the window, and `right` must be greater than `left`, since the width
// less two corners becomes an unsigned count. Cells inside the frame are not looked at, so the
// caller checks the text itself.
void expect_framed_window_over(const VideoMemory& before, int top, int left, int bottom,
                               int right) {
    // Collecting the places, rather than expecting cell by cell, gives one failure that lists
    // every changed cell as "row,col".
    std::vector<std::string> changed;
    for (int row = 0; row < screen_rows; ++row) {
        for (int col = 0; col < screen_cols; ++col) {
            bool inside = row >= top && row <= bottom && col >= left && col <= right;
            if (!inside && !(video_cell(row, col) == before[std::size_t(row * screen_cols + col)]))
                changed.push_back(std::to_string(row) + "," + std::to_string(col));
        }
    }
    EXPECT_EQ(changed, std::vector<std::string>{}) << "cells outside the window";
    int width = right - left + 1;
    EXPECT_EQ(row_text(top, left, width),
              "\xC9" + std::string(std::size_t(width - 2), '\xCD') + "\xBB");
    EXPECT_EQ(row_text(bottom, left, width),
              "\xC8" + std::string(std::size_t(width - 2), '\xCD') + "\xBC");
    for (int row = top + 1; row < bottom; ++row) {
        EXPECT_EQ(char_at(row, left), 0xBA) << row;
        EXPECT_EQ(char_at(row, right), 0xBA) << row;
    }
}

std::string rows_text(int row, int col, int width, int rows) {
    std::string text;
    for (int r = row; r < row + rows; ++r) text += row_text(r, col, width);
    return text;
}

// A text of exactly `room` bytes is shown whole. With a room of 192, one of 193 bytes becomes its
// first 191 and the 0xAF. A room of 0 works only for an empty text.
std::string shown_in_field(const std::string& text, std::size_t room) {
    if (text.size() <= room) return text + std::string(room - text.size(), ' ');
    return text.substr(0, room - 1) + "\xAF";
}

std::string row_glyphs(int row) {
    std::string s;
    for (int c = 0; c < screen_cols; ++c) {
        const Cell& cell = video_cell(row, c);
        // The left half has already given the whole character, so the right half would show it
        // twice.
        if (cell.part == CellPart::wide_right) continue;
        // A code point of 0 means that the cell holds just its code page 437 byte, which the table
        // translates.
        append_utf8(s, cell.code_point ? cell.code_point : cp437_to_unicode[cell.ch]);
        for (char32_t mark : cell.marks)
            if (mark) append_utf8(s, mark);
    }
    // In a blank row find_last_not_of returns npos, and adding 1 wraps it to 0, which gives an
    // empty string.
    return s.substr(0, s.find_last_not_of(' ') + 1);
}

uint8_t attr_at(int row, int col) { return video_cell(row, col).attr; }
uint8_t char_at(int row, int col) { return video_cell(row, col).ch; }

void type(std::string_view bytes) { input_script_bytes(bytes); }
void press(Key key) { input_script_key(key); }

void then_check(std::function<void()> check) { input_script_call(std::move(check)); }
void then_check_at_pause(std::function<void()> check) { input_script_call(std::move(check), true); }

void click(int row, int col, bool right) {
    // The mouse moves there first, as a hand does; a dialog's wait for released buttons
    // takes that move, and the press comes after.
    input_script_mouse(col, row, 0);
    // The script takes the column before the row, the other way round from the helpers here.
    input_script_mouse(col, row, right ? mouse_bit_right : mouse_bit_left);
    input_script_mouse(col, row, 0);
}

namespace {

// The reset of every module that keeps state, lowest layer first: a module that keeps state
// adds its reset here, so that every test starts as the program does.
constexpr void (*module_resets[])() = {
    // platform
    video_reset_state,
    mouse_driver_reset_state,
    clock_reset_state,
    input_source_reset_state,
    terminal_reset_state,
    signal_cleanup_reset_state,
    print_queue_reset_state,
    // dosfs, pdf
    dos_reset_state,
    pdf_reset_state,
    // core
    settings_reset_state,
    start_state_reset_state,
    number_format_reset_state,
    printer_choices_reset_state,
    // ui
    screen_reset_state,
    input_reset_state,
    tone_reset_state,
    line_editor_reset_state,
    menu_reset_state,
    // browser
    file_table_reset_state,
    // setup
    colours_reset_state,
    defaults_reset_state,
};

} // namespace

void reset_program_state() {
    for (auto reset : module_resets) reset();
}

// The reset comes first because it also covers the input source, the mouse driver and the
// settings, which the lines after it set up or read. A fixture with its own SetUp calls this one
// before its own work.
void ScriptedTest::SetUp() {
    reset_program_state();
    input_use_script();
    menu_colour = settings.color_mark;
    mouse_reset();
    mouse_show();
    mouse_main_area();
}

// This is also the verdict for tests without any EXPECT of their own: a wait that ended too early
// leaves steps in the script. A fixture that overrides TearDown has to call this one to keep the
// check.
void ScriptedTest::TearDown() { EXPECT_TRUE(input_script_done()) << "keys or clicks were left unread"; }

// The old state is read before the body changes it, so nested scopes unwind in the right order.
NamesInUtf8::NamesInUtf8(bool on) : saved(terminal_info().utf8) {
    terminal_assume_utf8(on);
}
NamesInUtf8::~NamesInUtf8() {
    terminal_assume_utf8(saved);
}

// Under /tmp whatever TMPDIR is: tests type these paths into fields of 40 and 65
// characters.
TempDir::TempDir() {
    std::string pattern = "/tmp/tavrel-test-XXXXXX";
    // mkdtemp writes the name over the X's, so the pattern must be a writable string. It returns
    // null on failure, and the path then stays empty.
    char* made = mkdtemp(pattern.data());
    path = made ? made : "";
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    if (!path.empty()) std::filesystem::remove_all(path, ec);
}

void TempDir::write(std::string_view name, std::string_view content) const {
    std::ofstream out(file(name), std::ios::binary);
    out << content;
}

// A file that does not exist reads as an empty string, the same as an empty file.
std::string TempDir::read(std::string_view name) const {
    std::ifstream in(file(name), std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

namespace {

// Changes the one flag and keeps the others, which is why the flags are read first and nothing is
// set when that reading fails. File systems without such flags give false.
bool set_immutable(const std::string& path, bool on) {
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    ok = ok && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    close(fd);
    return ok;
}

} // namespace

bool forbid_new_entries(const std::string& directory, bool on) {
    // Permission bits do not stop root, hence the flag. Turning the ban off as another user sets
    // the mode to 0755, whatever it was before. Lift the ban before the TempDir goes, or its
    // contents cannot be removed.
    if (geteuid() == 0) return set_immutable(directory, on);
    return chmod(directory.c_str(), on ? 0555 : 0755) == 0;
}

bool forbid_changes(const std::string& file, bool on) {
    if (geteuid() == 0) return set_immutable(file, on);
    return chmod(file.c_str(), on ? 0444 : 0644) == 0;
}

// The dot entries get their fixed markers and take no place among the packed names, while
// `directories` counts positions in `names`, dots included. For {".", "A", "B"} with directories
// {2}, the entries are dot_entry, 0 and 1, B is the directory, and both counts are 3.
Listing listing_of_names(const std::vector<std::string>& names,
                         const std::vector<std::size_t>& directories) {
    Listing listing;
    std::vector<std::string> listed;
    std::vector<EntryKind> kinds;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == "." || names[i] == "..") {
            listing.entries.push_back({names[i] == "." ? dot_entry : dot_dot_entry});
            continue;
        }
        bool directory = std::find(directories.begin(), directories.end(), i) != directories.end();
        listing.entries.push_back({uint32_t(listed.size())});
        listed.push_back(names[i]);
        kinds.push_back(directory ? EntryKind::directory : EntryKind::file);
    }
    listing.dir = make_listing(listed, kinds);
    listing.total_count = listing.group_count = listing.entries.size();
    return listing;
}

void list_one_entry(ListModel& list, const std::string& real_name) {
    list = ListModel{};
    list.listing = listing_of_names({real_name});
    list.view.page_count = 1;
    cursor_at(list, list_first_row, 1);
}

// The place must lie on a cell of the list, because the result of cell_at_place is used without a
// test.
void cursor_at(ListModel& list, int row, int col) {
    list.view.cursor = *cell_at_place({uint8_t(row), uint8_t(col)});
    set_cursor(uint8_t(row), uint8_t(col));
}
