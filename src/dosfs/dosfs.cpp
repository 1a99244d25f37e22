// Drives, directories and entries by path. Handles, searches and dates are in the other
// dosfs_*.cpp files.
#include "dosfs/dosfs.h"

#include "dosfs/alias.h"
#include "dosfs/dosfs_listing.h"
#include "dosfs/dosfs_path.h"
#include "dosfs/dosfs_posix.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// Directory services say "path not found" where file services say "file not found".
DosError as_path_error(DosError error) {
    return error == DosError::file_not_found ? DosError::path_not_found : error;
}

// 0 = the current drive, 1 = A:.
uint8_t drive_of_number(uint8_t drive) {
    // The result counts from 0 as the drive table does: 3 (C:) becomes 2, while 0 gives the
    // current drive.
    return drive == 0 ? drive_table().current : uint8_t(drive - 1);
}

// No backslash stands at either end: {"SRC", "LIB"} gives "SRC\LIB", and a drive's root, having no
// names, gives an empty text.
std::string join_names(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) {
        if (!text.empty()) text += '\\';
        text += name;
    }
    return text;
}

std::vector<std::string> components_of(const DosEntry& entry) {
    std::vector<std::string> components = entry.parent.components;
    // For a drive's root the parent is the root itself, so there is no last name to add.
    if (!entry.drive_root) components.push_back(entry.name);
    return components;
}

// The list name of a directory's subdirectory. Where the directory cannot be read, the
// alias is the one the name would get on its own.
std::string short_name_in(const DosDirectory& directory, bool readable, const std::string& name) {
    if (is_short_name(name)) return name;
    std::shared_ptr<const DirListing> listing;
    // An alias number depends on the other names in the directory, so the whole listing is needed
    // to give the same alias a search would show.
    if (readable && read_listing(directory.fd.fd, listing) == DosError::ok) {
        if (uint32_t entry = find_exact(*listing, name); entry != no_listed_entry)
            return std::string(listing->short_name(entry));
    }
    return build_short_names({{name}}).front();
}

bool same_directory(int a, int b) {
    struct stat sa {
    }, sb{};
    // An inode number is unique only within its file system, so the device is compared too. If
    // either directory cannot be examined the answer is false, and dos_rename then treats the
    // target as taken.
    return fstat(a, &sa) == 0 && fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// Facts that cannot be read count as not read-only; the caller goes on, and its own system call
// decides.
bool is_read_only_file(const DosEntry& entry) {
    EntryFacts facts;
    return read_entry_facts(entry.parent.fd.fd, entry.name, entry.name, facts) == DosError::ok &&
           (facts.attributes & dos_attr_read_only);
}

DosError rename_error(int error) {
    // EINVAL: a directory moved into itself; DOS refuses such a name.
    return error == EINVAL ? DosError::access_denied : as_path_error(dos_error_from_errno(error));
}

DosError rename_entry(const DosEntry& from, const DosEntry& to) {
    // RENAME_NOREPLACE lets the kernel test and rename in one step, so a target that appears after
    // the caller's own check is not overwritten.
    if (renameat2(from.parent.fd.fd, from.name.c_str(), to.parent.fd.fd, to.name.c_str(),
                  RENAME_NOREPLACE) == 0)
        return DosError::ok;
    // EINVAL can mean an unsupported flag or a directory moved into itself. The plain rename below
    // tells them apart: in the second case it fails with EINVAL again, which rename_error turns
    // into access denied.
    if (errno != EINVAL && errno != ENOSYS) return rename_error(errno);
    // A file system without no-replace renames; the target was free a moment ago.
    if (renameat(from.parent.fd.fd, from.name.c_str(), to.parent.fd.fd, to.name.c_str()) == 0)
        return DosError::ok;
    return rename_error(errno);
}

} // namespace

void dos_init() {
    reset_drive_table();
    clear_listing_cache();
}

void dos_reset_state() {
    dos_handles_reset_state();
    dos_find_reset_state();
    listing_reset_state();
    drive_table_reset_state();
}

uint8_t dos_current_drive() {
    return drive_table().current;
}

// The result is the drive count whether or not the change worked; a caller learns of success by
// asking dos_current_drive. The process's working directory moves along with the current drive.
uint8_t dos_select_drive(uint8_t drive) {
    if (DosDrive* mapped = mapped_drive(drive)) {
        DosDirectory directory;
        if (open_drive_directory(drive, mapped->current, directory) != DosError::ok) {
            // The directory has gone; the drive's root is what is left of it.
            if (open_drive_directory(drive, {}, directory) == DosError::ok) mapped->current.clear();
        }
        // The drive becomes current only after fchdir has succeeded, so the table and the working
        // directory do not drift apart.
        if (directory.fd.valid() && fchdir(directory.fd.fd) == 0) drive_table().current = drive;
    }
    return mapped_drive_count();
}

uint8_t dos_drive_count() {
    return mapped_drive_count();
}

bool dos_drive_valid(uint8_t drive) {
    return mapped_drive(drive) != nullptr;
}

// The result has neither drive letter nor leading backslash and is empty at the root. For the
// names "src", "a\b" and "lib", "src" is copied, the walk then opens the root and enters "src" to
// find the alias of "a\b", and "lib" is copied again.
DosError dos_get_current_directory(uint8_t drive, std::string& directory) {
    uint8_t number = drive_of_number(drive);
    const DosDrive* mapped = mapped_drive(number);
    if (!mapped) return DosError::invalid_drive;
    // Real names where a path can carry them, so the path keeps naming this directory when
    // the aliases around it change; an alias only for a name with a backslash in it.
    directory.clear();
    DosDirectory walked;
    bool walking = false, readable = false;
    for (const std::string& name : mapped->current) {
        if (!directory.empty()) directory += '\\';
        if (name.find('\\') == std::string::npos) {
            directory += name;
        } else {
            // Directories are opened only once a name needs an alias, so the usual path costs no
            // file system calls.
            if (!walking) {
                walking = true;
                readable = open_drive_directory(number, {}, walked) == DosError::ok;
                for (const std::string& above : mapped->current) {
                    // The address is compared, not the text: a path such as A\A holds the same
                    // name twice, and a text compare could stop the walk too early.
                    if (&above == &name) break;
                    if (readable) readable = enter_directory(walked, above) == DosError::ok;
                }
            }
            directory += short_name_in(walked, readable, name);
        }
        // Keeps `walked` at the parent of the next name. Once a step fails, `readable` stays
        // false, and later names with a backslash get the alias they would have on their own.
        if (walking && readable) readable = enter_directory(walked, name) == DosError::ok;
    }
    return DosError::ok;
}

std::string dos_current_path_display() {
    uint8_t drive = drive_table().current;
    std::string text(1, char('A' + drive));
    text += ":\\";
    // Real names go in without aliases, so a name with a backslash inside looks like two
    // directories. The text is for showing; dos_get_current_directory gives the form to use as a
    // path.
    if (const DosDrive* mapped = mapped_drive(drive)) text += join_names(mapped->current);
    return text;
}

DosError dos_change_directory(std::string_view path) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return as_path_error(error);
    UniqueFd fd;
    if (entry.drive_root) {
        // The root is already open as the parent, so its descriptor is taken over; from here on
        // entry.parent.fd must not be used.
        fd = std::move(entry.parent.fd);
    } else {
        // O_PATH needs no read permission, so a directory that may be entered but not listed still
        // works. O_DIRECTORY turns a plain file away here, as path not found.
        fd.reset(openat(entry.parent.fd.fd, entry.name.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        if (!fd.valid())
            return errno == EACCES ? DosError::access_denied : DosError::path_not_found;
    }
    // Opening with O_PATH does not test search permission on the directory itself. For a drive
    // that is not current no fchdir follows either, so without this test a closed directory would
    // be accepted.
    if (faccessat(fd.fd, ".", X_OK, 0) != 0 && errno == EACCES) return DosError::access_denied;
    uint8_t drive = entry.parent.drive;
    // Only the current drive moves the process. For another drive just its remembered directory
    // changes, and dos_select_drive goes there later.
    if (drive == drive_table().current && fchdir(fd.fd) != 0)
        return as_path_error(dos_error_from_errno(errno));
    mapped_drive(drive)->current = components_of(entry);
    return DosError::ok;
}

DosError dos_make_directory(std::string_view path) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::may_be_new, entry);
        error != DosError::ok)
        return as_path_error(error);
    // may_be_new lets an existing entry through, so it is refused here before mkdirat.
    if (entry.exists) return DosError::access_denied;
    // The umask takes its bits away from 0777, as usual for new directories.
    if (mkdirat(entry.parent.fd.fd, entry.name.c_str(), 0777) != 0)
        return as_path_error(dos_error_from_errno(errno));
    return DosError::ok;
}

DosError dos_remove_directory(std::string_view path) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return as_path_error(error);
    if (entry.drive_root) return DosError::access_denied;
    // The comparison is with the current directory of the entry's own drive, which need not be the
    // current drive. Both sides hold resolved names, so a path typed in another way is still
    // recognised.
    if (components_of(entry) == mapped_drive(entry.parent.drive)->current)
        return DosError::remove_current_directory;
    // The kernel refuses a directory that is not empty, so no listing is needed beforehand.
    if (unlinkat(entry.parent.fd.fd, entry.name.c_str(), AT_REMOVEDIR) != 0)
        return as_path_error(dos_error_from_errno(errno));
    return DosError::ok;
}

DosError dos_delete_file(std::string_view path) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return error;
    if (entry.drive_root || entry.dot_entry) return DosError::access_denied;
    struct stat st {};
    // A symbolic link is examined as itself, in line with unlinkat, which removes the link and not
    // its target. A link to a directory therefore passes the S_ISDIR test.
    if (fstatat(entry.parent.fd.fd, entry.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return dos_error_from_errno(errno);
    // DOS deletes neither directories nor read-only files.
    if (S_ISDIR(st.st_mode) || is_read_only_file(entry)) return DosError::access_denied;
    if (unlinkat(entry.parent.fd.fd, entry.name.c_str(), 0) != 0)
        return dos_error_from_errno(errno);
    return DosError::ok;
}

DosError dos_rename(std::string_view old_path, std::string_view new_path) {
    DosEntry from;
    if (DosError error = resolve_dos_entry(old_path, DosLastName::must_exist, from);
        error != DosError::ok)
        return error;
    if (from.drive_root || from.dot_entry) return DosError::access_denied;
    DosEntry to;
    // An error for the old name is passed on as it is, but for the new name "file not found"
    // becomes "path not found", as the new name need not exist.
    if (DosError error = resolve_dos_entry(new_path, DosLastName::may_be_new, to);
        error != DosError::ok)
        return as_path_error(error);
    if (to.drive_root || to.dot_entry) return DosError::access_denied;
    if (to.exists) {
        // A new name that only finds the old entry again (another letter case, its own
        // alias) is a change of spelling; anything else is taken.
        bool same_entry =
            to.name == from.name && same_directory(from.parent.fd.fd, to.parent.fd.fd);
        // Renaming "readme.txt" to "README.TXT" may resolve to the old entry itself and goes on; a
        // target that is another entry, or lies in another directory, stops here.
        if (!same_entry) return DosError::access_denied;
        // Spelled as a new name is: without the blanks a DOS name cannot end in.
        std::string spelling = to.typed_name.substr(0, to.typed_name.find_last_not_of(' ') + 1);
        // When the trimmed spelling is already the real name there is nothing to do. Otherwise it
        // replaces the resolved name, which would rename the entry to itself: "a long name.txt"
        // renamed to its alias "ALONGN~1.TXT" really gets that name.
        if (spelling == from.name) return DosError::ok;
        to.name = spelling;
    }
    return rename_entry(from, to);
}

// Works by renaming alone and copies no data, so a move to another file system returns an error
// and leaves the source where it was.
DosError dos_move_file(std::string_view old_path, std::string_view new_path, bool replace) {
    DosEntry from;
    if (DosError error = resolve_dos_entry(old_path, DosLastName::must_exist, from);
        error != DosError::ok)
        return error;
    // A file that may not be deleted does not leave its directory either.
    if (from.drive_root || from.dot_entry || is_read_only_file(from))
        return DosError::access_denied;
    DosEntry to;
    if (DosError error = resolve_dos_entry(new_path, DosLastName::may_be_new, to);
        error != DosError::ok)
        return as_path_error(error);
    if (to.drive_root || to.dot_entry) return DosError::access_denied;
    // Without `replace` a taken target is left to rename_entry to refuse; `to.exists` is not
    // looked at here.
    if (!replace) return rename_entry(from, to);
    // The plain rename swaps the target in one step, so at no moment is the new name missing.
    if (renameat(from.parent.fd.fd, from.name.c_str(), to.parent.fd.fd, to.name.c_str()) == 0)
        return DosError::ok;
    return rename_error(errno);
}

DosError dos_stamp_now(std::string_view path) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return error;
    // The first entry is the access time, left alone, and the second the modification time.
    // UTIME_NOW takes the kernel's clock, so the seconds beside it are ignored.
    const timespec times[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    if (utimensat(entry.parent.fd.fd, entry.name.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
        return dos_error_from_errno(errno);
    return DosError::ok;
}

bool dos_entry_exists(std::string_view path) {
    DosEntry entry;
    // Every error counts as absent, so false can also mean that the path could not be resolved.
    return resolve_dos_entry(path, DosLastName::must_exist, entry) == DosError::ok && entry.exists;
}

DosError dos_get_attributes(std::string_view path, uint8_t& attributes) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return error;
    EntryFacts facts;
    // The view points into `entry` and copies nothing, so `entry` must live until the facts are
    // read.
    std::string_view shown = entry.dot_entry ? std::string_view(".") : entry.name;
    if (DosError error = read_entry_facts(entry.parent.fd.fd, entry.name, shown, facts);
        error != DosError::ok)
        return error;
    attributes = facts.attributes;
    return DosError::ok;
}

DosError dos_free_space(uint8_t drive, uint64_t& bytes) {
    uint8_t number = drive_of_number(drive);
    const DosDrive* mapped = mapped_drive(number);
    if (!mapped) return DosError::invalid_drive;
    // The file system of the drive's current directory, which may lie below another mount.
    DosDirectory directory;
    // If the remembered directory cannot be opened, the drive's root is measured instead; only
    // when that fails too is the drive called invalid.
    if (open_drive_directory(number, mapped->current, directory) != DosError::ok) {
        if (DosError error = open_drive_directory(number, {}, directory); error != DosError::ok)
            return DosError::invalid_drive;
    }
    struct statvfs vfs {};
    if (fstatvfs(directory.fd.fd, &vfs) != 0) return dos_error_from_errno(errno);
    // f_bavail counts what an unprivileged user may still take, in units of f_frsize: 1000 units
    // of 4096 bytes give 4096000. Both are widened first, so the product is formed in 64 bits.
    bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    return DosError::ok;
}

DosError dos_free_space_of_directory(std::string_view directory, uint64_t& bytes) {
    DosDirectory opened;
    // Unlike dos_free_space this has no fallback to the root: a directory that cannot be opened is
    // an error, and `bytes` keeps its old value.
    if (DosError error = open_dos_directory(directory, opened); error != DosError::ok) return error;
    struct statvfs vfs {};
    if (fstatvfs(opened.fd.fd, &vfs) != 0) return dos_error_from_errno(errno);
    bytes = uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    return DosError::ok;
}

// Joins the parts with the mark alone and adds no backslash. If the directory holds no mark
// itself, dos_real_name gets `real_name` back from the result.
std::string dos_exact_path(std::string_view directory, std::string_view real_name) {
    std::string path(directory);
    path += exact_name_mark;
    path += real_name;
    return path;
}

std::string dos_real_name(std::string_view name) {
    // What follows the first mark is already a real name and is returned without a lookup.
    if (std::size_t mark = name.find(exact_name_mark); mark != std::string_view::npos)
        return std::string(name.substr(mark + exact_name_mark.size()));
    std::string real(name);
    if (name == "." || name == "..") return real;
    uint8_t drive = drive_table().current;
    DosDirectory directory;
    // A name not found there stays as typed.
    if (open_drive_directory(drive, mapped_drive(drive)->current, directory) == DosError::ok)
        (void)find_real_name(directory.fd.fd, name, real);
    return real;
}

DosError dos_resolve_directory(std::string_view path, std::string& resolved) {
    DosDirectory directory;
    if (DosError error = open_dos_directory(path, directory); error != DosError::ok)
        return as_path_error(error);
    resolved.assign(1, char('A' + directory.drive));
    resolved += ":\\";
    for (const std::string& name : directory.components) {
        // Each component gets its own mark and no backslash between, so the path carries the real
        // names and not aliases that may change. The root alone gives just "C:\".
        resolved += exact_name_mark;
        resolved += name;
    }
    return DosError::ok;
}

DosError dos_identity(std::string_view path, DosIdentity& identity) {
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return error;
    struct stat st {};
    // Links are followed here, unlike in dos_delete_file, so a link and its target have the same
    // identity. Two paths lead to one file when both device and inode agree.
    if (fstatat(entry.parent.fd.fd, entry.name.c_str(), &st, 0) != 0)
        return dos_error_from_errno(errno);
    identity.device = uint64_t(st.st_dev);
    identity.inode = uint64_t(st.st_ino);
    return DosError::ok;
}
