/*
 * Asks for the output device's name in a small window and, unless the entry is cancelled, copies
 * the text and its length into the settings.
 */
#include "setup/device_name.h"

#include "core/settings.h"
#include "ui/line_editor.h"
#include "ui/screen.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

constexpr PlacedText device_name_texts[] = {
    {13, 21, "Input the output device here."},
    {14, 21, "Example: PRN      FILENAME     COM1"},
    {18, 21, "If a FILE, will APPEND to it."},
};

} // namespace

void edit_device_name() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    open_framed_window(12, 20, 19, 62, settings.color_normal);
    put_strings_at(device_name_texts);
    // The window shrinks to the entry line only to clear it in the highlight colour, then returns
    // to the full frame.
    set_window(16, 21, 16, 61);
    current_attr = settings.color_highlight;
    clear_window();
    set_window(12, 20, 19, 62);
    set_cursor(16, 21);
    show_cursor();
    // The entry has room for all 40 characters and its zero byte inside the record.
    LineField field = make_line_field(uint8_t(output_device_name_capacity));
    edit_line(field);
    if (!line_field_cancelled(field)) {
        std::string text = line_field_text(field);
        // Clearing the whole field first leaves no tail of a longer old name: COM1 written over
        // PRINTER would otherwise read COM1TER.
        settings.output_device_name.fill(0);
        std::memcpy(settings.output_device_name.data(), text.data(), text.size());
        settings.output_device_name_length = uint8_t(text.size());
    }
    close_window();
    hide_cursor();
}
