// The main screen of the browser: the file list with its markers, cursor and tags, the
// top area, the status line, paging, and the quick-reference screen.
#pragma once

#include "core/next_step.h"
#include "dosfs/dosfs.h"
#include "ui/screen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// Cell markers (the 13th character of a cell).
constexpr uint8_t marker_file = 0xB3;
constexpr uint8_t marker_directory = 0xB4;
constexpr uint8_t marker_today = 0xFD;
constexpr uint8_t marker_tagged = 0x11;
constexpr uint8_t marker_tagged_today = 0x1B;
constexpr uint8_t marker_deleted = 0xB1;
constexpr uint8_t deleted_entry_attr = 0x4E;

constexpr int list_first_row = 5;
constexpr int list_last_row = 23;
constexpr int list_columns = 6;
constexpr int list_cells = 114;
constexpr std::array<uint8_t, list_columns> list_cell_columns = {1, 14, 27, 40, 53, 66};
constexpr int list_rows = list_last_row - list_first_row + 1;

// One cell of the page shown: the table entry it stands for and its marks. Commands take
// names and marks from here, never from the screen.
struct ListCell {
    std::size_t entry = 0; // position in file_table.entries
    bool directory = false;
    bool today = false;
    bool tagged = false;
    bool deleted = false;
};

// The page of the file list the screen shows, its cells in list order: down each
// column, then the next column.
struct FileListPage {
    std::array<ListCell, list_cells> cells{};
    std::size_t count = 0;
};

extern FileListPage list_page;

uint8_t cell_marker_of(const ListCell& cell);
// The cell at a list position; null where the page has none.
ListCell* list_cell_at(TextCursor position);
// The path the file services are given for current_name: the exact real name when it
// came from the list, else the name as typed.
std::string current_path();

struct FileListState {
    std::size_t next_entry = 0;        // table position of the next entry to draw
    std::size_t next_entry_number = 1; // its 1-based number
    TextCursor last_drawn_cell{list_first_row, 1};
    bool page_full = false;
    bool first_page_shown = true;
    bool list_not_empty = false;
    bool cursor_on_tagged = false;
    bool end_reached = false;
    bool tagged_search_found_none = false; // next_tagged_cell ran out
    bool untagged_passed = false;
};

extern FileListState file_list;
extern std::array<uint8_t, list_cells> copies_table;

// The list cursor is the text cursor while the main screen waits for a command.
void draw_page();
void continue_page();
// The entry at file_list.next_entry in the cell at the cursor; its date is read in `dates`,
// the current directory.
void draw_entry(const DosDirectoryDates& dates);
// The next cell down the column, then the top of the next column; false (and the
// cursor kept) at the last cell of the page.
bool next_cell_down();
void paint_cell(uint8_t attr);
// Colour of a cell by its marker.
uint8_t marker_colour(uint8_t marker);
// The real name of the entry under the cursor ("" for an empty cell).
std::string read_cell_name();
void read_cell_name_into_current();
// The 8.3 name the cell under the cursor shows.
std::string read_cell_alias();
bool cell_is_empty();
uint8_t cell_marker();
// Writes the marker of the cursor cell, keeping the cell's colour.
void set_cell_marker(uint8_t marker);
void move_right();
void move_left();
void move_up();
void move_down();
void move_home();
void move_end();
void next_page();
bool toggle_tag();
void toggle_all_tags();
// From the cursor on, the next tagged cell; its name goes to current_name.
bool next_tagged_cell();
int cell_index();
// Repaints every list cell by its marker (after a copy or move).
void reset_list_colours();

void draw_top_area();
// The title with the frame cells beside it; the title line adds the current path.
void draw_title();
void draw_title_line();
// A path cut to `room` characters from the left, its drive prefix kept: "C:\...tail".
std::string shortened_path(const std::string& path, std::size_t room);
void draw_status_line();
void draw_margin_figures();
void show_page_down_marker();
void remove_sort_message_box();

// Back to the state at start: no page shown.
void file_list_reset_state();
