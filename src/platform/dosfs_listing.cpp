/*
 * Reads directories into shared listings of names, DOS short names and kinds, and keeps the most
 * recently used ones for reuse. read_listing identifies a directory by device and inode and trusts
 * a kept listing only while its mtime is unchanged and was old enough when read. Lookups try the
 * aliases first, then an index of uppercased names built on first need. Sizes, times and
 * attributes are not part of a listing; read_entry_facts asks for them entry by entry. The cache
 * and the read count are module state without a lock.
 */
#include "platform/dosfs_listing.h"

#include "platform/alias.h"
#include "platform/dosfs_posix.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Shared ownership lets a caller go on using a listing after it has been pushed out or the cache
// cleared.
std::vector<std::shared_ptr<const DirListing>> cache; // most recently used first
uint64_t read_count = 0;

// Follows the link, so a link to a directory is listed as a directory.
EntryKind kind_of_link_target(int dir_fd, const char* name) {
    struct stat st {};
    if (fstatat(dir_fd, name, &st, 0) != 0) return EntryKind::file; // dangling or a loop
    return kind_of_mode(st.st_mode);
}

// d_type usually spares a stat for each entry. File systems that leave it unknown reach the
// default case, which looks at the entry itself first and then resolves a link as above.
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
    default: {
        struct stat st {};
        if (fstatat(dir_fd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) return EntryKind::file;
        if (S_ISLNK(st.st_mode)) return kind_of_link_target(dir_fd, entry.d_name);
        return kind_of_mode(st.st_mode);
    }
    }
}

// An mtime of 10.05 s read at 10.10 s is too fresh, as 10.15 is not below 10.10; read at 10.20 s
// it passes. An mtime of exactly 10 s needs a read later than 12 s.
bool was_stable_before(const timespec& mtime, const timespec& read_start) {
    int64_t margin = mtime.tv_nsec == 0 ? racy_margin_whole_seconds_ns : racy_margin_ns;
    int64_t changed = int64_t(mtime.tv_sec) * 1'000'000'000 + mtime.tv_nsec;
    int64_t read = int64_t(read_start.tv_sec) * 1'000'000'000 + read_start.tv_nsec;
    return changed + margin < read;
}

bool is_dot_entry(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

void build_alias_index(DirListing& listing) {
    for (uint32_t i = 0; i < listing.entries.size(); ++i) {
        const ListedEntry& entry = listing.entries[i];
        // Only names that differ from their short form need an alias; the others are found through
        // the uppercase index.
        if (entry.short_name != entry.name) listing.by_alias.try_emplace(entry.short_name, i);
    }
}

// Names differing only in case share one key, and the smallest in byte order wins whatever order
// readdir gave: README before readme.
void index_upper_names(const DirListing& listing) {
    if (listing.upper_names_indexed) return;
    listing.by_upper_name.reserve(listing.entries.size());
    for (uint32_t i = 0; i < listing.entries.size(); ++i) {
        auto [it, fresh] = listing.by_upper_name.try_emplace(upper_ascii(listing.entries[i].name), i);
        if (!fresh && listing.entries[i].name < listing.entries[it->second].name) it->second = i;
    }
    listing.upper_names_indexed = true;
}

DosError read_entries(int dir_fd, DirListing& listing) {
    // A descriptor of its own: closedir closes it, and reading does not move the position of the
    // caller's dir_fd.
    int fd = openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return dos_error_from_errno(errno);
    DIR* dir = fdopendir(fd);
    if (!dir) {
        // Saved because close may overwrite errno. A failed fdopendir leaves the descriptor to be
        // closed here.
        int error = errno;
        close(fd);
        return dos_error_from_errno(error);
    }
    std::vector<std::string> names;
    std::vector<EntryKind> kinds;
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!is_dot_entry(entry->d_name)) {
            names.emplace_back(entry->d_name);
            kinds.push_back(kind_of_dirent(dirfd(dir), *entry));
        }
        // readdir returns null both at the end and on an error, and only errno tells them apart.
        // It is cleared again each round because the stat calls in kind_of_dirent may have set it.
        errno = 0;
    }
    int error = errno;
    closedir(dir);
    if (error != 0) return dos_error_from_errno(error);

    std::vector<std::string> short_names = build_short_names(names);
    listing.entries.resize(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // names, short_names and kinds run in parallel by index; the names may be moved out only
        // now that the short names have been built from them.
        listing.entries[i] = {std::move(names[i]), std::move(short_names[i]), kinds[i]};
    }
    build_alias_index(listing);
    return dos_ok;
}

} // namespace

DosError read_listing(int dir_fd, std::shared_ptr<const DirListing>& listing) {
    struct stat st {};
    if (fstat(dir_fd, &st) != 0) return dos_error_from_errno(errno);
    for (auto it = cache.begin(); it != cache.end(); ++it) {
        const DirListing& old = **it;
        if (old.device != st.st_dev || old.inode != st.st_ino) continue;
        if (old.reusable && old.mtime_seconds == st.st_mtim.tv_sec &&
            old.mtime_nanoseconds == st.st_mtim.tv_nsec) {
            listing = *it;
            // listing already holds a reference, so the erase does not destroy the object; it is
            // then put back at the front.
            cache.erase(it);
            cache.insert(cache.begin(), listing);
            return dos_ok;
        }
        // This directory's listing is outdated or was read too soon after a change. Leaving the
        // loop at once is required, as the erase invalidates the iterator.
        cache.erase(it);
        break;
    }

    // Both the mtime and this time are taken before the entries are read, so a change during the
    // read counts as later than the listing.
    timespec started{};
    clock_gettime(CLOCK_REALTIME, &started);
    auto fresh = std::make_shared<DirListing>();
    fresh->device = st.st_dev;
    fresh->inode = st.st_ino;
    fresh->mtime_seconds = st.st_mtim.tv_sec;
    fresh->mtime_nanoseconds = st.st_mtim.tv_nsec;
    fresh->reusable = was_stable_before(st.st_mtim, started);
    // On failure the caller's listing stays as it was and nothing enters the cache.
    if (DosError error = read_entries(dir_fd, *fresh); error != dos_ok) return error;
    ++read_count;

    listing = fresh;
    // A listing that is not reusable is stored too; the next request for its directory replaces
    // it.
    cache.insert(cache.begin(), listing);
    if (cache.size() > cached_listings) cache.pop_back();
    return dos_ok;
}

// No alias equals a real 8.3 name in any letter case, so an alias found stands alone.
const ListedEntry* find_listed(const DirListing& listing, std::string_view typed) {
    std::string upper = upper_ascii(typed);
    if (auto alias = listing.by_alias.find(upper); alias != listing.by_alias.end())
        return &listing.entries[alias->second];
    // Reached only when no alias matches, so the index costs nothing until then.
    index_upper_names(listing);
    auto it = listing.by_upper_name.find(upper);
    return it == listing.by_upper_name.end() ? nullptr : &listing.entries[it->second];
}

// find_listed ignores case and accepts aliases, so its hit counts only if the name matches byte
// for byte. With README and readme side by side it yields README, and the scan finds readme.
const ListedEntry* find_exact(const DirListing& listing, std::string_view name) {
    const ListedEntry* listed = find_listed(listing, name);
    if (listed && listed->name == name) return listed;
    for (const ListedEntry& entry : listing.entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

void clear_listing_cache() {
    cache.clear();
}

uint64_t listing_read_count() {
    return read_count;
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
    // The link's target is described where there is one. A dangling link falls back to the link
    // itself and stays a file, with size 0 because its mode is not that of a regular file.
    if (fstatat(dir_fd, name.c_str(), &st, 0) == 0) {
        kind = kind_of_mode(st.st_mode);
    } else if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return dos_error_from_errno(errno);
    }
    facts.attributes = attributes_of_kind(kind, shown_name);
    facts.size = kind == EntryKind::file && S_ISREG(st.st_mode) ? uint64_t(st.st_size) : 0;
    facts.mtime = st.st_mtim.tv_sec;
    // Only a refusal of write access marks the entry read-only; other errors, such as ENOENT for a
    // dangling link, do not. Directories are never marked.
    if (kind != EntryKind::directory && faccessat(dir_fd, name.c_str(), W_OK, 0) != 0 &&
        (errno == EACCES || errno == EROFS || errno == EPERM))
        facts.attributes |= dos_attr_read_only;
    return dos_ok;
}
