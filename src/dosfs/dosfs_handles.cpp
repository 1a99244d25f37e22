// DOS file handles over file descriptors, and whole-file reads and replacements.
#include "dosfs/dosfs.h"

#include "dosfs/dosfs_path.h"
#include "dosfs/dosfs_posix.h"
#include "platform/io_wait.h"
#include "platform/signal_cleanup.h"
#include "platform/signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

// 0 to 4 are the standard handles DOS gives every program; they are never handed out.
constexpr DosHandle first_handle = 5;
constexpr int max_link_hops = 40;

struct HandleSlot {
    int fd = -1; // -1 for a free handle
    // A FIFO, a device or a file that reports no size: kept non-blocking, and every read
    // and write waits in a poll together with the terminal.
    bool waits = false;
};
// The open handles and the read(2) behind them; dos_handles_reset_state() closes what is
// open and puts a fresh record in.
struct HandleState {
    std::vector<HandleSlot> slots; // by handle - first_handle
    DosReadCall read_call = ::read;
};

HandleState handles;

const HandleSlot* slot_of(DosHandle handle) {
    if (handle < first_handle) return nullptr;
    std::size_t index = std::size_t(handle - first_handle);
    return index < handles.slots.size() && handles.slots[index].fd >= 0 ? &handles.slots[index]
                                                                        : nullptr;
}

int fd_of(DosHandle handle) {
    const HandleSlot* slot = slot_of(handle);
    return slot ? slot->fd : -1;
}

DosHandle give_handle(int fd, bool waits = false) {
    for (std::size_t i = 0; i < handles.slots.size(); ++i) {
        if (handles.slots[i].fd < 0) {
            handles.slots[i] = {fd, waits};
            return first_handle + DosHandle(i);
        }
    }
    handles.slots.push_back({fd, waits});
    return first_handle + DosHandle(handles.slots.size() - 1);
}

// Takes an opened descriptor as a handle; a directory is refused.
DosError adopt_opened(int fd, int flags, DosHandle& handle) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return DosError::access_denied;
    }
    // A file with a size goes back to blocking I/O; anything else stays non-blocking and
    // is waited on with the terminal, so that it can never hang the program.
    bool reads_only = (flags & (O_ACCMODE | O_CREAT)) == O_RDONLY;
    bool waits = !S_ISREG(st.st_mode) || (st.st_size == 0 && reads_only);
    if (!waits) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    handle = give_handle(fd, waits);
    return DosError::ok;
}

// Opens without blocking whatever the entry is (a FIFO without writer, a device); only a
// regular file goes back to blocking I/O.
DosError open_entry(const DosEntry& entry, int flags, DosHandle& handle) {
    int fd = openat(entry.parent.fd.fd, entry.name.c_str(),
                    flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) return dos_error_from_errno(errno);
    return adopt_opened(fd, flags, handle);
}

// Creates the entry as a file of its own: a symbolic link in its place is replaced, never
// followed, so a link planted at a destination cannot steer the data elsewhere. A link
// made again between the removal and the create is found by O_NOFOLLOW and removed again.
DosError create_entry(const DosEntry& entry, DosHandle& handle, bool& made_new) {
    int dir_fd = entry.parent.fd.fd;
    const char* name = entry.name.c_str();
    constexpr int flags = O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
    for (int attempt = 0; attempt < max_link_hops; ++attempt) {
        struct stat st {};
        bool present = fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (present && S_ISLNK(st.st_mode)) {
            if (unlinkat(dir_fd, name, 0) != 0 && errno != ENOENT)
                return dos_error_from_errno(errno);
            present = false;
        }
        made_new = !present;
        int fd = openat(dir_fd, name, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
        if (fd >= 0) return adopt_opened(fd, flags, handle);
        if (errno != ELOOP) return dos_error_from_errno(errno);
    }
    return DosError::access_denied;
}

bool write_all(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += std::size_t(n);
    }
    return true;
}

std::string read_link(int dir_fd, const std::string& name) {
    std::string target(256, '\0');
    for (;;) {
        ssize_t n = readlinkat(dir_fd, name.c_str(), target.data(), target.size());
        if (n < 0) return {};
        if (std::size_t(n) < target.size()) {
            target.resize(std::size_t(n));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// A symbolic link that may be followed to a file the program names itself: one the user
// made, in a directory no other user may change. Any other link is taken as the entry
// itself, so that a link planted in a shared directory cannot steer the file elsewhere.
bool link_trusted(int dir_fd, const struct stat& link) {
    struct stat directory {};
    return link.st_uid == geteuid() && fstat(dir_fd, &directory) == 0 &&
           !(directory.st_mode & S_IWOTH);
}

// Follows trusted symbolic links from (dir_fd, name) to the entry they end at (a link not
// to be followed is that entry); dir_fd may move into the directory of a link's target.
bool follow_trusted_links(UniqueFd& target_dir, int& dir_fd, std::string& name) {
    for (int hop = 0;; ++hop) {
        struct stat st {};
        if (fstatat(dir_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode) ||
            !link_trusted(dir_fd, st))
            return true;
        if (hop == max_link_hops) return false;
        std::string target = read_link(dir_fd, name);
        std::size_t slash = target.rfind('/');
        if (slash != std::string::npos) {
            std::string directory = slash == 0 ? "/" : target.substr(0, slash);
            int fd = openat(dir_fd, directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) return false;
            target_dir.reset(fd);
            dir_fd = fd;
            target.erase(0, slash + 1);
        }
        if (target.empty()) return false;
        name = std::move(target);
    }
}

// Where a path to a file the program names itself ends: the directory and the name there,
// trusted links followed. DosError::general_failure: the path names no file (a drive's root, a
// dot entry, a loop of links).
struct OwnFile {
    DosEntry entry;
    UniqueFd target_dir;
    int dir_fd = -1;
    std::string name;
};

DosError resolve_own_file(std::string_view path, DosLastName last, OwnFile& file) {
    if (DosError error = resolve_dos_entry(path, last, file.entry); error != DosError::ok)
        return error;
    if (file.entry.drive_root || file.entry.dot_entry) return DosError::general_failure;
    file.dir_fd = file.entry.parent.fd.fd;
    file.name = file.entry.name;
    return follow_trusted_links(file.target_dir, file.dir_fd, file.name)
               ? DosError::ok
               : DosError::general_failure;
}

// What marks a temporary file as this program's: ".NAME.tavrel-PID-N.tmp".
constexpr std::string_view temporary_mark = ".tavrel-";
constexpr std::string_view temporary_suffix = ".tmp";

std::string temporary_name(const std::string& name, int attempt) {
    // Hidden, so a list never shows it, and short enough for any name length.
    return "." + name.substr(0, 200) + std::string(temporary_mark) + std::to_string(getpid()) +
           "-" + std::to_string(attempt) + std::string(temporary_suffix);
}

bool all_digits(std::string_view text) {
    return !text.empty() && text.size() < 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process that made a temporary file of that name, or 0 for a name of any other kind.
pid_t temporary_maker(std::string_view name) {
    if (!name.starts_with('.') || !name.ends_with(temporary_suffix)) return 0;
    name.remove_suffix(temporary_suffix.size());
    std::size_t mark = name.rfind(temporary_mark);
    if (mark == std::string_view::npos || mark == 0) return 0;
    std::string_view numbers = name.substr(mark + temporary_mark.size());
    std::size_t dash = numbers.find('-');
    if (dash == std::string_view::npos || !all_digits(numbers.substr(0, dash)) ||
        !all_digits(numbers.substr(dash + 1)))
        return 0;
    return pid_t(std::stol(std::string(numbers.substr(0, dash))));
}

// A temporary file whose maker is gone (killed, or the machine lost power): ours to remove
// when it is this user's.
bool is_stale_temporary(int dir_fd, const char* name) {
    pid_t maker = temporary_maker(name);
    if (maker <= 0 || maker == getpid() || kill(maker, 0) == 0 || errno != ESRCH) return false;
    struct stat st {};
    return fstatat(dir_fd, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_uid == geteuid();
}

ReplaceResult replace_failure(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ReplaceResult::no_directory;
    case EACCES:
    case EPERM:
        return ReplaceResult::access_denied;
    case EROFS:
        return ReplaceResult::read_only;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ReplaceResult::disk_full;
    default:
        return ReplaceResult::failed;
    }
}

// Registers a temporary file for removal by a signal that ends the program, for a scope.
struct TemporaryCleanup {
    int slot = -1;
    TemporaryCleanup(int dir_fd, const char* name) {
        if (!signal_cleanup_add(dir_fd, name, slot)) slot = -1;
    }
    ~TemporaryCleanup() { signal_cleanup_remove(slot); }
    TemporaryCleanup(const TemporaryCleanup&) = delete;
    TemporaryCleanup& operator=(const TemporaryCleanup&) = delete;
};

// How the way through a temporary file ended: 0 or the errno of the step that failed,
// and whether it was the directory that refused (the create or the rename).
struct TemporaryOutcome {
    int error = 0;
    bool directory_refused = false;
};

// Writes the bytes to a new hidden file beside the old one and renames it into place. A
// signal that ends the program meanwhile removes the temporary file.
TemporaryOutcome replace_through_temporary(int dir_fd, const std::string& name,
                                           const struct stat* old, std::span<const uint8_t> bytes) {
    std::string temporary;
    UniqueFd out;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporary = temporary_name(name, attempt);
        out.reset(openat(dir_fd, temporary.c_str(),
                         O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (!out.valid() && errno != EEXIST) return {errno, true};
    }
    if (!out.valid()) return {EEXIST, true};
    TemporaryCleanup cleanup(dir_fd, temporary.c_str());
    errno = 0;
    int error = write_all(out.fd, bytes) ? 0 : (errno ? errno : EIO);
    if (error == 0 && old) {
        if (fchmod(out.fd, old->st_mode & 07777) != 0) error = errno;
        // Keeps the owner where the process may (as root); elsewhere the writer owns it.
        static_cast<void>(fchown(out.fd, old->st_uid, old->st_gid) == 0);
    }
    if (error == 0 && fsync(out.fd) != 0) error = errno;
    if (close(out.release()) != 0 && error == 0) error = errno;
    bool renamed = error == 0 && renameat(dir_fd, temporary.c_str(), dir_fd, name.c_str()) == 0;
    if (!renamed) {
        bool rename_refused = error == 0;
        if (rename_refused) error = errno;
        unlinkat(dir_fd, temporary.c_str(), 0);
        return {error, rename_refused};
    }
    UniqueFd directory(openat(dir_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) fsync(directory.fd); // makes the rename itself durable
    return {};
}

// Writes the bytes over the start of the existing file and cuts it there; 0 or an errno.
int rewrite_in_place(int dir_fd, const std::string& name, std::span<const uint8_t> bytes) {
    UniqueFd out(openat(dir_fd, name.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!out.valid()) return errno;
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = pwrite(out.fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    if (ftruncate(out.fd, off_t(bytes.size())) != 0 || fsync(out.fd) != 0) return errno;
    return close(out.release()) == 0 ? 0 : errno;
}
} // namespace

DosError dos_open(std::string_view path, DosAccess access, DosHandle& handle) {
    handle = dos_no_handle;
    int flags = 0;
    switch (access) {
    case DosAccess::read:
        flags = O_RDONLY;
        break;
    case DosAccess::write:
        flags = O_WRONLY;
        break;
    case DosAccess::read_write:
        flags = O_RDWR;
        break;
    default:
        return DosError::invalid_function;
    }
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::must_exist, entry);
        error != DosError::ok)
        return error;
    if (entry.drive_root || entry.dot_entry) return DosError::access_denied;
    return open_entry(entry, flags, handle);
}

DosError dos_create(std::string_view path, uint8_t attributes, DosHandle& handle) {
    handle = dos_no_handle;
    if (attributes & (dos_attr_directory | dos_attr_volume)) return DosError::access_denied;
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::may_be_new, entry);
        error != DosError::ok)
        return error == DosError::file_not_found ? DosError::path_not_found : error;
    if (entry.drive_root || entry.dot_entry) return DosError::access_denied;
    bool made_new = false;
    DosError error = create_entry(entry, handle, made_new);
    // A read-only file is made so; this handle can still write it, as on DOS.
    if (error == DosError::ok && made_new && (attributes & dos_attr_read_only))
        fchmod(fd_of(handle), 0444);
    return error;
}

DosError dos_read(DosHandle handle, std::span<uint8_t> buffer, std::size_t& count) {
    count = 0;
    const HandleSlot* slot = slot_of(handle);
    if (!slot) return DosError::invalid_handle;
    // Input that never ends (a device) never has to wait, so Esc is looked for first.
    if (slot->waits && io_stop_typed()) return DosError::interrupted;
    while (count < buffer.size()) {
        ssize_t n = handles.read_call(slot->fd, buffer.data() + count, buffer.size() - count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (count > 0) break; // what has come so far
            if (io_wait_ready(slot->fd, false) == IoWait::stopped) return DosError::interrupted;
            continue;
        }
        // However many bytes came first: a short count must never pass for the end.
        if (n < 0) return dos_error_from_errno(errno);
        if (n == 0) break;
        count += std::size_t(n);
    }
    return DosError::ok;
}

DosError dos_write(DosHandle handle, std::span<const uint8_t> bytes, std::size_t& count) {
    count = 0;
    const HandleSlot* slot = slot_of(handle);
    if (!slot) return DosError::invalid_handle;
    int fd = slot->fd;
    if (bytes.empty()) {
        off_t position = lseek(fd, 0, SEEK_CUR);
        struct stat st {};
        if (position >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            ftruncate(fd, position) != 0 && errno != EFBIG)
            return dos_error_from_errno(errno);
        return DosError::ok;
    }
    if (slot->waits && io_stop_typed()) return DosError::interrupted;
    while (count < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + count, bytes.size() - count);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) {
            if (io_wait_ready(fd, true) == IoWait::stopped) return DosError::interrupted;
            continue;
        }
        if (n < 0) {
            // A full disk or the file size limit: DOS writes what fits and reports no error.
            if (errno == ENOSPC || errno == EFBIG || errno == EDQUOT) return DosError::ok;
            return count == 0 ? dos_error_from_errno(errno) : DosError::ok;
        }
        if (n == 0) break;
        count += std::size_t(n);
    }
    return DosError::ok;
}

DosError dos_seek(DosHandle handle, int64_t offset, DosSeek origin, uint64_t& position) {
    int fd = fd_of(handle);
    if (fd < 0) return DosError::invalid_handle;
    int whence = SEEK_SET;
    switch (origin) {
    case DosSeek::start:
        whence = SEEK_SET;
        break;
    case DosSeek::current:
        whence = SEEK_CUR;
        break;
    case DosSeek::end:
        whence = SEEK_END;
        break;
    default:
        return DosError::invalid_function;
    }
    off_t result = lseek(fd, off_t(offset), whence);
    if (result < 0) {
        if (errno != ESPIPE) return dos_error_from_errno(errno);
        result = 0; // a FIFO or device has no position; DOS reports 0
    }
    position = uint64_t(result);
    return DosError::ok;
}

DosError dos_close(DosHandle handle) {
    int fd = fd_of(handle);
    if (fd < 0) return DosError::invalid_handle;
    handles.slots[std::size_t(handle - first_handle)] = HandleSlot{};
    close(fd);
    return DosError::ok;
}

DosError dos_get_file_time(DosHandle handle, uint16_t& time, uint16_t& date) {
    int fd = fd_of(handle);
    if (fd < 0) return DosError::invalid_handle;
    struct stat st {};
    if (fstat(fd, &st) != 0) return dos_error_from_errno(errno);
    dos_pack_time(st.st_mtim.tv_sec, time, date);
    return DosError::ok;
}

DosError dos_set_file_time(DosHandle handle, uint16_t time, uint16_t date) {
    int fd = fd_of(handle);
    if (fd < 0) return DosError::invalid_handle;
    timespec times[2] = {{0, UTIME_OMIT}, {std::time_t(dos_unpack_time(time, date)), 0}};
    if (futimens(fd, times) != 0) return dos_error_from_errno(errno);
    return DosError::ok;
}

DosStagedFile::~DosStagedFile() {
    dos_discard_staged(*this);
}

namespace {

// The permission bits a new file takes after a model: its own, or 0666 without one. The
// umask applies as to any new file.
mode_t model_mode(DosHandle model) {
    struct stat st {};
    int fd = fd_of(model);
    return fd >= 0 && fstat(fd, &st) == 0 ? st.st_mode & 0777 : 0666;
}

// A file that takes the place of an existing one never allows more than that one did.
int cap_to_replaced(int dir_fd, const std::string& name, int fd) {
    struct stat old {}, made{};
    if (fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode))
        return 0;
    if (fstat(fd, &made) != 0) return errno;
    mode_t capped = made.st_mode & old.st_mode & 0777;
    if (capped == (made.st_mode & 0777)) return 0;
    return fchmod(fd, capped) == 0 ? 0 : errno;
}

} // namespace

DosError dos_create_staged(std::string_view path, DosStagedFile& staged, DosHandle model) {
    dos_discard_staged(staged);
    DosEntry entry;
    if (DosError error = resolve_dos_entry(path, DosLastName::may_be_new, entry);
        error != DosError::ok)
        return error == DosError::file_not_found ? DosError::path_not_found : error;
    if (entry.drive_root || entry.dot_entry) return DosError::access_denied;
    int dir_fd = entry.parent.fd.fd;
    UniqueFd out;
    std::string temporary;
    mode_t mode = model_mode(model);
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporary = temporary_name(entry.name, attempt);
        out.reset(openat(dir_fd, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
        if (!out.valid() && errno != EEXIST) return dos_error_from_errno(errno);
    }
    if (!out.valid()) return DosError::access_denied;
    if (int error = cap_to_replaced(dir_fd, entry.name, out.fd); error != 0) {
        unlinkat(dir_fd, temporary.c_str(), 0);
        return dos_error_from_errno(error);
    }
    // The parent is an O_PATH descriptor: unlinkat and renameat take it.
    staged.directory_fd = entry.parent.fd.release();
    staged.temporary = temporary;
    staged.name = entry.name;
    if (!signal_cleanup_add(staged.directory_fd, temporary.c_str(), staged.cleanup_slot))
        staged.cleanup_slot = -1;
    staged.handle = give_handle(out.release());
    return DosError::ok;
}

DosError dos_commit_staged(DosStagedFile& staged) {
    if (staged.directory_fd < 0) return DosError::invalid_handle;
    DosError error = dos_close(staged.handle);
    staged.handle = dos_no_handle;
    if (error == DosError::ok && renameat(staged.directory_fd, staged.temporary.c_str(),
                                          staged.directory_fd, staged.name.c_str()) != 0)
        error = errno == EISDIR ? DosError::access_denied : dos_error_from_errno(errno);
    if (error != DosError::ok) {
        dos_discard_staged(staged);
        return error;
    }
    signal_cleanup_remove(staged.cleanup_slot);
    close(staged.directory_fd);
    staged.directory_fd = -1;
    staged.cleanup_slot = -1;
    return DosError::ok;
}

void dos_discard_staged(DosStagedFile& staged) {
    if (staged.handle != dos_no_handle) (void)dos_close(staged.handle); // its bytes are dropped
    staged.handle = dos_no_handle;
    if (staged.directory_fd < 0) return;
    unlinkat(staged.directory_fd, staged.temporary.c_str(), 0);
    signal_cleanup_remove(staged.cleanup_slot);
    close(staged.directory_fd);
    staged.directory_fd = -1;
    staged.cleanup_slot = -1;
}

void dos_remove_stale_temporaries(std::string_view directory) {
    DosDirectory opened;
    if (open_dos_directory(directory, opened) != DosError::ok) return;
    int fd = openat(opened.fd.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* entries = fdopendir(fd);
    if (!entries) {
        close(fd);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        if (is_stale_temporary(fd, entry->d_name)) unlinkat(fd, entry->d_name, 0);
    }
    closedir(entries);
}

bool dos_handle_open(DosHandle handle) {
    return fd_of(handle) >= 0;
}

bool dos_is_plain_file(DosHandle handle) {
    struct stat st {};
    int fd = fd_of(handle);
    return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

DosReadCall dos_use_read_call(DosReadCall call) {
    return std::exchange(handles.read_call, call ? call : ::read);
}

int dos_handle_fd(DosHandle handle) {
    return fd_of(handle);
}

bool dos_read_file_start(std::string_view path, std::span<uint8_t> buffer, std::size_t& count) {
    count = 0;
    DosHandle handle = dos_no_handle;
    if (dos_open(path, DosAccess::read, handle) != DosError::ok) return false;
    DosFile file(handle);
    return dos_read(handle, buffer, count) == DosError::ok;
}

bool dos_read_own_file_start(std::string_view path, std::span<uint8_t> buffer, std::size_t& count) {
    count = 0;
    OwnFile file;
    if (resolve_own_file(path, DosLastName::must_exist, file) != DosError::ok) return false;
    int fd = openat(file.dir_fd, file.name.c_str(),
                    O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    DosHandle handle = dos_no_handle;
    if (fd < 0 || adopt_opened(fd, O_RDONLY, handle) != DosError::ok) return false;
    DosFile opened(handle);
    return dos_read(handle, buffer, count) == DosError::ok;
}

namespace {

// The errno that stands for a path that names no file the program may replace.
int error_of_unresolved(DosError error) {
    switch (error) {
    case DosError::general_failure:
        return ELOOP; // a loop of links, a drive's root
    case DosError::access_denied:
        return EACCES;
    default:
        return ENOENT;
    }
}

// Replaces the file; 0 and how, or the errno of the failure.
ReplaceResult replace_own_file(std::string_view path, std::span<const uint8_t> bytes, int& error) {
    OwnFile file;
    if (DosError resolved = resolve_own_file(path, DosLastName::may_be_new, file);
        resolved != DosError::ok) {
        error = error_of_unresolved(resolved);
        return resolved == DosError::general_failure ? ReplaceResult::failed
                                                     : replace_failure(error);
    }
    int dir_fd = file.dir_fd;
    const std::string& name = file.name;

    struct stat old {};
    bool existed = fstatat(dir_fd, name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    // A link that is not followed is replaced itself, by a file of its own.
    bool plain_file = existed && S_ISREG(old.st_mode);
    if (existed && !plain_file && !S_ISLNK(old.st_mode)) {
        error = S_ISDIR(old.st_mode) ? EISDIR : EEXIST;
        return ReplaceResult::failed;
    }

    EndingSignalsHeld held;
    TemporaryOutcome outcome =
        replace_through_temporary(dir_fd, name, plain_file ? &old : nullptr, bytes);
    error = outcome.error;
    if (outcome.error == 0) return ReplaceResult::replaced;
    // A write that found no room would find none in place either, and would leave the old
    // file cut; only a directory that takes no new entry sends the bytes over the old file.
    if (!plain_file || !outcome.directory_refused) return replace_failure(outcome.error);
    error = rewrite_in_place(dir_fd, name, bytes);
    return error == 0 ? ReplaceResult::rewritten : replace_failure(error);
}

} // namespace

ReplaceResult dos_replace_file(std::string_view path, std::span<const uint8_t> bytes,
                               MissingDirectories missing, int* system_error) {
    int error = missing == MissingDirectories::make ? make_parent_directories(path) : 0;
    ReplaceResult result =
        error == 0 ? replace_own_file(path, bytes, error) : replace_failure(error);
    if (system_error) *system_error = error;
    return result;
}

void dos_handles_reset_state() {
    for (const HandleSlot& slot : handles.slots)
        if (slot.fd >= 0) close(slot.fd);
    handles = HandleState{};
}

namespace {

// An unnamed file for a spool: gone from the file system from the start.
int unnamed_temporary_file() {
    const char* dir = std::getenv("TMPDIR");
    std::string directory = dir && *dir ? dir : "/tmp";
    int fd = ::open(directory.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || errno != EOPNOTSUPP) return fd;
    std::string name = directory + "/.tavrel-stdin-XXXXXX";
    fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) unlink(name.c_str());
    return fd;
}

bool copy_descriptor(int from, int to) {
    std::vector<char> block(64 * 1024);
    for (;;) {
        ssize_t got = ::read(from, block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return got == 0;
        for (ssize_t done = 0; done < got;) {
            ssize_t put = ::write(to, block.data() + done, std::size_t(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

} // namespace

DosError dos_open_standard_input_copy(DosHandle& handle) {
    int fd = unnamed_temporary_file();
    if (fd < 0) return dos_error_from_errno(errno);
    if (!copy_descriptor(STDIN_FILENO, fd) || lseek(fd, 0, SEEK_SET) != 0) {
        DosError error = dos_error_from_errno(errno);
        close(fd);
        return error == DosError::ok ? DosError::general_failure : error;
    }
    handle = give_handle(fd);
    return DosError::ok;
}
