/*
 * Collects directory search results into a listing and answers for the names and attributes of its
 * entries. An entry holds an index into dir or one of two dot marks, which are no indices and so
 * are tested before dir is read. read_pass adds to the counts without resetting them.
 */
#include "model/listing.h"

#include "dosfs/dosfs_listing.h"

namespace {

const ShortNameSlot dot_field = make_slot(".");
const ShortNameSlot dot_dot_field = make_slot("..");

bool is_dot(const FileEntry& e) {
    return e.listed == dot_entry || e.listed == dot_dot_entry;
}

} // namespace

const ShortNameSlot& Listing::field(const FileEntry& e) const {
    if (e.listed == dot_entry) return dot_field;
    if (e.listed == dot_dot_entry) return dot_dot_field;
    return dir->short_names[e.listed];
}

std::string Listing::alias(const FileEntry& e) const {
    return std::string(slot_text(field(e)));
}

std::string_view Listing::real_name(const FileEntry& e) const {
    if (e.listed == dot_entry) return ".";
    if (e.listed == dot_dot_entry) return "..";
    return dir->name(e.listed);
}

uint8_t Listing::attributes(const FileEntry& e) const {
    EntryKind kind = is_dot(e) ? EntryKind::directory : dir->kind(e.listed);
    return attributes_of_kind(kind, real_name(e));
}

bool append_found_entry(Listing& listing, bool files_pass, const DosFindRecord& record) {
    // The search can return both kinds, so each pass drops the other's: a directory in the files
    // pass makes both sides true and is rejected.
    bool is_directory_entry = record.attributes == dos_attr_directory;
    if (is_directory_entry == files_pass) return false;
    if (listing.entries.empty() && listing.dir) listing.entries.reserve(listing.dir->size() + 2);
    listing.entries.push_back({record.listing_entry});
    ++listing.total_count;
    ++listing.group_count;
    return true;
}

PassOutcome read_pass(Listing& listing, std::string_view pattern, bool files_pass) {
    DosFindRecord record;
    DosError e = dos_find_first(pattern, files_pass ? 0 : dos_attr_directory, record);
    // The first pass fixes the listing that the indices refer to.
    if (!listing.dir) listing.dir = record.listing;
    // Entries name places in one listing: a pass over another one adds nothing.
    bool same_listing = record.listing == listing.dir;
    while (e == DosError::ok && same_listing) {
        append_found_entry(listing, files_pass, record);
        e = dos_find_next(record);
    }
    // When the listing differs, the loop is skipped and ok can still be true; the returned listing
    // lets the caller notice.
    return {e == DosError::ok || e == DosError::no_more_files || e == DosError::file_not_found,
            record.listing};
}

std::size_t leading_dot_entries(const Listing& listing) {
    std::size_t count = 0;
    for (uint32_t dot : {dot_entry, dot_dot_entry}) {
        // The count is also the next index: "." and ".." in front give 2, one of them gives 1,
        // neither gives 0.
        if (count < listing.group_count && listing.entries[count].listed == dot) ++count;
    }
    return count;
}
