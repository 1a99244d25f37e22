/*
 * Paints the list page into video memory and keeps markers and colours in step with the list
 * model. A page is drawn by draw_page_from, one draw_entry per cell, which also records in the
 * view what each cell holds. Later changes alter the model first; cell_marker then derives the
 * marker from it, and paint_cell the colour. Tags belong to the page on screen, as drawing a page
 * clears them. The run functions move a separate position down the page for work on tagged files
 * and leave the list cursor where it is.
 */
#include "browser/file_list.h"

#include "browser/file_table.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs.h"
#include "platform/video.h"
#include "ui/input.h"
#include "ui/screen.h"

namespace {

constexpr int cell_width = 13;
constexpr int marker_offset = 12;

Cell& cell_char(CellPlace place, int offset) {
    return video_cell(place.row, place.col + offset);
}

uint16_t packed_today() {
    const DosDate& d = start_state.today;
    // The packed form of a DOS directory date: years since 1980 from bit 9, the month from bit 5,
    // the day below. 5 March 2024 gives 44 * 512 + 3 * 32 + 5 = 22629.
    return uint16_t(((d.year - 1980) << 9) | (d.month << 5) | d.day);
}

bool file_dated_today(const DosDirectoryDates& dates, const std::string& real_name) {
    uint16_t date = 0;
    return dates.date_of(real_name, date) && date == packed_today();
}

// The marker 0 of an empty cell is not among these, so paint_cell gives such a cell the colour it
// was passed.
bool known_marker(uint8_t marker) {
    return marker == marker_file || marker == marker_directory || marker == marker_today ||
           marker == marker_tagged || marker == marker_tagged_today || marker == marker_deleted;
}

// Writes the cell's marker, keeping the cell's colour.
void write_marker(const ListModel& list, std::size_t cell) {
    cell_char(place_of_cell(cell), marker_offset).ch = cell_marker(list, cell);
}

void repaint_by_marker(const ListModel& list, std::size_t cell) {
    paint_cell(list, cell, settings.color_normal);
}

// The entry after the last drawn one in the next cell: its name, and its marker and
// colour by whether it is a directory or a file dated today.
void draw_entry(ListModel& list, std::size_t cell, const DosDirectoryDates& dates) {
    // Must be taken before page_count is raised below, because next_entry moves on with the count;
    // draw_page_from relies on that to reach the end of the listing.
    const FileEntry& entry = list.listing.entries[list.view.next_entry()];
    PageCell& marks = list.view.cells[cell];
    marks = PageCell{};
    list.view.page_count = cell + 1;
    list.view.list_not_empty = true;
    CellPlace place = place_of_cell(cell);
    ScopedDrawingState saved{DrawingPart::attr};
    current_attr = settings.color_normal;
    set_cursor(place.row, place.col);
    sync_output_position();
    // The casts matter where char is signed: a name byte above 0x7F would otherwise be negative
    // and be blanked. Blanks and control codes are written as 0.
    for (char b : list.listing.field(entry)) put_char(uint8_t(b) <= 0x20 ? 0 : uint8_t(b));

    // Exactly the directory bit: other bits make an entry a file of the list.
    uint8_t attributes = list.listing.attributes(entry);
    marks.directory = attributes == dos_attr_directory;
    // An entry with the directory bit and another one, such as hidden, is neither a directory nor
    // dated today here, so it gets the plain file marker.
    marks.today = !(attributes & dos_attr_directory) &&
                  file_dated_today(dates, std::string(list.listing.real_name(entry)));
    uint8_t marker = cell_marker(list, cell);
    uint8_t colour = marker_colour(marker);
    cell_char(place, marker_offset) = Cell{marker, colour};
    // The name was written in the normal colour, so its 12 characters now take the colour of the
    // marker.
    for (int i = 0; i < marker_offset; ++i) cell_char(place, i).attr = colour;
}

// The page from entry `start`; the text cursor is left below the last cell drawn.
void draw_page_from(ListModel& list, std::size_t start) {
    start_page(list.view, start);
    list.selection.clear_tags();
    // The current directory, opened once for the dates of the page's files.
    DosDirectoryDates dates("");
    // With an empty listing nothing is drawn. page_full is only ever set here, so callers clear it
    // first.
    for (std::size_t cell = 0; list.view.next_entry() < list.listing.total_count; ++cell) {
        draw_entry(list, cell, dates);
        if (cell + 1 == list_cells) {
            list.view.page_full = true;
            break;
        }
    }
    remove_sort_message_box();
    // Keys pressed while the page was being drawn are dropped and do not act on the new page.
    flush_keys();
}

void park_text_cursor(const ListView& view) {
    CellPlace place = place_of_cell(view.cursor);
    set_cursor(place.row, place.col);
}

} // namespace

uint8_t marker_colour(uint8_t marker) {
    switch (marker) {
    case marker_file:
        return settings.color_normal;
    case marker_directory:
        return settings.color_highlight;
    case marker_today:
        return settings.color_today;
    case marker_tagged:
    case marker_tagged_today:
        return settings.color_mark;
    case marker_deleted:
        return deleted_entry_attr;
    default:
        return 0;
    }
}

// The order of the tests is the rule for which state shows: deleted hides everything else, a
// directory never shows a tag, and a tag hides the plain today marker but has its own form for a
// file dated today.
uint8_t cell_marker(const ListModel& list, std::size_t cell) {
    if (!list.view.filled(cell)) return 0;
    const PageCell& marks = list.view.cells[cell];
    if (marks.deleted) return marker_deleted;
    if (marks.directory) return marker_directory;
    bool tagged = list.selection.tagged(list.view.entry_of(cell));
    if (tagged) return marks.today ? marker_tagged_today : marker_tagged;
    return marks.today ? marker_today : marker_file;
}

void draw_page(ListModel& list) {
    list.view.page_full = false;
    list.view.first_page_shown = true;
    draw_page_from(list, 0);
}

void remove_sort_message_box() {
    ScopedDrawingState saved{DrawingPart::attr};
    clear_area(1, 29, 3, 51, settings.color_normal);
}

void paint_cell(const ListModel& list, std::size_t cell, uint8_t attr) {
    uint8_t marker = cell_marker(list, cell);
    uint8_t colour = attr;
    // The cursor colour covers the whole cell whatever it holds. With any other colour a filled
    // cell takes its marker's own, so attr matters only for an empty cell.
    if (attr != settings.color_cursor && known_marker(marker)) colour = marker_colour(marker);
    CellPlace place = place_of_cell(cell);
    for (int i = 0; i < cell_width; ++i) cell_char(place, i).attr = colour;
    if (attr == settings.color_cursor) mark_selection(place.row, place.col);
}

void show_cursor_bar(const ListModel& list) {
    paint_cell(list, list.view.cursor, settings.color_cursor);
    park_text_cursor(list.view);
}

void move_cursor(ListModel& list, void (*move)(ListView&)) {
    // The old cell is repainted before the move, while view.cursor still points to it; afterwards
    // its bar would stay on the screen.
    repaint_by_marker(list, list.view.cursor);
    move(list.view);
    show_cursor_bar(list);
}

void next_page(ListModel& list) {
    ListView& view = list.view;
    // Fewer than 112 entries drawn since the first page began: nothing more to show.
    if (view.next_entry() < 112) return;
    set_window(1, 0, 23, 79);
    current_attr = settings.color_normal;
    clear_window();
    set_window(0, 0, 2, 79);
    draw_frame();
    set_window(0, 0, 24, 79);
    draw_title_line();
    view.page_full = false;
    view.first_page_shown = false;
    // Read before draw_page_from starts the new page. After the last page it equals the total, for
    // example 150 of 150, and Page Down wraps round to the first entry.
    std::size_t start = view.next_entry();
    if (start >= list.listing.total_count) {
        start = 0;
        view.first_page_shown = true;
    }
    draw_page_from(list, start);
    show_page_down_marker();
    // Only the text cursor is placed on the first cell; the bar is not painted here.
    view.cursor = 0;
    park_text_cursor(view);
}

bool toggle_tag(ListModel& list) {
    std::size_t cell = list.view.cursor;
    uint8_t marker = cell_marker(list, cell);
    // False here means nothing was changed, but the caller gets the same answer when a file has
    // just been untagged.
    if (marker == 0 || marker == marker_directory || marker == marker_deleted) return false;
    bool tagged = list.selection.toggle(list.view.entry_of(cell));
    write_marker(list, cell);
    return tagged;
}

void toggle_all_tags(ListModel& list) {
    std::size_t cursor = list.view.cursor;
    std::size_t last = list.view.last_drawn();
    for (std::size_t cell = 0; cell <= last; ++cell) {
        // toggle_tag works on the cursor's cell, so the cursor is lent to each cell in turn and
        // put back afterwards. Each tag is reversed by itself, so a partly tagged page is
        // inverted. On an empty page the loop still visits cell 0, where toggle_tag finds no
        // marker and changes nothing.
        list.view.cursor = cell;
        toggle_tag(list);
        repaint_by_marker(list, cell);
    }
    list.view.cursor = cursor;
    show_cursor_bar(list);
}

void mark_deleted(ListModel& list) {
    std::size_t cell = list.view.cursor;
    if (!list.view.filled(cell)) return;
    std::size_t entry = list.view.entry_of(cell);
    // The tag goes first, so that the selection no longer holds a deleted entry. The test is
    // needed because toggling an untagged entry would tag it.
    if (list.selection.tagged(entry)) list.selection.toggle(entry);
    list.view.cells[cell].deleted = true;
    write_marker(list, cell);
}

void reset_list_colours(const ListModel& list) {
    // The whole list area is set first, which also covers empty cells and the space between cells;
    // the filled cells then get their own colours back.
    for (int row = list_first_row; row < screen_rows; ++row)
        for (int col = 0; col < screen_cols; ++col)
            video_cell(row, col).attr = settings.color_normal;
    for (std::size_t cell = 0; cell < list.view.page_count; ++cell) repaint_by_marker(list, cell);
}

void run_to(const ListModel& list, ListRun& run, const SelectedFile& file) {
    // From cell 2 to a file in cell 5, cells 2, 3 and 4 are repainted and 5 gets the cursor
    // colour. A file in the cell where the run already stands is left as it is painted.
    for (std::size_t cell = run.at; cell < file.cell; ++cell) repaint_by_marker(list, cell);
    if (file.cell > run.at) paint_cell(list, file.cell, settings.color_cursor);
    run.at = file.cell;
}

void run_past(ListRun& run) {
    // The limit keeps run.at a valid cell number even after a file in the last cell of a full
    // page.
    if (run.at + 1 < list_cells) ++run.at;
}

void run_end(const ListModel& list, const ListRun& run) {
    // After run_past the run may stand one cell beyond the last one drawn. Taking the larger value
    // still repaints that cell, which is empty and gets the normal colour.
    std::size_t last = std::max(run.at, list.view.last_drawn());
    for (std::size_t cell = run.at; cell <= last; ++cell) repaint_by_marker(list, cell);
}

void toggle_file_tag(ListModel& list, const SelectedFile& file) {
    list.selection.toggle(file.entry);
    write_marker(list, file.cell);
    // write_marker keeps the old colour, so the cell is painted again to match its new marker.
    repaint_by_marker(list, file.cell);
}
