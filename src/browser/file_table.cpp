#include "browser/file_table.h"

#include "core/number_format.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs_listing.h"
#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/tone.h"

namespace {

// What the scans remember from one to the next.
struct ScanMemory {
    uint64_t shown_free_space = 0;
    // Consecutive failed scans: a failing start drive must not be rescanned without end.
    int failed_scans = 0;
    // The drive and directory of the last scan that worked, as a DOS path.
    std::string last_listed_directory;
};
ScanMemory memory;

std::string search_pattern(const SettingsRecord& s) {
    const auto& p = s.search_pattern;
    std::size_t n = 0;
    while (n < p.size() && p[n] != '\0') ++n;
    return std::string(p.data(), n);
}

std::string current_dos_directory() {
    std::string directory;
    if (dos_get_current_directory(0, directory) != DosError::ok) return {};
    return std::string(1, char('A' + dos_current_drive())) + ":\\" + directory;
}

NextStep scan_failure(Listing& listing) {
    beep(tone_error);
    listing.scan_failed = true;
    // A directory that cannot be listed: back where the user came from.
    std::string failed = current_dos_directory();
    const std::string& last = memory.last_listed_directory;
    if (!last.empty() && failed != last) {
        uint8_t drive = uint8_t(last[0] - 'A');
        dos_select_drive(drive);
        if (dos_current_drive() == drive && dos_change_directory(last) == DosError::ok)
            return NextStep::rebuild;
    }
    ++memory.failed_scans;
    dos_select_drive(start_state.start_drive);
    if (memory.failed_scans == 1) return NextStep::rebuild;
    if (memory.failed_scans == 2) {
        // The start drive failed too: its root is the last place worth a try.
        (void)dos_change_directory("\\");
        return NextStep::rebuild;
    }
    return NextStep::stay;
}

NextStep scan_passes(Listing& listing, SortMessage message) {
    std::string pattern = search_pattern(settings);
    bool ok = read_pass(listing, pattern, false).ok;
    listing.file_group_start = listing.entries.size();
    // "." and ".." stay the first two entries in every sort mode: a name such as "#notes"
    // sorts before them in byte order.
    std::size_t dots = leading_dot_entries(listing);
    sort_group(listing, dots, listing.group_count - dots, directory_sort_key(settings), message);
    if (!ok) {
        listing.group_count = 0;
        return scan_failure(listing);
    }
    listing.group_count = 0;
    PassOutcome files = read_pass(listing, pattern, true);
    if (!files.ok) return scan_failure(listing);
    // The directory changed between the passes although it was read in one hold: read it
    // again as a whole.
    if (files.listing != listing.dir) return NextStep::rebuild;
    memory.failed_scans = 0;
    memory.last_listed_directory = current_dos_directory();
    return NextStep::stay;
}

} // namespace

std::string text_in_field(std::string_view host_text, std::size_t room) {
    std::string shown = host_text_to_cp437(host_text);
    if (room > 0 && shown.size() > room) shown = shown.substr(0, room - 1) + '\xAF';
    return shown;
}

void show_free_space() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = settings.color_highlight;
    put_string_at(1, 65, std::string(14, ' '));
    uint64_t bytes = 0;
    if (dos_free_space(0, bytes) == DosError::ok) {
        memory.shown_free_space = bytes;
    } else {
        beep(tone_error);
        beep(tone_error);
    }
    current_attr = settings.color_mark;
    set_cursor(1, 69);
    put_text(split_number_field(memory.shown_free_space, 4));
}

NextStep scan_directory(ListModel& list, SortMessage message) {
    list.listing = Listing{};
    ListingHold one_read;
    list.view.page_full = false;
    show_free_space();
    NextStep next = scan_passes(list.listing, message);
    if (!list.listing.entries.empty()) list.view.list_not_empty = true;
    return next;
}

void file_table_reset_state() {
    memory = ScanMemory{};
}
