#include "browser/file_info.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "dosfs/dosfs.h"
#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/text_cells.h"

namespace {

constexpr uint8_t info_row = 1;
constexpr uint8_t info_first_col = 1;
constexpr uint8_t info_last_col = 65;
constexpr uint8_t name_room = 17; // columns 1 to 17, before "FILE SIZE:"

void clear_info_area(uint8_t attr) { clear_area(info_row, info_first_col, info_row, info_last_col, attr); }

// The real name where the list shows an alias, cut to fit with a mark at its end.
void put_shown_name(const FileRef& file, uint8_t col, std::size_t room) {
    set_cursor(info_row, col);
    put_host_text(file.name, room);
}

bool show_file_line(const FileRef& file) {
    DosHandle h = dos_no_handle;
    if (dos_open(file.path, DosAccess::read, h) != DosError::ok) return false;
    DosFile opened(h);
    // A FIFO or a device has no end to measure.
    uint64_t size = 0;
    if (dos_seek(h, 0, DosSeek::end, size) != DosError::ok) size = 0;
    clear_info_area(settings.color_highlight);
    put_shown_name(file, 1, name_room);
    put_string_at(info_row, 19, "FILE SIZE:");
    // The label's colon is column 28: the size keeps columns 29 to 36, eight digits and
    // then a larger unit.
    set_cursor(info_row, 29);
    put_text(split_number_field(size, 4));
    if (read_file_date_time(h)) {
        put_string_at(info_row, 41, date_text_screen());
        put_string_at(info_row, 53, time_text());
    }
    return true;
}

} // namespace

void show_file_info(const FileRef& file) {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    uint8_t attributes = 0;
    bool found = !file.empty() && dos_get_attributes(file.path, attributes) == DosError::ok;
    if (found && attributes == dos_attr_directory) {
        clear_info_area(0x70);
        put_string_at(info_row, 2, "DIRECTORY \xBA");
        if (file.name != file.alias) put_shown_name(file, 14, 24);
    } else if (!found || !show_file_line(file)) {
        clear_info_area(saved.attr);
        put_string_at(info_row, 2, "Not a Valid Text File!");
    }
}

FileSize size_of_file(const FileRef& file) {
    FileSize result;
    DosHandle h = dos_no_handle;
    if (dos_open(file.path, DosAccess::read, h) != DosError::ok) return result;
    DosFile opened(h);
    // A FIFO or a device has no end to measure.
    uint64_t size = 0;
    if (dos_seek(h, 0, DosSeek::end, size) != DosError::ok) size = 0;
    result.size = size;
    result.empty = size == 0;
    result.opened = true;
    return result;
}
