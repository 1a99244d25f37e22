/*
 * Turns an open directory into a packed listing and answers lookups in it by real name, by name in
 * another letter case and by alias. read_listing compares the directory's device, inode and mtime
 * with a small cache ordered by recent use, and on a miss reads the entries, packs them and caches
 * the result. The two name indexes are filled in by the first lookup that needs them, so a listing
 * that is only walked never pays for them. The cache, the read count and the hold numbers sit in
 * one global record, which read_listing and ListingHold share without locking.
 */
#include "dosfs/dosfs_listing.h"

#include "dosfs/alias.h"
#include "platform/clock.h"
#include "dosfs/dosfs_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <ctime>

namespace {

// A listing is reused only when the directory's mtime lies further back than one tick of
// the kernel's coarse clock plus the timestamp granularity, so a change made after the
// read can never carry the mtime the read saw. Whole-second mtimes may come from a file
// system that counts in seconds or two (FAT), which needs the longer margin.
constexpr int64_t racy_margin_ns = 100'000'000;
constexpr int64_t racy_margin_whole_seconds_ns = 2'000'000'000;
constexpr std::size_t cached_listings = 4;

// The listings kept and the holds open; listing_reset_state() puts a fresh record in.
struct ListingState {
    std::vector<std::shared_ptr<const DirListing>> cache; // most recently used first
    uint64_t read_count = 0;
    int open_holds = 0;
    uint64_t current_hold = 0; // 0 while no hold is open
    // Only counts up between resets, so the number of a closed hold never matches a later one.
    uint64_t last_hold = 0;
};

ListingState listings;

// Flags of 0 make fstatat follow the link, so a link to a directory is listed as a directory.
EntryKind kind_of_link_target(int dir_fd, const char* name) {
    struct stat st {};
    if (fstatat(dir_fd, name, &st, 0) != 0) return EntryKind::file; // dangling or a loop
    return kind_of_mode(st.st_mode);
}

EntryKind kind_of_dirent(int dir_fd, const dirent& entry) {
    switch (entry.d_type) {
    case DT_DIR:
        return EntryKind::directory;
    case DT_REG:
        return EntryKind::file;
    case DT_CHR:
    case DT_BLK:
    case DT_FIFO:
    case DT_SOCK:
        return EntryKind::system;
    case DT_LNK:
        return kind_of_link_target(dir_fd, entry.d_name);
    // Some file systems leave d_type unknown, so the mode is asked for instead. The link itself is
    // examined first; an entry that vanished since readdir returned it counts as a file rather
    // than failing the whole read.
    default: {
        struct stat st {};
        if (fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::file;
        if (S_ISLNK(st.st_mode)) return kind_of_link_target(dir_fd, entry.d_name);
        return kind_of_mode(st.st_mode);
    }
    }
}

// With an mtime of 100.5 s the margin is 0.1 s: a read begun at 100.55 s is too early, one begun
// at 100.7 s is late enough. With an mtime of exactly 100 s the read must begin after 102 s.
bool was_stable_before(const timespec& mtime, const timespec& read_start) {
    int64_t margin = mtime.tv_nsec == 0 ? racy_margin_whole_seconds_ns : racy_margin_ns;
    int64_t changed = int64_t(mtime.tv_sec) * 1'000'000'000 + mtime.tv_nsec;
    int64_t read = int64_t(read_start.tv_sec) * 1'000'000'000 + read_start.tv_nsec;
    return changed + margin < read;
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// ASCII letters only and independent of the locale; bytes of multibyte characters pass unchanged.
char upper_char(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

// FNV-1a over the upper-case bytes, so a name hashes as its upper-case form does.
std::size_t upper_hash(std::string_view text) {
    uint64_t h = 1469598103934665603ull;
    for (char c : text) h = (h ^ uint8_t(upper_char(c))) * 1099511628211ull;
    return std::size_t(h ^ (h >> 29));
}

// The second argument must already be in upper case; only the first is folded.
bool equal_upper(std::string_view text, std::string_view upper) {
    if (text.size() != upper.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (upper_char(text[i]) != upper[i]) return false;
    return true;
}

// A power of two, so that size - 1 works as a probe mask, and at least twice the entries, so that
// probing always meets a free place. 100 entries give 256 places. An empty directory still gets
// 16, which lets an empty vector mean "not built yet".
std::size_t index_size(std::size_t entries) {
    return std::bit_ceil(std::max<std::size_t>(16, entries * 2));
}

// Adds entry to an open-addressed index under the hash of key; same(other) tells whether
// an entry already there stands for the same key, and keep(other) whether it stays.
template <typename Same, typename Keep>
void index_entry(std::vector<uint32_t>& index, std::string_view key, uint32_t entry, Same same,
                 Keep keep) {
    std::size_t mask = index.size() - 1;
    for (std::size_t at = upper_hash(key) & mask;; at = (at + 1) & mask) {
        if (index[at] == 0) {
            index[at] = entry + 1;
            return;
        }
        if (same(index[at] - 1)) {
            // Replacing in place leaves the probe chain intact, so each key keeps a single place.
            if (!keep(index[at] - 1)) index[at] = entry + 1;
            return;
        }
    }
}

// The first free place ends the search, which is valid because entries are never removed from an
// index. The key must be in upper case, as same() compares against it.
template <typename Same>
uint32_t look_up(const std::vector<uint32_t>& index, std::string_view upper, Same same) {
    std::size_t mask = index.size() - 1;
    for (std::size_t at = upper_hash(upper) & mask; index[at] != 0; at = (at + 1) & mask)
        if (same(index[at] - 1)) return index[at] - 1;
    return no_listed_entry;
}

// Writes a mutable member through a const listing, so lookups in one shared listing must not run
// on two threads at once.
void index_aliases(const DirListing& listing) {
    if (!listing.alias_index.empty()) return;
    listing.alias_index.assign(index_size(listing.size()), 0);
    for (uint32_t i = 0; i < listing.size(); ++i) {
        std::string_view alias = listing.short_name(i);
        // An entry whose alias is its real name is left out; the upper-case name index finds it.
        if (alias == listing.name(i)) continue;
        index_entry(
            listing.alias_index, alias, i,
            [&](uint32_t other) { return listing.short_name(other) == alias; },
            [](uint32_t) { return true; });
    }
}

// Upper-case real names; the first in byte order where several differ only in case.
void index_upper_names(const DirListing& listing) {
    if (!listing.upper_name_index.empty()) return;
    listing.upper_name_index.assign(index_size(listing.size()), 0);
    for (uint32_t i = 0; i < listing.size(); ++i) {
        std::string_view name = listing.name(i);
        std::string upper = upper_ascii(name);
        // For "readme", "Readme" and "README" the place ends up with "README" whatever order
        // readdir gave, since upper-case letters sort first in ASCII.
        index_entry(
            listing.upper_name_index, name, i,
            [&](uint32_t other) { return equal_upper(listing.name(other), upper); },
            [&](uint32_t other) { return listing.name(other) < name; });
    }
}

// Adding "ab" and then "c" gives starts 0 and 3, and name() gets the length 2 as 3 - 0 - 1, the
// last 1 being the zero byte. Kinds fill a byte from its low bits: entry 5 as a directory puts 1
// << 2 into the second byte.
void add_entry(DirListing& listing, std::string_view name, EntryKind kind) {
    std::size_t entry = listing.name_starts.size();
    listing.name_starts.push_back(uint32_t(listing.names.size()));
    listing.names.append(name);
    listing.names += '\0';
    if (entry % 4 == 0) listing.kinds.push_back(0);
    listing.kinds.back() |= uint8_t(uint8_t(kind) << (2 * (entry % 4)));
}

// Must follow the last add_entry, as it makes one slot for each entry present and hands over the
// finished arena and offsets.
void pack_short_names(DirListing& listing) {
    listing.short_names.resize(listing.size());
    build_short_names(listing.names, listing.name_starts, listing.short_names);
}

DosError read_entries(int dir_fd, std::size_t size_hint, DirListing& listing) {
    // Opening "." gives a readable descriptor even where dir_fd is O_PATH, and one with its own
    // read position, so the caller's descriptor is not moved.
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // close may overwrite errno, so it is saved first. The descriptor is closed by hand only
        // here; after a successful fdopendir it belongs to dir and closedir closes it.
        int error = errno;
        close(fd);
        return dos_error_from_errno(error);
    }
    // Room reserved is only address space until it is written; growing copies would not be.
    // The directory's size, a rough measure of its names, sets how much.
    listing.names.reserve(size_hint);
    listing.name_starts.reserve(size_hint / 16);
    listing.kinds.reserve(size_hint / 64);
    // readdir returns null both at the end and on an error, and only errno tells them apart. It is
    // cleared again after each entry because the stat calls in kind_of_dirent may have set it.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!is_dot_entry(entry->d_name))
            add_entry(listing, entry->d_name, kind_of_dirent(dirfd(dir), *entry));
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error != 0) return dos_error_from_errno(error);
    pack_short_names(listing);
    return DosError::ok;
}

} // namespace

ListingHold::ListingHold() {
    // Nested holds share the number of the outermost one, so an inner scan reuses what the outer
    // scan has read.
    if (listings.open_holds++ == 0) listings.current_hold = ++listings.last_hold;
}

ListingHold::~ListingHold() {
    if (--listings.open_holds == 0) listings.current_hold = 0;
}

DosError read_listing(int dir_fd, std::shared_ptr<const DirListing>& listing) {
    struct stat st {};
    // The mtime is taken before the entries are read, so a change during the read leaves the
    // listing with the older mtime and a later call sees the difference.
    if (fstat(dir_fd, &st) != 0) return dos_error_from_errno(errno);
    for (auto it = listings.cache.begin(); it != listings.cache.end(); ++it) {
        const DirListing& old = **it;
        if (old.device != st.st_dev || old.inode != st.st_ino) continue;
        // Both hold numbers are 0 outside any hold, so the test for 0 keeps a listing read without
        // a hold from matching there.
        bool trusted =
            old.reusable || (listings.current_hold != 0 && old.hold == listings.current_hold);
        if (trusted && old.mtime_seconds == st.st_mtim.tv_sec &&
            old.mtime_nanoseconds == st.st_mtim.tv_nsec) {
            // Copied out before the erase, which destroys the cache's own pointer and makes the
            // iterator invalid.
            listing = *it;
            listings.cache.erase(it);
            listings.cache.insert(listings.cache.begin(), listing);
            return DosError::ok;
        }
        // A stale listing leaves the cache here, and the search can stop because a directory has
        // at most one listing in it.
        listings.cache.erase(it);
        break;
    }
    // The old listing of this directory goes before the new one is read, unless a caller
    // still holds it.
    if (listing && listing->device == uint64_t(st.st_dev) && listing->inode == uint64_t(st.st_ino))
        listing.reset();

    // Taken before the read: a time taken afterwards would make the last change look older than it
    // was when reading began.
    timespec started = clock_wall_time();
    auto fresh = std::make_shared<DirListing>();
    fresh->device = st.st_dev;
    fresh->inode = st.st_ino;
    fresh->mtime_seconds = st.st_mtim.tv_sec;
    fresh->mtime_nanoseconds = st.st_mtim.tv_nsec;
    fresh->reusable = was_stable_before(st.st_mtim, started);
    fresh->hold = listings.current_hold;
    // The size hint is kept between 4 KiB and 64 MiB. On an error nothing is cached or counted,
    // and the caller's pointer is either untouched or, if it held this same directory, already
    // null.
    if (DosError error = read_entries(
            dir_fd, std::size_t(std::clamp<off_t>(st.st_size, 4096, off_t(64) << 20)), *fresh);
        error != DosError::ok)
        return error;
    ++listings.read_count;

    listing = fresh;
    listings.cache.insert(listings.cache.begin(), listing);
    // Drops the least recently used listing from the cache only; callers that share it keep it
    // alive.
    if (listings.cache.size() > cached_listings) listings.cache.pop_back();
    return DosError::ok;
}

// kinds must be at least as long as names. The result never enters the cache.
std::shared_ptr<const DirListing> make_listing(std::span<const std::string> names,
                                               std::span<const EntryKind> kinds) {
    auto listing = std::make_shared<DirListing>();
    for (std::size_t i = 0; i < names.size(); ++i) add_entry(*listing, names[i], kinds[i]);
    pack_short_names(*listing);
    return listing;
}

// No alias equals a real 8.3 name in any letter case, so an alias found stands alone.
uint32_t find_listed(const DirListing& listing, std::string_view typed) {
    std::string upper = upper_ascii(typed);
    index_aliases(listing);
    uint32_t alias = look_up(listing.alias_index, upper,
                             [&](uint32_t i) { return listing.short_name(i) == upper; });
    if (alias != no_listed_entry) return alias;
    // Reached only when no alias matched, so the second index is not built for names the first one
    // resolves.
    index_upper_names(listing);
    return look_up(listing.upper_name_index, upper,
                   [&](uint32_t i) { return equal_upper(listing.name(i), upper); });
}

uint32_t find_exact(const DirListing& listing, std::string_view name) {
    // Covers the usual case without a scan. Where names differ only in case, find_listed may
    // return a sibling, such as "README" for "readme", and the loop then looks for the exact
    // bytes.
    uint32_t listed = find_listed(listing, name);
    if (listed != no_listed_entry && listing.name(listed) == name) return listed;
    for (uint32_t i = 0; i < listing.size(); ++i)
        if (listing.name(i) == name) return i;
    return no_listed_entry;
}

// Listings that callers hold, the read count and any open hold are unaffected.
void clear_listing_cache() {
    listings.cache.clear();
}

uint64_t listing_read_count() {
    return listings.read_count;
}

EntryKind kind_of_mode(unsigned mode) {
    if (S_ISDIR(mode)) return EntryKind::directory;
    if (S_ISREG(mode)) return EntryKind::file;
    return EntryKind::system;
}

uint8_t attributes_of_kind(EntryKind kind, std::string_view name) {
    uint8_t attributes = 0;
    if (kind == EntryKind::directory) attributes |= dos_attr_directory;
    if (kind == EntryKind::system) attributes |= dos_attr_system;
    if (name.starts_with('.') && name != "." && name != "..") attributes |= dos_attr_hidden;
    return attributes;
}

DosError read_entry_facts(int dir_fd, const std::string& name, std::string_view shown_name,
                          EntryFacts& facts) {
    struct stat st {};
    EntryKind kind = EntryKind::file;
    if (fstatat(dir_fd, name.c_str(), &st, 0) == 0) {
        kind = kind_of_mode(st.st_mode);
    } else if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return dos_error_from_errno(errno);
    }
    facts.attributes = attributes_of_kind(kind, shown_name);
    facts.size = kind == EntryKind::file && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    facts.mtime = st.st_mtim.tv_sec;
    // Only a refusal of write access sets the bit. A dangling link fails with ENOENT instead and
    // stays writable, and directories are never marked read-only.
    if (kind != EntryKind::directory && faccessat(dir_fd, name.c_str(), W_OK, 0) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM))
        facts.attributes |= dos_attr_read_only;
    return DosError::ok;
}

void listing_reset_state() {
    // A hold still open would later count open_holds down to -1, and the next hold would then get
    // no number.
    listings = ListingState{};
}
