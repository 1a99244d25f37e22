// The fixed parts of the main screen: the top area with title, margins and menu line,
// the status line, the Page Dn marker and the ROOT label.
#include "browser/main_screen.h"

#include "browser/file_list.h"
#include "browser/file_table.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "model/list_model.h"
#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/text_cells.h"

#include <array>
#include <string>
#include <string_view>

namespace {

// The 14 characters fill columns 1 to 14; draw_title puts frame cells at 0, 15 and 16 around them.
constexpr std::string_view title_text = " TAVREL V6.4v ";
constexpr uint8_t title_col = 1;
constexpr uint8_t path_col = 22;
constexpr uint8_t path_last_col = 78;

// The menu line, from column 0, with the first letter of each menu in the highlight colour.
constexpr std::string_view menu_line_text =
    "\xBAL:    R:      \xBA \x01View  \xBA \x01Print \xBA \x01"
    "File \xBA \x01X Drive \xBA \x01"
    "Dir \xBA \x01Set  \xBA \x01Help \xBA \x01Quit     \xBA";

// Columns of the frame lines between the menu boxes (row 2 above them, row 4 below).
constexpr std::array<uint8_t, 10> menu_box_edges = {
    menu_bar_margins.first, menu_bar_margins.last,
    menu_bar_print.first,   menu_bar_file.first,
    menu_bar_x_drive.first, menu_bar_dir.first,
    menu_bar_set.first,     menu_bar_help.first,
    menu_bar_quit.first,    uint8_t(menu_bar_quit.last + 1),
};

// The character the menu line shows at a column: 01h only marks the next one.
constexpr char menu_line_at(std::size_t col) {
    // Counts col down over the shown characters only: column 17 gives the V of View, which stands
    // at index 18 of the string. A column past the end gives 0, which fails the frame test below.
    for (char c : menu_line_text) {
        if (c == '\x01') continue;
        if (col-- == 0) return c;
    }
    return 0;
}

// Evaluated at compile time. Each box must start one column after the box before it ends, so
// columns 0 to 78 have no gap, and the menu line must show a frame character at each listed edge.
// Lengthening a menu name without moving the ranges after it stops the build.
constexpr bool menu_boxes_framed() {
    constexpr std::array<Columns, 9> boxes = {
        menu_bar_margins, menu_bar_view, menu_bar_print, menu_bar_file, menu_bar_x_drive,
        menu_bar_dir,     menu_bar_set,  menu_bar_help,  menu_bar_quit,
    };
    for (std::size_t i = 1; i < boxes.size(); ++i)
        if (boxes[i].first != boxes[i - 1].last + 1) return false;
    for (uint8_t col : menu_box_edges)
        if (menu_line_at(col) != '\xBA') return false;
    return true;
}
static_assert(menu_boxes_framed(), "the menu line frames its boxes where clicks find them");

// A double line across the screen with the given characters at the box edges.
std::string box_edge_line(uint8_t first, uint8_t middle, uint8_t centre, uint8_t last) {
    std::string line(80, char(0xCD));
    // The edges include columns 0, 38 and 79, so the characters of their own must be written after
    // this loop.
    for (uint8_t col : menu_box_edges) line[col] = char(middle);
    line[0] = char(first);
    line[38] = char(centre);
    line[79] = char(last);
    return line;
}

// Padded to the 25 characters of the other label, so that either one fully covers the other.
constexpr std::string_view label_ibm = "IBM Box Graphics         ";
constexpr std::string_view label_user = "User Defined Box Graphics";
constexpr uint8_t label_row = 24;
constexpr uint8_t label_col = status_box_graphics.first + 1;
static_assert(label_col + label_user.size() == status_box_graphics.last,
              "its frame ends the field");

// The label fills columns 43 to 67, and the frame character follows it at column 68, the last of
// the field.
void write_box_translate_label(bool user_defined) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = settings.color_highlight;
    put_string_at(label_row, label_col, user_defined ? label_user : label_ibm);
    put_char(frame_vertical);
}

// The blanks are filled in by draw_status_line: the mode digit at column 12 and the header value
// at 22 to 26. The text is 42 characters long, so it ends just before the box graphics field.
constexpr std::string_view status_text = "INS\xBA Pmode:  \xBA Header:     \xBA All Tag Tog \xBA";
static_assert(status_text[status_inspect.last + 1] == '\xBA' &&
                  status_text[status_print_mode.last + 1] == '\xBA' &&
                  status_text[status_header.last + 1] == '\xBA' &&
                  status_text[status_all_tags.last + 1] == '\xBA' &&
                  status_text.size() == status_box_graphics.first,
              "the status text separates its fields where clicks find them");
constexpr uint8_t print_mode_digit_col = status_print_mode.last;
constexpr uint8_t header_value_col = status_header.last - 4;

// One cell of the status line. The character is the same whether the setting is on or off; only
// the colour tells the state.
struct Indicator {
    uint8_t col;
    uint8_t ch;
};
constexpr Indicator blink_indicator{status_blink.first, 0x0F};
constexpr Indicator sound_indicator{status_sound.first, 0x0E};
constexpr Indicator tag_advance_indicator{status_tag_advance.first, 0x11};
constexpr Indicator line_number_indicator{status_line_numbers.first, '#'};
constexpr Indicator filter_indicator{status_filter.first, 0x15};

// Leaves current_attr and the cursor changed, so its callers hold a ScopedDrawingState around it.
void put_indicator(const Indicator& i, bool on) {
    current_attr = on ? settings.color_cursor : settings.color_highlight;
    set_cursor(24, i.col);
    sync_output_position();
    put_char(i.ch);
}

// The label stands on the "." entry only: a search pattern may leave it out.
void draw_root_label(const ListModel& list) {
    std::string dir;
    if (dos_get_current_directory(0, dir) != DosError::ok) return;
    // The directory comes without its drive and leading backslash, so it is empty in the root,
    // where no label is drawn.
    if (dir.empty() || !list.view.first_page_shown) return;
    // The count is tested first, because an empty page has no entry 0 to look up in the listing.
    if (list.view.page_count == 0 ||
        list.listing.entries[list.view.entry_of(0)].listed != dot_entry)
        return;
    current_attr = settings.color_highlight;
    put_string_at(list_first_row, 1, ".  ROOT    ");
}

} // namespace

// Keeps the first 3 characters and the last room - 6, with three dots between them: in a room of
// 20, a path of 30 keeps its last 14. Lengths are in bytes. For a path that has to be cut, room
// must be at least 6, or the unsigned subtraction wraps.
std::string shortened_path(const std::string& path, std::size_t room) {
    if (path.size() <= room) return path;
    std::string head = path.substr(0, 3); // "C:\\"
    return head + "..." + path.substr(path.size() - (room - head.size() - 3));
}

void draw_title() {
    ScopedDrawingState saved;
    current_attr = settings.color_mark;
    put_string_at(0, title_col, title_text);
    // The frame cells around the title, which the copies figure clears with it.
    current_attr = settings.color_normal;
    put_string_at(0, 0, "\xC9");
    put_string_at(0, title_col + uint8_t(title_text.size()), "\xCD\xCD");
}

void draw_title_line() {
    draw_title();
    ScopedDrawingState saved;
    current_attr = settings.color_mark;
    // The names as the file system holds them, decoded: a control byte in a name never
    // reaches the screen. A long path keeps its drive and its last columns.
    std::string path = dos_current_path_display();
    std::size_t room = path_last_col - path_col + 1;
    set_cursor(0, path_col);
    // The width is compared in columns, not in bytes as shortened_path does. The field has 57
    // columns, so a longer path gets 6 for its head and 51 for its tail.
    if (host_text_columns(path) <= room) {
        put_host_text(path, 0);
        return;
    }
    std::string head = path.substr(0, 3) + "...";
    put_text(head);
    put_host_text_tail(path, room - head.size());
}

// compress_on selects which pair of margins is shown, and the colour tells the pairs apart. The
// figures go into the blanks after L: and R: in the menu line, columns 3 to 4 and 9 to 13, so they
// must be drawn after that line. Five cells hold any 16-bit right margin.
void draw_margin_figures() {
    ScopedDrawingState saved;
    bool compressed = settings.compress_on != 0;
    current_attr = compressed ? settings.color_highlight : settings.color_normal;
    uint16_t left = compressed ? settings.compress_left_margin : settings.left_margin;
    uint16_t right = compressed ? settings.compress_right_margin : settings.right_margin;
    set_cursor(3, 3);
    put_decimal(left, 2);
    set_cursor(3, 9);
    put_decimal(right, 5);
}

void toggle_box_translate() {
    // Any stored value other than 1 counts as the IBM set, so 0 or 5 becomes 1, and 1 becomes 0.
    bool user_defined = settings.box_translate != 1;
    settings.box_translate = user_defined ? 1 : 0;
    write_box_translate_label(user_defined);
}

void show_box_translate_label() {
    write_box_translate_label(settings.box_translate == 1);
}

void show_blink_indicator() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    // Bit 7 of a text attribute is its blink bit. When it is set the indicator is drawn in the
    // cursor colour itself, and so carries the same bit.
    put_indicator(blink_indicator, (settings.color_cursor & 0x80) != 0);
}

constexpr std::string_view page_down_text = "[~Page Dn~]";
static_assert(page_down_text.size() == page_down_marker.last - page_down_marker.first + 1);

void show_page_down_marker() {
    ScopedDrawingState saved;
    current_attr = settings.color_mark;
    put_string_at(4, page_down_marker.first, page_down_text);
}

void draw_status_line() {
    ScopedDrawingState saved;
    set_window(0, 0, 24, 79);
    clear_area(24, 0, 24, 79, settings.color_highlight);
    // The fixed text goes first, since its blanks would overwrite the mode digit and the header
    // value.
    put_string_at(24, 0, status_text);
    set_cursor(24, print_mode_digit_col);
    sync_output_position();
    // The mask keeps this a single digit from 0 to 3, whatever value is stored.
    put_char(uint8_t('0' + (settings.print_mode & 3)));
    put_string_at(24, header_value_col, settings.header_off == 0 ? " ON  " : " OFF ");
    show_box_translate_label();
    put_indicator(blink_indicator, (settings.color_cursor & 0x80) != 0);
    // The setting is stored as "off", like header_off above, so 0 lights the indicator.
    put_indicator(sound_indicator, settings.sound_off == 0);
    put_indicator(tag_advance_indicator, settings.auto_tag_advance != 0);
    put_indicator(line_number_indicator, settings.line_numbers != 0);
    put_indicator(filter_indicator, settings.filter_controls != 0);
}

// Redraws rows 2 to 4 with the frame and menu line first, because the margins caption, the figures
// and the Page Dn marker lie over their cells. The ROOT label and the marker are chosen from the
// list's view, so it must already describe the page on screen. The title and path are left to
// draw_title_line.
void draw_top_area(const ListModel& list) {
    ScopedDrawingState saved;
    set_window(0, 0, 24, 79);
    clear_area(3, 0, 3, 79, settings.color_normal);
    put_string_at(2, 0, box_edge_line(0xCC, 0xCB, 0xCE, 0xB9));
    put_string_at(3, 0, menu_line_text);
    put_string_at(4, 0, box_edge_line(0xC8, 0xCA, 0xCA, 0xBC));
    current_attr = settings.color_today;
    put_string_at(2, 3, ":Margins:");
    draw_margin_figures();
    current_attr = settings.color_normal;
    // This cell lies in the path field: a path of 17 columns or more reaches it, so whichever is
    // drawn later shows.
    put_string_at(0, 38, "\xCB");
    show_free_space();
    draw_root_label(list);
    draw_status_line();
    // More than 112 entries drawn since the first page began.
    if (list.view.next_entry() > 112) show_page_down_marker();
}
