// The main screen of the browser: the file list drawn from the list model, with its
// markers, cursor bar and tags, the top area, the status line, paging, and the
// quick-reference screen.
#pragma once

#include "core/next_step.h"
#include "dosfs/dosfs.h"
#include "model/list_model.h"
#include "ui/screen.h"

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

// The marker of a cell; 0 for an empty one.
uint8_t cell_marker(const ListModel& list, std::size_t cell);
// Colour of a cell by its marker.
uint8_t marker_colour(uint8_t marker);

// The page from the first entry of the listing, every mark of the old page gone.
void draw_page(ListModel& list);
// Repaints the 13 characters of a cell: all in `attr` when it is the cursor colour, else
// in the colour of the cell's marker (`attr` for an empty cell). The characters stay.
void paint_cell(const ListModel& list, std::size_t cell, uint8_t attr);
// The cursor bar on the cursor's cell, where the text cursor is parked.
void show_cursor_bar(const ListModel& list);
// A cursor move of the list view: the cell left is repainted by its marker and the bar
// goes to the new one.
void move_cursor(ListModel& list, void (*move)(ListView&));
// Page Down.
void next_page(ListModel& list);
// Space: tags or untags the file under the cursor; true when it is now tagged. The new
// marker takes its colour at the next painting of the cell.
bool toggle_tag(ListModel& list);
// Tab: every file of the page toggled.
void toggle_all_tags(ListModel& list);
// The entry under the cursor was deleted (Alt-D): it shows so and can no longer be tagged.
void mark_deleted(ListModel& list);
// Every list cell repainted by its marker (after a copy or move).
void reset_list_colours(const ListModel& list);

// A run over the tagged files of the page (printing, copying, deleting) goes down the list
// as the cursor would: each cell it leaves is repainted by its marker, and a file it steps
// onto shows the cursor colour until the run is done with it.
struct ListRun {
    std::size_t at = 0; // the cell the run stands on
};
// The run reaches a tagged file further down.
void run_to(const ListModel& list, ListRun& run, const SelectedFile& file);
// On from the file it stands on (it stays on the page's last cell).
void run_past(ListRun& run);
// The run found no further file: the cells from where it stands to the last one drawn
// are repainted by their marker.
void run_end(const ListModel& list, const ListRun& run);
// A file of a run untagged (or tagged again), its cell repainted by the new marker.
void toggle_file_tag(ListModel& list, const SelectedFile& file);

void draw_top_area(const ListModel& list);
// The title with the frame cells beside it; the title line adds the current path.
void draw_title();
void draw_title_line();
// A path cut to `room` characters from the left, its drive prefix kept: "C:\...tail".
std::string shortened_path(const std::string& path, std::size_t room);
void draw_status_line();
void draw_margin_figures();
void show_page_down_marker();
void remove_sort_message_box();
