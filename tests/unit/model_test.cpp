// The list model on its own: the page view's cursor moves, the selection's tags and
// copy counts, and what commands take from the model (the file under the cursor, the
// tagged files in list order). No screen is drawn.
#include "dosfs/dosfs.h"
#include "dosfs/dosfs_listing.h"
#include "model/list_model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A listing of F1.TXT, F2.TXT, ... and a page that shows `shown` of them from `start`.
ListModel model_of(std::size_t count, std::size_t start = 0, std::size_t shown = SIZE_MAX) {
    // The names count from 1 while directory indexes and list entries count from 0, so entry i is
    // the file F(i+1).TXT: entry 3 is F4.TXT.
    std::vector<std::string> names;
    for (std::size_t i = 1; i <= count; ++i) names.push_back("F" + std::to_string(i) + ".TXT");
    std::vector<EntryKind> kinds(names.size(), EntryKind::file);
    ListModel list;
    list.listing.dir = make_listing(names, kinds);
    // Each list entry holds an index into the directory listing. Here the two orders are the same,
    // so an entry's number also tells its name.
    for (uint32_t i = 0; i < count; ++i) list.listing.entries.push_back({i});
    list.listing.total_count = count;
    // Tags and copy counts are kept by entry of the whole listing, not by cell, so the selection
    // is sized with count even when the page shows fewer.
    list.selection.reset(count);
    start_page(list.view, start);
    // start must not exceed count, as the unsigned subtraction would wrap. For 150 files from 114
    // the page holds 150 - 114 = 36 cells.
    list.view.page_count = std::min<std::size_t>({shown, count - start, list_cells});
    list.view.list_not_empty = count > 0;
    return list;
}

std::size_t cell_of(int row, int col) {
    // The result is dereferenced unchecked, so row and col must name the first character of a
    // cell: rows 5 to 23, columns 1, 14, 27, 40, 53 or 66.
    return *cell_at_place({uint8_t(row), uint8_t(col)});
}

} // namespace

// Columns hold 19 cells and start 13 characters apart, so a cell is (col - 1) / 13 * 19 + row - 5.
// For row 23, column 66 that is 5 * 19 + 18 = 113, and cell 20 is 19 + 1, the second row of the
// second column.
TEST(ListViewModel, CellsAreNumberedDownEachColumn) {
    EXPECT_EQ(cell_of(5, 1), 0u);
    EXPECT_EQ(cell_of(23, 1), 18u);
    EXPECT_EQ(cell_of(5, 14), 19u);
    EXPECT_EQ(cell_of(23, 66), 113u);
    EXPECT_EQ(place_of_cell(20), (CellPlace{6, 14}));
    EXPECT_FALSE(cell_at_place({4, 1})) << "above the list";
    EXPECT_FALSE(cell_at_place({5, 2})) << "inside a cell, not at its start";
}

TEST(ListViewModel, MovesOnAFullPageStopAtItsEdges) {
    struct Case {
        CellPlace from;
        void (*move)(ListView&);
        CellPlace to;
        bool end;
    } cases[] = {
        {{23, 66}, move_right, {23, 66}, true}, // past the last cell
        {{23, 66}, move_down, {23, 66}, true},  {{23, 53}, move_down, {5, 66}, false},
        {{5, 66}, move_right, {6, 1}, false},   {{6, 1}, move_left, {5, 66}, false},
        {{5, 1}, move_up, {5, 1}, true},        {{5, 27}, move_up, {23, 14}, false},
    };
    // One view serves all cases, so end_reached carries over from case to case: a move that
    // succeeds after one stopped at the edge has to clear it again.
    ListModel list = model_of(200);
    for (const Case& c : cases) {
        list.view.cursor = cell_of(c.from.row, c.from.col);
        c.move(list.view);
        EXPECT_EQ(place_of_cell(list.view.cursor), c.to)
            << int(c.from.row) << "," << int(c.from.col);
        EXPECT_EQ(list.view.end_reached, c.end) << int(c.from.row) << "," << int(c.from.col);
    }
}

TEST(ListViewModel, HomeEndAndClicks) {
    ListModel list = model_of(7);
    move_end(list.view);
    // Seven files fill cells 0 to 6 of the first column, so the last is on row 5 + 6 = 11 and row
    // 12 is already empty.
    EXPECT_EQ(place_of_cell(list.view.cursor), (CellPlace{11, 1}));
    EXPECT_FALSE(move_to(list.view, {12, 1})) << "an empty cell";
    EXPECT_EQ(list.view.cursor, 6u) << "the cursor stays";
    EXPECT_TRUE(move_to(list.view, {7, 1}));
    EXPECT_EQ(list.view.cursor, 2u);
    move_home(list.view);
    EXPECT_EQ(list.view.cursor, 0u);

    ListModel empty = model_of(0);
    // With page_count 0 there is no last cell, and page_count - 1 would wrap in unsigned
    // arithmetic.
    move_end(empty.view);
    EXPECT_EQ(empty.view.cursor, 0u) << "nothing drawn: the first cell";
}

TEST(SelectionModel, ATagChangeGivesOneCopyAndClearingKeepsCounts) {
    Selection s;
    s.reset(3);
    EXPECT_FALSE(s.tagged(1));
    EXPECT_EQ(s.copies(1), 1);
    // toggle returns the new state of the tag: true once tagged, false once untagged.
    EXPECT_TRUE(s.toggle(1));
    s.set_copies(1, 5);
    EXPECT_EQ(s.copies(1), 5);
    EXPECT_TRUE(s.toggle(2));
    s.set_copies(2, 7);
    EXPECT_FALSE(s.toggle(1)) << "untagged";
    EXPECT_EQ(s.copies(1), 1) << "the count went back to one";
    // Entry 2 is still tagged with 7 copies here. Clearing takes the tag but leaves the count,
    // unlike a toggle, which puts it back to one.
    s.clear_tags();
    EXPECT_FALSE(s.tagged(2));
    EXPECT_EQ(s.copies(2), 7);
    EXPECT_FALSE(s.tagged(99)) << "past the listing nothing is tagged";
    EXPECT_EQ(s.copies(99), 1);
    s.reset(3);
    EXPECT_EQ(s.copies(2), 1);
}

TEST(ListModelFiles, TaggedFilesOfThePageInListOrderWithTheirCounts) {
    ListModel list = model_of(150, 114); // the second page: F115.TXT to F150.TXT
    // Tagged out of list order on purpose: cells 23, 0 and 2 are entries 137, 114 and 116, that is
    // F138, F115 and F117. The result must come back sorted by list position.
    for (std::size_t cell : {cell_of(9, 14), cell_of(5, 1), cell_of(7, 1)})
        list.selection.toggle(list.view.entry_of(cell));
    list.selection.set_copies(list.view.entry_of(cell_of(7, 1)), 3);
    list.selection.toggle(3); // F4.TXT, on the first page: not shown
    std::vector<std::string> names;
    std::vector<int> copies;
    for (const SelectedFile& f : selected_files(list)) {
        names.push_back(f.file.name);
        copies.push_back(f.copies);
        EXPECT_EQ(f.entry, list.view.entry_of(f.cell));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"F115.TXT", "F117.TXT", "F138.TXT"}));
    EXPECT_EQ(copies, (std::vector<int>{1, 3, 1}));
}

TEST(ListModelFiles, TheFileUnderTheCursorIsTakenExactly) {
    ListModel list;
    std::vector<std::string> names = {"a rather long name.txt", "sub"};
    std::vector<EntryKind> kinds = {EntryKind::file, EntryKind::directory};
    list.listing.dir = make_listing(names, kinds);
    // The list order differs from the directory's, so a cell number mistaken for a directory index
    // would show: cell 2 holds directory index 0, the long name, and cell 1 holds index 1, the
    // subdirectory.
    list.listing.entries = {{dot_dot_entry}, {1}, {0}};
    list.view.page_count = 3;

    list.view.cursor = 2;
    FileRef file = cursor_file(list);
    EXPECT_EQ(file.name, "a rather long name.txt");
    // The short alias drops the blanks, keeps six letters in upper case and adds ~1; the path
    // checked next is built from the long name instead.
    EXPECT_EQ(file.alias, "ARATHE~1.TXT");
    EXPECT_EQ(file.path, dos_exact_path("", "a rather long name.txt"));
    EXPECT_EQ(list.listing.attributes(list.listing.entries[1]), dos_attr_directory);
    // The parent entry has no index in the directory listing, yet it must still yield a name and
    // the directory attribute.
    list.view.cursor = 0;
    EXPECT_EQ(cursor_file(list).name, "..");
    EXPECT_EQ(list.listing.attributes(list.listing.entries[0]), dos_attr_directory);
    list.view.cursor = 3;
    EXPECT_TRUE(cursor_file(list).empty()) << "an empty cell names no file";
    EXPECT_FALSE(cursor_on_tagged(list));

    FileRef typed = typed_file("notes.txt");
    EXPECT_EQ(typed.path, "notes.txt") << "a typed name goes to the file services as typed";
    EXPECT_EQ(typed.alias, "");
}
