/*
 * Moves the cursor over the page grid by screen place, not by cell number. Each step works on a
 * copy of the place, changes columns and rows there, and done() turns the result back into a cell.
 * The steps call one another to wrap round edges and skip empty cells, and a step that finds
 * nowhere to go sets end_reached.
 */
#include "model/list_view.h"

namespace {

// The distance between neighbours in list_cell_columns; a different value would give columns that
// cell_at_place does not find.
constexpr int cell_width = 13;
constexpr uint8_t last_column_col = list_cell_columns[list_columns - 1];

// A cursor being moved: its place, which may for a moment lie off the page.
struct Moving {
    ListView& view;
    CellPlace at;

    bool empty() const {
        std::optional<std::size_t> cell = cell_at_place(at);
        return !cell || !view.filled(*cell);
    }
    void done() {
        if (std::optional<std::size_t> cell = cell_at_place(at)) view.cursor = *cell;
    }
};

Moving moving(ListView& view) {
    return {view, place_of_cell(view.cursor)};
}

void step_right(Moving& m);

// From the bottom row the cursor goes to the top of the next column, through step_right; in the
// last column it stays.
void step_down(Moving& m) {
    m.view.end_reached = false;
    if (m.at.row == list_last_row) {
        if (m.at.col >= 60) {
            m.view.end_reached = true;
        } else {
            m.at.row = list_first_row;
            step_right(m);
        }
        return;
    }
    CellPlace old = m.at;
    ++m.at.row;
    if (m.empty()) {
        m.at = old;
        m.view.end_reached = true;
    }
}

// Past the last column the cursor wraps to column 1 of the next row. With 25 cells filled, right
// from row 11, column 1 meets an empty cell and ends on row 12, column 1.
void step_right(Moving& m) {
    m.view.end_reached = false;
    if (m.at.col >= last_column_col) {
        m.at.col = 1;
        ++m.at.row;
    } else {
        m.at.col = uint8_t(m.at.col + cell_width);
    }
    if (m.at.row > list_last_row) {
        m.at = {list_last_row, last_column_col};
        m.view.end_reached = true;
        return;
    }
    if (m.empty()) {
        m.at.col = 1;
        step_down(m);
    }
}

// Wraps to the last column of the row above, then passes over empty cells; column 1 ends the
// search. With 25 cells filled, left from row 8, column 1 ends on row 7, column 14.
void step_left(Moving& m) {
    m.view.end_reached = false;
    do {
        if (m.at.col > 1) {
            m.at.col = uint8_t(m.at.col - cell_width);
        } else if (m.at.row > list_first_row) {
            m.at.col = last_column_col;
            --m.at.row;
        } else {
            m.view.end_reached = true;
            break;
        }
    } while (m.at.col != 1 && m.empty());
}

void step_up(Moving& m) {
    m.view.end_reached = false;
    if (m.at.row > list_first_row) {
        --m.at.row;
    } else if (m.at.col > 1) {
        m.at.row = list_last_row;
        step_left(m);
    } else {
        m.view.end_reached = true;
    }
}

template <typename Step> void move(ListView& view, Step step) {
    Moving m = moving(view);
    step(m);
    m.done();
}

} // namespace

CellPlace place_of_cell(std::size_t cell) {
    // Cell 20 gives row 5 + 1 = 6 and the second column, 14. The cell must be below list_cells, as
    // the column lookup is not checked.
    return {uint8_t(list_first_row + cell % list_rows), list_cell_columns[cell / list_rows]};
}

std::optional<std::size_t> cell_at_place(CellPlace place) {
    if (place.row < list_first_row || place.row > list_last_row) return std::nullopt;
    for (int column = 0; column < list_columns; ++column) {
        if (list_cell_columns[std::size_t(column)] == place.col)
            return std::size_t(column * list_rows + (place.row - list_first_row));
    }
    return std::nullopt;
}

void start_page(ListView& view, std::size_t start) {
    view.page_start = start;
    view.page_count = 0;
    view.cells = {};
}

void move_down(ListView& view) {
    move(view, step_down);
}
void move_right(ListView& view) {
    move(view, step_right);
}
void move_left(ListView& view) {
    move(view, step_left);
}
void move_up(ListView& view) {
    move(view, step_up);
}
void move_home(ListView& view) {
    view.cursor = 0;
}
void move_end(ListView& view) {
    view.cursor = view.list_not_empty ? view.last_drawn() : 0;
}

bool move_to(ListView& view, CellPlace place) {
    std::optional<std::size_t> cell = cell_at_place(place);
    if (!cell || !view.filled(*cell)) return false;
    view.cursor = *cell;
    return true;
}
