// The switch between IBM and user-defined box graphics and its label on the status line,
// and where the menu bar and the status line draw their items.
#pragma once

#include <cstdint>

// A run of columns on one row of the main screen.
struct Columns {
    uint8_t first = 1, last = 0; // none
    constexpr bool contains(int col) const { return col >= first && col <= last; }
};

// The boxes of the menu line (row 3): the margins figures, then View to Quit. They follow
// one another; each takes its left frame column, the margins box its right one too, and
// column 79 belongs to none.
constexpr Columns menu_bar_margins{0, 15};
constexpr Columns menu_bar_view{16, 22};
constexpr Columns menu_bar_print{23, 30};
constexpr Columns menu_bar_file{31, 37};
constexpr Columns menu_bar_x_drive{38, 47};
constexpr Columns menu_bar_dir{48, 53};
constexpr Columns menu_bar_set{54, 60};
constexpr Columns menu_bar_help{61, 67};
constexpr Columns menu_bar_quit{68, 78};

// The Page Dn marker below the menu line (row 4), shown while more files follow.
constexpr Columns page_down_marker{1, 11};

// The fields of the status line (row 24). The separators between the first five and the
// cells between the indicators belong to none.
constexpr Columns status_inspect{0, 2};
constexpr Columns status_print_mode{4, 12};
constexpr Columns status_header{14, 26};
constexpr Columns status_all_tags{28, 40};
constexpr Columns status_box_graphics{42, 68};
constexpr Columns status_blink{70, 70};
constexpr Columns status_sound{72, 72};
constexpr Columns status_tag_advance{74, 74};
constexpr Columns status_line_numbers{76, 76};
constexpr Columns status_filter{78, 78};

// Switches box_translate and writes the mode's label on the status line.
void toggle_box_translate();
// Writes the label of the current mode on the status line, leaving the mode as it is.
void show_box_translate_label();
// The cursor blink indicator of the status line, as the cursor colour now has it.
void show_blink_indicator();
