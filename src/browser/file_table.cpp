#include "browser/file_table.h"

#include "browser/file_list.h"
#include "browser/sort.h"
#include "core/number_format.h"
#include "core/settings.h"
#include "core/start_state.h"
#include "dosfs/dosfs_listing.h"
#include "platform/cp437.h"
#include "ui/screen.h"
#include "ui/tone.h"

#include <cstring>

FileTable file_table{};
std::string current_name;

namespace {

uint64_t shown_free_space = 0;
// Consecutive failed scans: a failing start drive must not be rescanned without end.
int failed_scans = 0;

std::string search_pattern() {
    const auto& p = settings.search_pattern;
    std::size_t n = 0;
    while (n < p.size() && p[n] != '\0') ++n;
    return std::string(p.data(), n);
}

struct PassOutcome {
    bool ok = false; // the pass ended normally (no more files, or nothing matched)
    std::shared_ptr<const DirListing> listing;
};

PassOutcome run_pass(bool files_pass) {
    DosFindRecord record;
    DosError e = dos_find_first(search_pattern(), files_pass ? 0 : dos_attr_directory, record);
    if (!file_table.listing) file_table.listing = record.listing;
    // Entries name places in one listing: a pass over another one adds nothing.
    bool same_listing = record.listing == file_table.listing;
    while (e == DosError::ok && same_listing) {
        append_found_entry(files_pass, record);
        e = dos_find_next(record);
    }
    return {e == DosError::ok || e == DosError::no_more_files || e == DosError::file_not_found,
            record.listing};
}

const ShortNameSlot dot_field = make_slot(".");
const ShortNameSlot dot_dot_field = make_slot("..");

// The drive and directory of the last scan that worked, as a DOS path.
std::string last_listed_directory;

std::string current_dos_directory() {
    std::string directory;
    if (dos_get_current_directory(0, directory) != DosError::ok) return {};
    return std::string(1, char('A' + dos_current_drive())) + ":\\" + directory;
}

NextStep scan_failure() {
    beep(tone_error);
    file_table.scan_failed = true;
    // A directory that cannot be listed: back where the user came from.
    std::string failed = current_dos_directory();
    if (!last_listed_directory.empty() && failed != last_listed_directory) {
        uint8_t drive = uint8_t(last_listed_directory[0] - 'A');
        dos_select_drive(drive);
        if (dos_current_drive() == drive &&
            dos_change_directory(last_listed_directory) == DosError::ok)
            return NextStep::rebuild;
    }
    ++failed_scans;
    dos_select_drive(start_state.start_drive);
    if (failed_scans == 1) return NextStep::rebuild;
    if (failed_scans == 2) {
        // The start drive failed too: its root is the last place worth a try.
        (void)dos_change_directory("\\");
        return NextStep::rebuild;
    }
    return NextStep::stay;
}

std::size_t leading_dot_entries() {
    std::size_t count = 0;
    for (uint32_t dot : {dot_entry, dot_dot_entry}) {
        if (count < file_table.group_count && file_table.entries[count].listed == dot) ++count;
    }
    return count;
}

} // namespace

const ShortNameSlot& file_entry_field(const FileEntry& e) {
    if (e.listed == dot_entry) return dot_field;
    if (e.listed == dot_dot_entry) return dot_dot_field;
    return file_table.listing->short_names[e.listed];
}

std::string file_entry_name(const FileEntry& e) {
    return std::string(slot_text(file_entry_field(e)));
}

std::string_view file_entry_real_name(const FileEntry& e) {
    if (e.listed == dot_entry) return ".";
    if (e.listed == dot_dot_entry) return "..";
    return file_table.listing->name(e.listed);
}

uint8_t file_entry_attributes(const FileEntry& e) {
    bool dot = e.listed == dot_entry || e.listed == dot_dot_entry;
    EntryKind kind = dot ? EntryKind::directory : file_table.listing->kind(e.listed);
    return attributes_of_kind(kind, file_entry_real_name(e));
}

std::string text_in_field(std::string_view host_text, std::size_t room) {
    std::string shown = host_text_to_cp437(host_text);
    if (room > 0 && shown.size() > room) shown = shown.substr(0, room - 1) + '\xAF';
    return shown;
}

std::string current_name_in_field(std::size_t room) { return text_in_field(current_name, room); }

void blank_name_buffer() { current_name.clear(); }

bool append_found_entry(bool files_pass, const DosFindRecord& record) {
    bool is_directory_entry = record.attributes == dos_attr_directory;
    if (is_directory_entry == files_pass) return false;
    if (file_table.entries.empty() && file_table.listing)
        file_table.entries.reserve(file_table.listing->size() + 2);
    file_table.entries.push_back({record.listing_entry});
    ++file_table.total_count;
    ++file_table.group_count;
    file_list.list_not_empty = true;
    return true;
}

void show_free_space() {
    ScopedDrawingState saved{DrawingPart::cursor | DrawingPart::attr};
    current_attr = settings.color_highlight;
    put_string_at(1, 65, std::string(14, ' '));
    uint64_t bytes = 0;
    if (dos_free_space(0, bytes) == DosError::ok) {
        shown_free_space = bytes;
    } else {
        beep(tone_error);
        beep(tone_error);
    }
    current_attr = settings.color_mark;
    set_cursor(1, 69);
    put_text(split_number_field(shown_free_space, 4));
}

NextStep scan_directory() {
    file_table = FileTable{};
    ListingHold one_read;
    uint16_t saved_length = settings.sort_key_length;
    uint16_t saved_offset = settings.sort_key_offset;
    settings.sort_key_length = 8;
    settings.sort_key_offset = 0;
    file_list.page_full = false;
    show_free_space();

    bool ok = run_pass(false).ok;
    file_table.file_group_start = file_table.entries.size();
    // "." and ".." stay the first two entries in every sort mode: a name such as "#notes"
    // sorts before them in byte order.
    std::size_t dots = leading_dot_entries();
    sort_group(dots, file_table.group_count - dots, false);
    settings.sort_key_length = saved_length;
    settings.sort_key_offset = saved_offset;
    if (!ok) {
        file_table.group_count = 0;
        return scan_failure();
    }
    file_table.group_count = 0;
    PassOutcome files = run_pass(true);
    if (!files.ok) return scan_failure();
    // The directory changed between the passes although it was read in one hold: read it
    // again as a whole.
    if (files.listing != file_table.listing) return NextStep::rebuild;
    failed_scans = 0;
    last_listed_directory = current_dos_directory();
    return NextStep::stay;
}

void file_table_reset_state() {
    file_table = FileTable{};
    current_name.clear();
    shown_free_space = 0;
    failed_scans = 0;
    last_listed_directory.clear();
}
