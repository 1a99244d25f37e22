/*
 * Drives the file list through its public calls and checks what reaches the text screen, the
 * cursor and the shared tables. A test fills the file table with invented names, draws one page,
 * places the cursor on a cell and then moves, pages or tags; the outcome is read back from screen
 * cells. The list, cursor, settings and screen are globals, so the drawing step has to come before
 * any cursor or tag call. A page is a grid of six columns, 13 positions apart, over rows 5 to 23,
 * which gives 6 * 19 = 114 entries.
 */
#include "browser/file_list.h"
#include "browser/file_table.h"
#include "browser/sort.h"
#include "core/settings.h"
#include "platform/video.h"
#include "test_support.h"
#include "ui/screen.h"

#include <algorithm>

namespace {

// A list of `count` files named F1.TXT, F2.TXT, ... that exist nowhere, so every entry
// is drawn as an ordinary file.
class FileList : public ScriptedTest {
  protected:
    // Entries numbered in `directories` (from 1) are directories.
    void show(std::size_t count, std::initializer_list<std::size_t> directories = {}) {
        std::vector<std::string> names;
        std::vector<std::size_t> directory_entries;
        for (std::size_t i = 1; i <= count; ++i) {
            names.push_back("F" + std::to_string(i) + ".TXT");
            // Callers count from 1 while the table counts from 0, so {5} marks index 4, the entry
            // named F5.TXT.
            if (std::find(directories.begin(), directories.end(), i) != directories.end())
                directory_entries.push_back(i - 1);
        }
        // The table and its counts must be in place before draw_page, which draws from them. The
        // list state is reset as well, so that a second call within one test, as in the paging
        // loops, starts again on the first page.
        table_of_names(names, directory_entries);
        file_table.total_count = count;
        file_table.group_count = count;
        file_list = FileListState{};
        copies_table.fill(1);
        draw_page();
        set_cursor(5, 1);
    }
    // Reading a name moves the real cursor and leaves it on that cell. A test that still needs its
    // old position must set it again.
    std::string name_at(int row, int col) {
        set_cursor(uint8_t(row), uint8_t(col));
        return read_cell_name();
    }
    std::pair<int, int> cursor() const { return {text_cursor.row, text_cursor.col}; }
};

using Pos = std::pair<int, int>;

} // namespace

TEST_F(FileList, EntriesGoDownTheColumnsWithTheirMarkers) {
    // Column 1 takes 19 entries, so F20 opens the column at 14 and the remaining six end at row
    // 10. A cell's marker sits 12 positions after its first character: 13 for the column at 1.
    show(25);
    EXPECT_EQ(name_at(5, 1), "F1.TXT");
    EXPECT_EQ(name_at(23, 1), "F19.TXT");
    EXPECT_EQ(name_at(5, 14), "F20.TXT");
    EXPECT_EQ(char_at(5, 13), marker_file);
    EXPECT_EQ(char_at(5, 7), 0) << "the rest of a short name reads back as NUL";
    EXPECT_EQ(attr_at(5, 1), settings.color_normal);
    EXPECT_EQ(file_list.last_drawn_cell.row, 10);
    EXPECT_EQ(file_list.last_drawn_cell.col, 14);
}

TEST_F(FileList, MovementRules) {
    show(25); // column 1 full (rows 5-23), column 14 rows 5-10
    struct Case {
        Pos from;
        void (*move)();
        Pos to;
        bool end;
    } cases[] = {
        {{5, 1}, move_down, {6, 1}, false},
        {{10, 14}, move_down, {10, 14}, true},   // nothing below the last entry
        {{23, 1}, move_down, {5, 14}, false},    // on to the next column
        {{5, 1}, move_right, {5, 14}, false},
        {{5, 14}, move_right, {6, 1}, false},    // right neighbour empty: next row's first cell
        {{12, 1}, move_right, {13, 1}, false},
        {{5, 1}, move_left, {5, 1}, true},
        {{6, 1}, move_left, {5, 14}, false},     // previous row's last filled cell
        {{5, 14}, move_left, {5, 1}, false},
        {{5, 1}, move_up, {5, 1}, true},
        {{5, 14}, move_up, {23, 1}, false},      // bottom of the previous column
        {{9, 1}, move_up, {8, 1}, false},
    };
    // The page is drawn once for all cases, so each one sets its own start. A refused move leaves
    // the cursor in place and sets end_reached; a successful one must leave it false, even right
    // after a refused move.
    for (const Case& c : cases) {
        set_cursor(uint8_t(c.from.first), uint8_t(c.from.second));
        c.move();
        EXPECT_EQ(cursor(), c.to) << c.from.first << "," << c.from.second;
        EXPECT_EQ(file_list.end_reached, c.end) << c.from.first << "," << c.from.second;
        EXPECT_EQ(attr_at(c.to.first, c.to.second), settings.color_cursor);
    }
}

TEST_F(FileList, HomeAndEnd) {
    // Seven entries fill rows 5 to 11 of the first column, so the last one is at row 11.
    show(7);
    move_end();
    EXPECT_EQ(cursor(), (Pos{11, 1}));
    move_home();
    EXPECT_EQ(cursor(), (Pos{5, 1}));
    EXPECT_EQ(attr_at(11, 1), settings.color_normal) << "the old cell is repainted by its marker";
}

TEST_F(FileList, PagingByEntryCount) {
    struct Case {
        std::size_t count;
        bool pages;              // Page Down redraws the list
        std::string first_after; // first name after Page Down
    } cases[] = {
        {7, false, "F1.TXT"},  {111, false, "F1.TXT"}, {112, true, "F1.TXT"},
        {113, true, "F1.TXT"}, {114, true, "F1.TXT"},  {200, true, "F115.TXT"},
    };
    // Page Down does nothing up to 111 entries. From 112 to 114 it redraws but stays on the first
    // page, and with 200 it moves on by a full page of 114, to F115.
    for (const Case& c : cases) {
        show(c.count);
        video_cell(1, 10).ch = '!'; // a redraw clears it
        next_page();
        EXPECT_EQ(char_at(1, 10) != '!', c.pages) << c.count;
        EXPECT_EQ(name_at(5, 1), c.first_after) << c.count;
    }
}

TEST_F(FileList, SecondPageDownOf200ReturnsToTheFirst) {
    show(200);
    next_page();
    EXPECT_EQ(name_at(5, 1), "F115.TXT");
    EXPECT_FALSE(file_list.first_page_shown);
    next_page();
    EXPECT_EQ(name_at(5, 1), "F1.TXT");
    EXPECT_TRUE(file_list.first_page_shown);
}

TEST_F(FileList, PageDownMarkerFrom113Entries) {
    // The marker starts one entry later than the redraw on Page Down: 112 entries redraw without
    // showing it. The screen is blanked first so that row 4 holds only what this round drew.
    for (std::size_t count : {112u, 113u}) {
        video.cells.fill(Cell{});
        show(count);
        draw_top_area();
        EXPECT_EQ(row_text(4, 1, 11) == "[~Page Dn~]", count == 113) << count;
    }
}

TEST_F(FileList, PageOf114FillsExactly) {
    show(114);
    EXPECT_TRUE(file_list.page_full);
    // Row 23 of the sixth column, at 1 + 5 * 13 = 66, is the last cell of the grid.
    EXPECT_EQ(name_at(23, 66), "F114.TXT");
}

TEST_F(FileList, TagTogglesAndMarkers) {
    show(3, {1});
    set_cursor(6, 1);
    // The result is the new state: true when the file is now tagged, false when it was untagged or
    // cannot be tagged.
    EXPECT_TRUE(toggle_tag());
    EXPECT_EQ(char_at(6, 13), marker_tagged);
    EXPECT_FALSE(toggle_tag());
    EXPECT_EQ(char_at(6, 13), marker_file);
    // The page's cells are stored column by column, unlike the row-by-row count of cell_index,
    // which would give 12 for this position. The flag is set after drawing, so the marker reflects
    // it only once toggle_tag repaints it.
    list_page.cells[2].today = true; // (7, 1): the third cell down the first column
    set_cursor(7, 1);
    EXPECT_TRUE(toggle_tag());
    EXPECT_EQ(char_at(7, 13), marker_tagged_today);
    EXPECT_FALSE(toggle_tag());
    EXPECT_EQ(char_at(7, 13), marker_today);
    set_cursor(5, 1);
    EXPECT_FALSE(toggle_tag());
    EXPECT_EQ(char_at(5, 13), marker_directory) << "directories are never tagged";
    set_cursor(8, 1);
    EXPECT_FALSE(toggle_tag()) << "an empty cell has nothing to tag";
}

TEST_F(FileList, TabTogglesEveryFileOfThePage) {
    show(7, {5});
    set_cursor(6, 1);
    // F2 is tagged beforehand to show that the tab action inverts each file: F2 ends untagged, the
    // other files end tagged, and the directory F5 keeps its marker.
    toggle_tag();
    set_cursor(8, 1);
    toggle_all_tags();
    std::string markers;
    for (int row = 5; row <= 11; ++row) markers += char(char_at(row, 13));
    const std::string expected = {char(marker_tagged), char(marker_file),      char(marker_tagged),
                                  char(marker_tagged), char(marker_directory), char(marker_tagged),
                                  char(marker_tagged)};
    EXPECT_EQ(markers, expected);
    EXPECT_EQ(cursor(), (Pos{8, 1})) << "the cursor goes back where it was";
}

TEST_F(FileList, TaggedCellsWalkInListOrder) {
    show(25);
    // These are F3, F20 (19 + 1) and F24 (19 + 5), listed down the columns.
    for (Pos p : {Pos{7, 1}, Pos{5, 14}, Pos{9, 14}}) {
        set_cursor(uint8_t(p.first), uint8_t(p.second));
        toggle_tag();
    }
    set_cursor(5, 1);
    std::vector<std::string> found;
    while (next_tagged_cell()) {
        found.push_back(current_name);
        // Each hit is untagged before the cursor steps on, so no tag is left behind the walk.
        toggle_tag();
        next_cell_down();
    }
    EXPECT_EQ(found, (std::vector<std::string>{"F3.TXT", "F20.TXT", "F24.TXT"}));
}

TEST_F(FileList, CellIndexCountsRowByRow) {
    struct Case {
        Pos cell;
        int index;
    } cases[] = {{{5, 1}, 0}, {{5, 14}, 1}, {{5, 66}, 5}, {{6, 1}, 6}, {{23, 66}, 113}};
    for (const Case& c : cases) {
        set_cursor(uint8_t(c.cell.first), uint8_t(c.cell.second));
        EXPECT_EQ(cell_index(), c.index);
    }
}

TEST_F(FileList, CopiesResetWhenATagChanges) {
    show(3);
    set_cursor(5, 14 - 13);
    // Slot 0 belongs to the first entry. show() set it to 1, so another value is needed to make
    // the reset visible.
    copies_table[0] = 5;
    toggle_tag();
    EXPECT_EQ(copies_table[0], 1);
}

TEST_F(FileList, StatusLineShowsTheSettings) {
    settings.print_mode = 2;
    // This setting is inverted: 0 means headers are printed, hence "ON" in the expected row.
    settings.header_off = 0;
    settings.line_numbers = 1;
    draw_status_line();
    EXPECT_EQ(row_text(24, 0, 42), "INS\xBA Pmode: 2\xBA Header: ON  \xBA All Tag Tog \xBA");
    EXPECT_EQ(char_at(24, 76), '#');
    EXPECT_EQ(attr_at(24, 76), settings.color_cursor) << "an indicator that is on";
    EXPECT_EQ(attr_at(24, 78), settings.color_highlight) << "and one that is off";
    EXPECT_EQ(attr_at(24, 72), settings.color_cursor) << "sound is on";
}

TEST_F(FileList, TopAreaRows) {
    show(3);
    settings.left_margin = 5;
    settings.right_margin = 75;
    draw_top_area();
    // A hex escape swallows every hex digit after it, so a letter from A to F must not directly
    // follow \xBA in these strings; the L here is not a hex digit. The numbers 5 and 75 come from
    // the two margins set above.
    EXPECT_EQ(row_text(3, 0, 80), "\xBAL: 5  R:   75 \xBA View  \xBA Print \xBA File \xBA X Drive \xBA Dir \xBA Set  \xBA Help \xBA Quit     \xBA");
    EXPECT_EQ(attr_at(3, 17), settings.color_highlight) << "the V of View";
    EXPECT_EQ(attr_at(3, 18), settings.color_normal);
    EXPECT_EQ(row_text(2, 3, 9), ":Margins:");
    EXPECT_EQ(char_at(2, 0), 0xCC);
    EXPECT_EQ(char_at(2, 38), 0xCE);
    EXPECT_EQ(char_at(2, 79), 0xB9);
    EXPECT_EQ(char_at(4, 15), 0xCA);
    EXPECT_EQ(char_at(4, 79), 0xBC);
}
