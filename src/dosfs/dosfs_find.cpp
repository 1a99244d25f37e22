// Find first and find next over directory listings.
#include "dosfs/dosfs.h"

#include "dosfs/alias.h"
#include "dosfs/dosfs_listing.h"
#include "dosfs/dosfs_path.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// DOS keeps a search in the caller's record and never hears when it is dropped; the last
// few searches are kept, older ones end as if they had run out.
constexpr std::size_t kept_searches = 8;
// Read-only and archive are not among these bits, so they never keep an entry out of a search.
constexpr uint8_t selective_bits = dos_attr_hidden | dos_attr_system | dos_attr_directory;

// The caller's record holds only the id and the position; what is needed to go on is here. The
// listing is read once at the start, so positions stay valid while the directory changes.
struct DosSearch {
    int id = 0;
    std::shared_ptr<const DirListing> listing;
    std::string pattern;
    DosPattern prepared;
    std::string literal; // upper case, when the pattern has no wildcards: a real name in full
    uint8_t mask = 0;
    bool dot_entries = false;
    bool details = false;
    UniqueFd directory; // for the stat of a search with details
};

// The searches kept and the last number given; dos_find_reset_state() puts a fresh record in.
struct FindState {
    std::vector<DosSearch> searches; // oldest first
    int last_search_id = 0;
};

FindState finds;

// "C:\DOS\*.TXT" splits into "C:\DOS\" and "*.TXT", and "SUB\" into "SUB\" and "*.*". The
// separator stays with the directory, so "\*.C" still names the root and not the current
// directory.
void split_pattern(std::string_view pattern, std::string& directory, std::string& name) {
    pattern = pattern.substr(0, pattern.find('\0'));
    std::size_t cut = pattern.find_last_of("\\/");
    // A drive prefix without a separator ends at its colon: "A:*.C" gives "A:" and "*.C".
    if (cut == std::string_view::npos && pattern.size() >= 2 && pattern[1] == ':') cut = 1;
    if (cut == std::string_view::npos) {
        directory.clear();
        name = pattern;
    } else {
        directory = pattern.substr(0, cut + 1);
        name = pattern.substr(cut + 1);
    }
    if (name.empty()) name = "*.*";
}

// An entry fails when it has a selective bit the mask lacks. A directory (0x10) under mask 0x02
// leaves 0x10 and is refused; under mask 0x12 nothing is left and it fits.
bool fits_mask(uint8_t attributes, uint8_t mask) {
    return (attributes & selective_bits & ~mask) == 0;
}

// Wildcards are tried on the short name only. A pattern without them may also spell the real name
// in full, whatever its ASCII letter case.
bool name_matches(const DosSearch& search, std::string_view name, std::string_view short_name) {
    if (dos_pattern_matches(search.prepared, short_name)) return true;
    return !search.literal.empty() && upper_ascii(name) == search.literal;
}

void fill_name(DosFindRecord& record, std::string_view short_name) {
    std::size_t length = std::min(short_name.size(), record.name.size() - 1);
    std::copy_n(short_name.begin(), length, record.name.begin());
    record.name[length] = '\0';
}

// The search is stored only once it is complete, so an error on the way pushes out no older search
// and leaves the record at -1, an id no search has.
DosError start_search(std::string_view pattern, uint8_t attribute_mask, bool details,
                      DosFindRecord& record) {
    record.search = -1;
    record.next = 0;
    std::string directory_part;
    DosSearch search;
    split_pattern(pattern, directory_part, search.pattern);
    DosDirectory directory;
    if (DosError error = open_dos_directory(directory_part, directory); error != DosError::ok)
        return error == DosError::file_not_found ? DosError::path_not_found : error;
    if (DosError error = read_listing(directory.fd.fd, search.listing); error != DosError::ok)
        return error;
    // Tested after the directory is opened, so a bad path is still reported as such. Only a mask
    // of exactly the volume bit ends here; with other bits beside it the search runs as usual.
    if (attribute_mask == dos_attr_volume) return DosError::no_more_files; // no volume labels here

    if (!has_wildcards(search.pattern)) search.literal = upper_ascii(search.pattern);
    search.prepared = dos_prepare_pattern(search.pattern);
    search.mask = attribute_mask;
    search.dot_entries = !directory.components.empty();
    search.details = details;
    if (details) search.directory = std::move(directory.fd);
    // Ids run from 1 to 0x7FFFFFFF and then start at 1 again, which avoids signed overflow and
    // never yields the -1 of an ended record.
    search.id = finds.last_search_id =
        finds.last_search_id < 0x7FFFFFFF ? finds.last_search_id + 1 : 1;
    if (finds.searches.size() == kept_searches) finds.searches.erase(finds.searches.begin());
    finds.searches.push_back(std::move(search));
    record.search = finds.searches.back().id;
    record.listing = finds.searches.back().listing;
    return dos_find_next(record);
}

} // namespace

DosError dos_find_first(std::string_view pattern, uint8_t attribute_mask, DosFindRecord& record) {
    return start_search(pattern, attribute_mask, false, record);
}

DosError dos_find_first_detailed(std::string_view pattern, uint8_t attribute_mask,
                                 DosFindRecord& record) {
    return start_search(pattern, attribute_mask, true, record);
}

// Positions count the dot entries first: in a subdirectory 0 and 1 are "." and ".." and position 2
// is listing entry 0, while in a root position 0 is already listing entry 0. The position lives in
// the record, so a copy of a record goes on from its own place.
DosError dos_find_next(DosFindRecord& record) {
    auto it = std::find_if(finds.searches.begin(), finds.searches.end(),
                           [&record](const DosSearch& s) { return s.id == record.search; });
    if (it == finds.searches.end()) return DosError::no_more_files;
    const DosSearch& search = *it;
    const DirListing& listing = *search.listing;
    static constexpr std::string_view dot_names[2] = {".", ".."};
    std::size_t dots = search.dot_entries ? 2 : 0;

    for (std::size_t i = record.next; i < dots + listing.size(); ++i) {
        bool dot = i < dots;
        std::string_view name = dot ? dot_names[i] : listing.name(i - dots);
        std::string_view short_name = dot ? dot_names[i] : listing.short_name(i - dots);
        EntryKind kind = dot ? EntryKind::directory : listing.kind(i - dots);
        uint8_t attributes = attributes_of_kind(kind, name);
        // Both tests need only the listing, so a search with details looks up the facts of
        // matching entries alone.
        if (!fits_mask(attributes, search.mask) || !name_matches(search, name, short_name))
            continue;

        EntryFacts facts;
        facts.attributes = attributes;
        // An entry gone since the listing was read keeps the listing's attributes.
        if (search.details)
            (void)read_entry_facts(search.directory.fd, std::string(name), name, facts);
        record.attributes = facts.attributes;
        record.size = facts.size;
        // The caller may pass a used record; without this a search without details would leave the
        // old time and date in it.
        record.time = 0;
        record.date = 0;
        if (search.details) dos_pack_time(facts.mtime, record.time, record.date);
        fill_name(record, short_name);
        record.real_name = name;
        record.listing_entry =
            dot ? uint32_t(i == 0 ? dot_entry : dot_dot_entry) : uint32_t(i - dots);
        record.next = i + 1;
        return DosError::ok;
    }
    // This invalidates `search`, which refers into the vector. With the id at -1, further calls on
    // the record report the end again.
    finds.searches.erase(it);
    record.search = -1;
    return DosError::no_more_files;
}

// A directory that cannot be opened leaves fd at -1, and date_of then returns false for every
// name.
DosDirectoryDates::DosDirectoryDates(std::string_view directory) {
    DosDirectory opened;
    if (open_dos_directory(directory, opened) == DosError::ok) fd = opened.fd.release();
}

DosDirectoryDates::~DosDirectoryDates() {
    if (fd >= 0) close(fd);
}

bool DosDirectoryDates::date_of(std::string_view real_name, uint16_t& date) const {
    std::string name(real_name);
    struct stat st {};
    // AT_EACCESS checks the effective user, as an open would; the default is the real user. `date`
    // is written only when all three tests pass.
    if (fd < 0 || fstatat(fd, name.c_str(), &st, 0) != 0 ||
        faccessat(fd, name.c_str(), R_OK, AT_EACCESS) != 0)
        return false;
    uint16_t time = 0;
    dos_pack_time(st.st_mtim.tv_sec, time, date);
    return true;
}

// Numbering starts at 1 again, so a record from before the reset must not be continued: its id may
// match a new search.
void dos_find_reset_state() {
    finds = FindState{};
}
