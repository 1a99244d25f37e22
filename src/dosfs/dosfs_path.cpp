/*
 * Maps drive letters to mount points and resolves DOS paths to a directory descriptor plus a real
 * name. parse_dos_path turns the text into a drive and a list of parts, walk opens the drive's
 * root and steps through those parts with openat, and find_real_name matches typed names on the
 * way. Parts already known to be real skip that matching. The shared state is the drive table in
 * `drives`, filled on first use, whose current drive and directories supply whatever a path leaves
 * out.
 */
#include "dosfs/dosfs_path.h"

#include "dosfs/alias.h"
#include "dosfs/dosfs_listing.h"
#include "dosfs/dosfs_mounts.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

constexpr uint8_t drive_c = 2;

// The drive table, mapped on first use; drive_table_reset_state() puts a fresh record in.
struct DriveState {
    DosDriveTable table;
    // While false, the next drive_table() call maps the drives afresh.
    bool ready = false;
};

DriveState drives;

bool is_separator(char c) {
    return c == '\\' || c == '/';
}

bool is_letter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::vector<std::string> split_posix_path(std::string_view path) {
    std::vector<std::string> parts;
    for (std::string_view part : split_fields(path, "/")) parts.emplace_back(part);
    return parts;
}

// A file that cannot be opened gives an empty text, and a read error keeps what came before it.
// For the mounts, an empty text leaves C: as the one mapped drive.
std::string read_whole_file(const char* path) {
    std::string text;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[8192];
    for (;;) {
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, std::size_t(n));
    }
    close(fd);
    return text;
}

std::string working_directory() {
    char* cwd = getcwd(nullptr, 0);
    if (!cwd) return {};
    std::string path(cwd);
    std::free(cwd);
    return path;
}

bool is_directory(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/" needs its own case: the general test would look for a slash at index 1 of "/home" and find
// "h".
bool mount_covers(std::string_view mount, std::string_view path) {
    if (mount == "/") return path.starts_with('/');
    return path.starts_with(mount) && (path.size() == mount.size() || path[mount.size()] == '/');
}

// The longest mount point covering the working directory wins. In "/media/usb/docs" both "/"
// (length 1) and "/media/usb" (length 10) match, so the latter's drive becomes current, with
// "docs" as its directory.
void make_working_directory_current() {
    std::string cwd = working_directory();
    if (!cwd.starts_with('/')) return; // unknown, or outside our root
    std::size_t best_length = 0;
    for (uint8_t d = 0; d < drives.table.drives.size(); ++d) {
        const auto& drive = drives.table.drives[d];
        if (!drive || !mount_covers(drive->mount_point, cwd)) continue;
        if (drive->mount_point.size() < best_length) continue;
        best_length = drive->mount_point.size();
        drives.table.current = d;
    }
    // The current drive is mapped by now: reset_drive_table fills C: and selects it before calling
    // this, and the loop picks mapped drives.
    DosDrive& drive = *drives.table.drives[drives.table.current];
    drive.current = split_posix_path(std::string_view(cwd).substr(drive.mount_point.size()));
}

struct TypedPart {
    std::string name;
    bool real = false; // a real name already (from a current directory), not looked up
};

struct ParsedPath {
    uint8_t drive = drive_c;
    std::vector<TypedPart> parts;
    // Neither text nor a drive letter nor exact names; resolve_dos_entry rejects such a path,
    // while open_dos_directory takes it as the current directory.
    bool empty = false;
    bool dot_entry = false;
    bool trailing_separator = false;
};

// The exact real names after a path's first zero byte, each after the mark of
// dos_exact_path (none when the zero is a plain end); false when one is empty.
bool split_exact_names(std::string_view marked, std::vector<std::string_view>& names) {
    while (marked.starts_with(exact_name_mark)) {
        marked.remove_prefix(exact_name_mark.size());
        // The next mark ends this name and stays in `marked`, so the loop condition finds it
        // again.
        std::size_t end = marked.find(exact_name_mark);
        std::string_view name = marked.substr(0, end);
        if (name.empty()) return false;
        names.push_back(name);
        marked = end == std::string_view::npos ? std::string_view{} : marked.substr(end);
    }
    return true;
}

// Splits at "\" and "/" and applies "." and ".." as names, from the drive's current
// directory unless the path starts at the root. ".." at the root stays at the root.
// A path ends at its first zero byte, as DOS has it; after the mark of dos_exact_path
// come exact real names, the last parts.
DosError parse_dos_path(std::string_view path, ParsedPath& parsed) {
    std::size_t zero = path.find('\0');
    std::vector<std::string_view> exact_names;
    if (zero != std::string_view::npos && !split_exact_names(path.substr(zero), exact_names))
        return DosError::path_not_found;
    path = path.substr(0, zero);
    parsed.drive = drive_table().current;
    if (path.size() >= 2 && path[1] == ':' && is_letter(path[0])) {
        // Clearing bit 0x20 makes the letter upper case: "d" is 0x64, becomes 0x44, and less "A"
        // (0x41) gives drive 3.
        parsed.drive = uint8_t((path[0] & ~0x20) - 'A');
        path.remove_prefix(2);
        if (!mapped_drive(parsed.drive)) return DosError::invalid_drive;
        // A bare "D:" names a directory without an entry name, so it is flagged like a path ending
        // in ".".
        parsed.dot_entry = path.empty();
    } else {
        parsed.empty = path.empty();
    }
    bool absolute = !path.empty() && is_separator(path.front());
    if (!absolute) {
        // With WORK as the current directory of D:, "D:DOCS" becomes WORK (real) and DOCS (typed),
        // and only DOCS is looked up.
        for (const std::string& name : mapped_drive(parsed.drive)->current)
            parsed.parts.push_back({name, true});
    }
    std::size_t pos = 0;
    while (pos < path.size()) {
        while (pos < path.size() && is_separator(path[pos])) ++pos;
        std::size_t end = pos;
        while (end < path.size() && !is_separator(path[end])) ++end;
        if (end == pos) break;
        std::string_view token = path.substr(pos, end - pos);
        pos = end;
        // Each token overwrites the flag, so the last one decides: "A\.." sets it and "..\A"
        // clears it.
        parsed.dot_entry = token == "." || token == "..";
        if (token == "..") {
            // The part is dropped before anything is opened, so "X\..\A" resolves to A even when X
            // does not exist.
            if (!parsed.parts.empty()) parsed.parts.pop_back();
        } else if (token != ".") {
            parsed.parts.push_back({std::string(token), false});
        }
    }
    // The length test keeps a lone "\", which is the root itself, from counting as a trailing
    // separator.
    parsed.trailing_separator = path.size() > 1 && is_separator(path.back());
    for (std::string_view name : exact_names) parsed.parts.push_back({std::string(name), true});
    if (!exact_names.empty()) {
        parsed.empty = false;
        parsed.dot_entry = false;
        parsed.trailing_separator = false;
    }
    return DosError::ok;
}

// Maps a failed directory open. A missing component is a path error here, whereas
// dos_error_from_errno reports ENOENT as a missing file.
DosError walk_error(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return DosError::access_denied;
    case EMFILE:
    case ENFILE:
        return DosError::too_many_open_files;
    default:
        return DosError::path_not_found;
    }
}

DosError open_drive_root(uint8_t drive, DosDirectory& directory) {
    const DosDrive* mapped = mapped_drive(drive);
    if (!mapped) return DosError::invalid_drive;
    // O_PATH yields a descriptor that serves as a base for openat and fstatat without needing read
    // permission on the directory.
    int fd = open(mapped->mount_point.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return walk_error(errno);
    directory.drive = drive;
    directory.components.clear();
    directory.fd.reset(fd);
    return DosError::ok;
}

// Moves the walk down one level. The descriptor and the component list change together and only
// after the open succeeds, so a failure leaves the directory at the last level reached.
DosError step_into(DosDirectory& directory, const TypedPart& part) {
    std::string real = part.name;
    if (!part.real) {
        DosError error = find_real_name(directory.fd.fd, part.name, real);
        if (error == DosError::file_not_found) return DosError::path_not_found;
        if (error != DosError::ok) return error;
    }
    int fd = openat(directory.fd.fd, real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return walk_error(errno);
    directory.fd.reset(fd);
    directory.components.push_back(std::move(real));
    return DosError::ok;
}

// Steps through the first `count` parts, which lets a caller stop at the parent of the last name.
DosError walk(uint8_t drive, const std::vector<TypedPart>& parts, std::size_t count,
              DosDirectory& directory) {
    if (DosError error = open_drive_root(drive, directory); error != DosError::ok) return error;
    for (std::size_t i = 0; i < count; ++i) {
        if (DosError error = step_into(directory, parts[i]); error != DosError::ok) return error;
    }
    return DosError::ok;
}

bool names_directory(int dir_fd, const std::string& name) {
    struct stat st {};
    // Flags of 0 follow links, so a link to a directory counts as one.
    return fstatat(dir_fd, name.c_str(), &st, 0) == 0 && S_ISDIR(st.st_mode);
}

// An exact name is never looked up: it exists as it stands, or it is new.
DosError check_exact_entry(DosLastName last, DosEntry& entry) {
    struct stat st {};
    // Links are not followed, so a dangling link still exists as an entry.
    if (fstatat(entry.parent.fd.fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        entry.exists = true;
        return DosError::ok;
    }
    if (errno == EACCES || errno == EPERM) return DosError::access_denied;
    return last == DosLastName::must_exist ? DosError::file_not_found : DosError::ok;
}

} // namespace

DosDriveTable& drive_table() {
    if (!drives.ready) reset_drive_table();
    return drives.table;
}

void drive_table_reset_state() {
    drives = DriveState{};
}

void reset_drive_table() {
    drives.table = DosDriveTable{};
    drives.ready = true;
    drives.table.drives[drive_c] = DosDrive{"/", {}};
    uint8_t letter = drive_c + 1;
    for (std::string& point : choose_drive_mounts(read_whole_file("/proc/self/mounts"))) {
        if (letter >= drives.table.drives.size()) break;
        // A mount point that is not a reachable directory uses up no letter; the next one takes
        // it.
        if (is_directory(point)) drives.table.drives[letter++] = DosDrive{std::move(point), {}};
    }
    drives.table.current = drive_c;
    // This must come last, since it searches the drives mapped above.
    make_working_directory_current();
}

// The pointer leads into the shared table, so it must not be kept across a reset. A number out of
// range gives nullptr like an unmapped letter.
DosDrive* mapped_drive(uint8_t drive) {
    DosDriveTable& t = drive_table();
    if (drive >= t.drives.size() || !t.drives[drive]) return nullptr;
    return &*t.drives[drive];
}

// Gaps count too: with only C: mapped the result is 3.
uint8_t mapped_drive_count() {
    DosDriveTable& t = drive_table();
    uint8_t count = 0;
    for (uint8_t d = 0; d < t.drives.size(); ++d) {
        if (t.drives[d]) count = uint8_t(d + 1);
    }
    return count;
}

// The components are taken as real names and opened exactly, without any matching of case or
// alias.
DosError open_drive_directory(uint8_t drive, const std::vector<std::string>& components,
                              DosDirectory& directory) {
    if (DosError error = open_drive_root(drive, directory); error != DosError::ok) return error;
    for (const std::string& name : components) {
        if (DosError error = enter_directory(directory, name); error != DosError::ok) return error;
    }
    return DosError::ok;
}

DosError enter_directory(DosDirectory& directory, const std::string& real_name) {
    return step_into(directory, {real_name, true});
}

DosError open_dos_directory(std::string_view path, DosDirectory& directory) {
    ParsedPath parsed;
    if (DosError error = parse_dos_path(path, parsed); error != DosError::ok) return error;
    return walk(parsed.drive, parsed.parts, parsed.parts.size(), directory);
}

DosError resolve_dos_entry(std::string_view path, DosLastName last, DosEntry& entry) {
    ParsedPath parsed;
    if (DosError error = parse_dos_path(path, parsed); error != DosError::ok) return error;
    if (parsed.empty) return DosError::path_not_found;
    entry.dot_entry = parsed.dot_entry;
    // No parts are left for "\" or for ".." steps that reach the root, so the root stands as its
    // own parent.
    if (parsed.parts.empty()) {
        entry.drive_root = true;
        entry.exists = true;
        entry.name.assign(1, '.'); // not = ".": a false -Wrestrict alarm of GCC 12
        return walk(parsed.drive, parsed.parts, 0, entry.parent);
    }
    std::size_t count = parsed.parts.size() - 1;
    if (DosError error = walk(parsed.drive, parsed.parts, count, entry.parent);
        error != DosError::ok)
        return error;

    const TypedPart& final_part = parsed.parts.back();
    entry.name = final_part.name;
    entry.typed_name = final_part.name;
    if (final_part.real) return check_exact_entry(last, entry);
    DosError error = find_real_name(entry.parent.fd.fd, final_part.name, entry.name);
    if (error == DosError::ok) {
        entry.exists = true;
        // "FILE.TXT\" fails when FILE.TXT is a plain file, because the trailing separator asks for
        // a directory.
        if (parsed.trailing_separator && !names_directory(entry.parent.fd.fd, entry.name))
            return DosError::path_not_found;
        return DosError::ok;
    }
    // With may_be_new only "file not found" leads on to a new name; an access error is still
    // returned.
    if (error != DosError::file_not_found || last == DosLastName::must_exist) return error;
    // A new name: as typed, without the blanks a DOS name cannot end in, and no wildcards.
    std::size_t end = final_part.name.find_last_not_of(' ');
    if (end == std::string::npos || has_wildcards(final_part.name)) return DosError::path_not_found;
    entry.name = final_part.name.substr(0, end + 1);
    return DosError::ok;
}

namespace {

// Opens the directory `name` (a typed name: its real name when one matches) below a
// walked directory, made first when nothing of that name is there; 0 or an errno.
int enter_or_make(DosDirectory& directory, const TypedPart& part) {
    std::string real = part.name;
    bool listed = part.real || find_real_name(directory.fd.fd, part.name, real) == DosError::ok;
    // A failed lookup leaves `real` as typed, and that name is created. EEXIST is tolerated
    // because the directory may have appeared since the lookup; the open below settles whether it
    // can be entered.
    if (!listed && mkdirat(directory.fd.fd, real.c_str(), 0700) != 0 && errno != EEXIST)
        return errno;
    int fd = openat(directory.fd.fd, real.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    directory.fd.reset(fd);
    directory.components.push_back(std::move(real));
    return 0;
}

} // namespace

int make_parent_directories(std::string_view path) {
    ParsedPath parsed;
    if (parse_dos_path(path, parsed) != DosError::ok) return ENOENT;
    DosDirectory directory;
    if (open_drive_root(parsed.drive, directory) != DosError::ok) return ENOENT;
    // Writing i + 1 on the left avoids size() - 1, which would wrap around for a path without
    // parts.
    for (std::size_t i = 0; i + 1 < parsed.parts.size(); ++i)
        if (int error = enter_or_make(directory, parsed.parts[i])) return error;
    return 0;
}

// Tries the exact name first, so it wins over a match from the listing, and repeats both steps
// once without trailing blanks. "NAME  " is thus tried as it stands and then as "NAME". `real` is
// written only on success.
DosError find_real_name(int dir_fd, std::string_view typed, std::string& real) {
    std::string name(typed);
    for (;;) {
        struct stat st {};
        if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            real = name;
            return DosError::ok;
        }
        if (errno == EACCES || errno == EPERM) return DosError::access_denied;
        std::shared_ptr<const DirListing> listing;
        // A directory that cannot be listed counts as having no match, so the search goes on to
        // the trimmed name.
        if (read_listing(dir_fd, listing) == DosError::ok) {
            if (uint32_t listed = find_listed(*listing, name); listed != no_listed_entry) {
                real = listing->name(listed);
                return DosError::ok;
            }
        }
        // Names read back from a list come padded with blanks, which no DOS name ends in.
        std::size_t end = name.find_last_not_of(' ');
        // Stops when the name is empty or all blanks, or has no trailing blank left to cut, which
        // bounds the loop to two passes.
        if (end == std::string::npos || end + 1 == name.size()) return DosError::file_not_found;
        name.resize(end + 1);
    }
}

// Every component becomes an exact name, so "/home/Me" is "C:\" followed by a marked "home" and a
// marked "Me". A ".." is kept as a name and left to openat, which resolves it after following
// links; parse_dos_path would cancel it textually.
std::string dos_path_of_host(std::string_view host_path) {
    std::string absolute(host_path);
    if (!host_path.starts_with('/')) absolute = working_directory() + "/" + absolute;
    // C: is the root of the file system; the names are taken exactly as they stand.
    std::string path = "C:\\";
    for (const std::string& name : split_posix_path(absolute)) {
        if (name == ".") continue;
        path += exact_name_mark;
        path += name;
    }
    return path;
}
