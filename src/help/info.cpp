#include "help/info.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "ui/input.h"
#include "ui/screen.h"
#include "ui/text_cells.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view info_text = "I N F O\r"
                                       "\r"
                                       "MOUSE:         DOS VERSION:             VIDEO CARD:\r"
                                       "\r"
                                       "SET VELKDATA=     ( \x19 set up as below: \x19)";

struct AdapterName {
    uint8_t kind;
    std::string_view name;
};

constexpr std::array<AdapterName, 8> adapter_names = {{
    {0x88, "VGA"},
    {0x87, "MCGA"},
    {0x86, "EGA"},
    {0x85, "CGA"},
    {0x81, "MDA"},
    {0x84, "InColor"},
    {0x83, "HGCPlus"},
    {0x82, "HGC"},
}};

constexpr uint8_t text_row = 8;
constexpr uint8_t text_col = 9;
constexpr uint8_t facts_row = 10;
constexpr uint8_t path_row = 13;
constexpr uint8_t path_last_col = 72; // inside the frame
constexpr uint8_t path_last_row = 17;
// The backslash and the nine-character file name after the directory.
constexpr std::size_t file_name_cells = 10;

std::string_view adapter_name(uint8_t kind) {
    for (const AdapterName& a : adapter_names)
        if (a.kind == kind) return a.name;
    return "UNKNOWN";
}

// The directory part of the settings path (the path without its last ten characters);
// a directory wider than the window goes on over the rows below, inside the frame, and is
// cut at its last row. Without VELKDATA the line stays empty, though the path was fixed
// to the start directory.
void show_settings_directory() {
    if (start_state.settings_path_anchored) return;
    const std::string& path = start_state.settings_path;
    std::string directory = path.substr(0, path.size() - std::min(path.size(), file_name_cells));
    put_host_text_rows(directory, path_row, text_col, path_last_col - text_col + 1,
                       path_last_row - path_row + 1);
}

} // namespace

void show_info_screen() {
    ScopedDrawingState saved;
    open_framed_window(7, 7, 18, 73, settings.color_highlight);
    window_rect.left = text_col;
    put_string_at(text_row, text_col, info_text);
    put_string_at(facts_row, 17, mouse_state.present ? "yes" : "no");
    set_cursor(facts_row, 36);
    put_text(decimal_field(start_state.dos_major, 2) + ".");
    set_cursor(facts_row, 39);
    put_decimal(start_state.dos_minor, 2, true);
    put_string_at(facts_row, 61, adapter_name(start_state.display.adapter_kind));
    put_string_at(facts_row + 1, 61, colour_display() ? "Color" : "Mono");
    show_settings_directory();
    wait_buttons_released();
    wait_key_or_click();
    wait_buttons_released();
    close_window();
    saved.restore();
    hide_cursor();
}
