// Shared fixture for screen tests: scripted keys and mouse, a virtual clock, default
// settings, every subsystem's state as at start and a blank screen; helpers read rows
// and attributes back from video memory.
#pragma once

#include "core/menu_position.h"
#include "model/list_model.h"
#include "platform/keys.h"
#include "platform/video.h"
#include "scripted_input.h"
#include "virtual_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text of a row, code page 437 bytes as they are.
std::string row_text(int row, int col = 0, int length = 80);
// The same row as a UTF-8 terminal shows it: each cell's glyph or character with its
// marks, a wide character once, trailing blanks left off.
std::string row_glyphs(int row);
uint8_t attr_at(int row, int col);
uint8_t char_at(int row, int col);
// Fills every cell with a character and attribute of its own, so that a cell a window
// draws over, or fails to give back, stands out.
void fill_screen_with_pattern();
// A window framed with double lines at rows top to bottom, columns left to right, over a
// screen otherwise as `before` shows it.
void expect_framed_window_over(const VideoMemory& before, int top, int left, int bottom, int right);
// The text of `rows` rows of `width` cells from (row, col), joined.
std::string rows_text(int row, int col, int width, int rows);
// What a field of `room` cells shows of a text: the text padded with blanks, or its start
// cut with a closing 0xAF.
std::string shown_in_field(const std::string& text, std::size_t room);

// Keys: a text whose bytes are typed as a terminal sends them ("\r" is Enter).
void type(std::string_view bytes);
void press(Key key);
// Runs `check` when the program next waits for input after the steps scripted so far.
void then_check(std::function<void()> check);
// The same, already at the next pause with the screen shown (a message shown for a moment).
void then_check_at_pause(std::function<void()> check);
// A click of the left (or right) mouse button on a cell: move there, press, release.
void click(int row, int col, bool right = false);

// Puts every subsystem's state back as it is at start.
void reset_program_state();

// The file list holds one entry, `real_name`, in its top left cell, where the cursor
// goes; nothing is drawn.
void list_one_entry(ListModel& list, const std::string& real_name);
// The listing of these names, packed as a scan packs them, in this order; the entries
// numbered in `directories` (from 0) are directories.
Listing listing_of_names(const std::vector<std::string>& names,
                         const std::vector<std::size_t>& directories = {});
// The list cursor on the cell at (row, col), the text cursor parked there as the main
// screen parks it.
void cursor_at(ListModel& list, int row, int col);

class ScriptedTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

// The locale's names (and the terminal) are UTF-8, or not, for a scope.
struct NamesInUtf8 {
    bool saved;
    explicit NamesInUtf8(bool on);
    ~NamesInUtf8();
    NamesInUtf8(const NamesInUtf8&) = delete;
    NamesInUtf8& operator=(const NamesInUtf8&) = delete;
};

// A fresh temporary directory, removed with everything in it when the object goes.
struct TempDir {
    std::string path;
    TempDir();
    ~TempDir();
    std::string file(std::string_view name) const { return path + "/" + std::string(name); }
    void write(std::string_view name, std::string_view content) const;
    std::string read(std::string_view name) const;
};

// A directory that takes no new entries and a file that takes no writes, even for root
// (the immutable flag as root, the permission bits otherwise); false when not possible.
bool forbid_new_entries(const std::string& directory, bool on);
bool forbid_changes(const std::string& file, bool on);

// Where a menu's answer leads: the neighbour it was left for, or the menu itself.
inline MenuPosition menu_answer(const MenuResult& result, MenuPosition own) {
    return result.neighbour == MenuPosition::none ? own : result.neighbour;
}
