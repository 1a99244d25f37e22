// The page of the file list: which entries it shows, what it shows of them, and the
// cursor. The page has 114 cells, 6 columns of 19 rows, filled down each column and then
// the next one; cells are numbered in that order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

constexpr int list_first_row = 5;
constexpr int list_last_row = 23;
constexpr int list_columns = 6;
constexpr int list_cells = 114;
constexpr std::array<uint8_t, list_columns> list_cell_columns = {1, 14, 27, 40, 53, 66};
constexpr int list_rows = list_last_row - list_first_row + 1;

// Where a cell stands on the screen: its row and the column it starts at.
struct CellPlace {
    uint8_t row = list_first_row;
    uint8_t col = 1;
    bool operator==(const CellPlace&) const = default;
};

CellPlace place_of_cell(std::size_t cell);
// The cell at a place; none off the list's rows or between the cell columns.
std::optional<std::size_t> cell_at_place(CellPlace place);

// What a cell shows of its entry besides the name and the tag.
struct PageCell {
    bool directory = false;
    bool today = false;
    bool deleted = false;
};

struct ListView {
    std::size_t page_start = 0; // entry in the first cell
    std::size_t page_count = 0; // cells filled, from the first on
    std::array<PageCell, list_cells> cells{};
    std::size_t cursor = 0; // the cell under the cursor
    bool page_full = false;
    bool first_page_shown = true;
    bool list_not_empty = false; // an entry was found or drawn
    bool end_reached = false;    // the last move could not go further
    bool info_line = true;       // the information line follows the cursor (Alt-I)

    // The entry the next cell drawn shows.
    std::size_t next_entry() const { return page_start + page_count; }
    bool filled(std::size_t cell) const { return cell < page_count; }
    std::size_t last_drawn() const { return page_count ? page_count - 1 : 0; }
    std::size_t entry_of(std::size_t cell) const { return page_start + cell; }
};

// A new page from entry `start`: nothing drawn yet, the marks of the old page gone.
void start_page(ListView& view, std::size_t start);
// The cursor moves. Each stops where it cannot go further and says so in end_reached.
void move_down(ListView& view);
void move_right(ListView& view);
void move_left(ListView& view);
void move_up(ListView& view);
void move_home(ListView& view);
void move_end(ListView& view);
// The cursor onto the cell at a place; false (and the cursor kept) for an empty cell.
bool move_to(ListView& view, CellPlace place);
