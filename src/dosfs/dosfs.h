// DOS-style file services over POSIX: drive letters, DOS paths ("\" or "/", a drive
// prefix), 8.3 names with aliases for every other name, attribute bytes, DOS date and
// time words, handles and the DOS error codes. Nothing above the platform touches the
// file system any other way.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

// DOS error codes; every one a caller must look at.
enum class [[nodiscard]] DosError : uint16_t{
    ok = 0,
    invalid_function = 1,
    file_not_found = 2,
    path_not_found = 3,
    too_many_open_files = 4,
    access_denied = 5,
    invalid_handle = 6,
    invalid_drive = 15,
    remove_current_directory = 16,
    not_same_device = 17,
    no_more_files = 18,
    general_failure = 31, // an I/O error or anything else without a DOS code
    // A wait on a FIFO or a device ended by Esc (DOS's "fail" answer to a critical error);
    // see platform/io_wait.h.
    interrupted = 83,
};

// Attribute bits.
constexpr uint8_t dos_attr_read_only = 0x01;
constexpr uint8_t dos_attr_hidden = 0x02;
constexpr uint8_t dos_attr_system = 0x04;
constexpr uint8_t dos_attr_volume = 0x08;
constexpr uint8_t dos_attr_directory = 0x10;
constexpr uint8_t dos_attr_archive = 0x20;

// ---- Drives and directories. Drive numbers: 0 = A:.

// Maps drive letters to file systems and makes the working directory current.
void dos_init();
// Back to the state at start: every handle closed, no search going on, no listing kept, and
// the drives mapped afresh on first use.
void dos_reset_state();
uint8_t dos_current_drive();
// Selects a drive (DOS 0Eh); returns the number of logical drives. A letter with nothing
// behind it is not selected (the current drive stays), as DOS does.
uint8_t dos_select_drive(uint8_t drive);
uint8_t dos_drive_count();
bool dos_drive_valid(uint8_t drive);

// The current directory of a drive (0 = the current drive, 1 = A:), as DOS gives it:
// no drive, no leading backslash, "" at the root; the real names of the directories,
// except that a name with a backslash in it stands as its alias.
DosError dos_get_current_directory(uint8_t drive, std::string& directory);
// The current drive and directory with real names, for showing ("C:\home\ann").
std::string dos_current_path_display();

DosError dos_change_directory(std::string_view path);
DosError dos_make_directory(std::string_view path);
DosError dos_remove_directory(std::string_view path);
DosError dos_delete_file(std::string_view path);
// Renames or moves within one file system; the new name is taken as given.
DosError dos_rename(std::string_view old_path, std::string_view new_path);
// Moves a file to a new path on the same file system in one step: the file itself goes
// (its owner, mode, links and data). An entry at the new path is replaced only with
// `replace`, else the move is refused; a read-only file is refused as a delete refuses
// it; another file system gives DosError::not_same_device.
DosError dos_move_file(std::string_view old_path, std::string_view new_path, bool replace);
// Gives an entry the present time as its modification time.
DosError dos_stamp_now(std::string_view path);
DosError dos_get_attributes(std::string_view path, uint8_t& attributes);
// Free bytes of a drive (0 = current, 1 = A:).
DosError dos_free_space(uint8_t drive, uint64_t& bytes);
// Free bytes of the file system that holds a directory (a mount below a drive's root
// counts as itself): the room a copy into that directory has.
DosError dos_free_space_of_directory(std::string_view directory, uint64_t& bytes);

// The real name behind a name of the current directory's list (an alias or itself).
std::string dos_real_name(std::string_view name);

// A path naming the entry `real_name` of `directory` (a DOS path, "" for the current
// directory) exactly: no alias, letter case, pattern or separator is read into the name.
// Every service that takes a path takes it.
std::string dos_exact_path(std::string_view directory, std::string_view real_name);
// What stands between the directory and the name in such a path.
constexpr std::string_view exact_name_mark{"\0\0", 2};
// The exact path of a Linux path (relative to the working directory), whichever drive is
// current: every name in it is taken as it stands.
std::string dos_path_of_host(std::string_view host_path);
// The directory a path names, as a path of the real names that lead to it: no alias or
// letter case is looked up in it again, so a change of the names around it meanwhile
// never makes it name another directory. dos_exact_path takes it as its directory.
DosError dos_resolve_directory(std::string_view path, std::string& resolved);

// Identity of the directory or file a path names, to tell whether two spellings meet.
struct DosIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    bool operator==(const DosIdentity&) const = default;
};
DosError dos_identity(std::string_view path, DosIdentity& identity);

// ---- Directory search (find first, find next).

struct DirListing;
constexpr uint32_t dot_entry = 0xFFFFFFFE;
constexpr uint32_t dot_dot_entry = 0xFFFFFFFF;

struct DosFindRecord {
    uint8_t attributes = 0;
    uint16_t time = 0; // DOS time and date words, filled only by a search with details
    uint16_t date = 0;
    uint64_t size = 0;
    std::array<char, 13> name{}; // 8.3 name, zero-terminated
    std::string real_name;       // the name the directory holds
    // The listing searched and the entry found in it (dot_entry and dot_dot_entry for the
    // two entries every subdirectory shows).
    std::shared_ptr<const DirListing> listing;
    uint32_t listing_entry = 0;
    int search = -1; // the search this record continues
    std::size_t next = 0;
};

// Finds entries matching a DOS wildcard pattern (with an optional path) whose attributes
// fit the mask as DOS decides it: ordinary files always, hidden, system and directory
// entries only when their bit is in the mask. Takes names and kinds from the directory
// listing without a stat per entry.
// The record gets the 8.3 name and its terminating zero (the bytes after it are left as
// they were), the directory, hidden and system bits, and a position to go on from.
// "." and ".." come first in every directory but the root of a drive, the other entries in
// the order the directory gives them. The end, and a pattern that matches nothing, give
// DosError::no_more_files; a missing directory DosError::path_not_found.
DosError dos_find_first(std::string_view pattern, uint8_t attribute_mask, DosFindRecord& record);
// As dos_find_first, and every record this search finds also carries the read-only bit,
// the size, date and time: one stat per entry found.
DosError dos_find_first_detailed(std::string_view pattern, uint8_t attribute_mask,
                                 DosFindRecord& record);
DosError dos_find_next(DosFindRecord& record);

// A directory (a DOS path, "" for the current one) opened once, so that the dates of many
// of its entries are read by their real names without walking the path for each.
class DosDirectoryDates {
  public:
    explicit DosDirectoryDates(std::string_view directory);
    ~DosDirectoryDates();
    DosDirectoryDates(const DosDirectoryDates&) = delete;
    DosDirectoryDates& operator=(const DosDirectoryDates&) = delete;
    // The DOS date word of the entry, links followed, as a handle opened on it for reading
    // gives it; false when it could not be opened so (it is gone, or may not be read). It
    // is not opened: a device or a FIFO is left alone.
    [[nodiscard]] bool date_of(std::string_view real_name, uint16_t& date) const;

  private:
    int fd = -1;
};

// ---- Handles.

using DosHandle = int;
constexpr DosHandle dos_no_handle = -1;

enum class DosAccess : uint8_t { read = 0, write = 1, read_write = 2 };
enum class DosSeek : uint8_t { start = 0, current = 1, end = 2 };

// Opening never blocks, whatever the entry is (a FIFO, a device).
DosError dos_open(std::string_view path, DosAccess access, DosHandle& handle);
// Standard input read to its end into an unnamed temporary file, open at its start: a pipe
// read that way can be measured, sampled and printed more than once.
DosError dos_open_standard_input_copy(DosHandle& handle);
// Creates or truncates a file with the given attributes.
DosError dos_create(std::string_view path, uint8_t attributes, DosHandle& handle);
// Reading or writing a FIFO, a device or a file that reports no size waits with the
// terminal; Esc ends the wait with DosError::interrupted (platform/io_wait.h). A read that
// fails reports the error even when bytes came before it (count says how many); only a
// count of 0 without an error is the end of the file.
DosError dos_read(DosHandle handle, std::span<uint8_t> buffer, std::size_t& count);
// A full disk writes fewer bytes than asked, without an error, as DOS does. Writing no
// bytes cuts or extends a file to the current position, as DOS does.
DosError dos_write(DosHandle handle, std::span<const uint8_t> bytes, std::size_t& count);
DosError dos_seek(DosHandle handle, int64_t offset, DosSeek origin, uint64_t& position);
DosError dos_close(DosHandle handle);
DosError dos_get_file_time(DosHandle handle, uint16_t& time, uint16_t& date);
DosError dos_set_file_time(DosHandle handle, uint16_t time, uint16_t date);
bool dos_handle_open(DosHandle handle);
// Whether the handle is of a plain file (not a FIFO or a device), whatever size it reports.
bool dos_is_plain_file(DosHandle handle);

// Closes the handle when it goes out of scope.
struct DosFile {
    DosHandle handle = dos_no_handle;
    DosFile() = default;
    explicit DosFile(DosHandle h) : handle(h) {}
    ~DosFile() { close(); }
    DosFile(const DosFile&) = delete;
    DosFile& operator=(const DosFile&) = delete;
    void close() {
        // A handle held this way is read from: its close cannot lose data.
        if (handle != dos_no_handle) (void)dos_close(handle);
        handle = dos_no_handle;
    }
    bool is_open() const { return handle != dos_no_handle; }
};

// A new file written under a temporary name beside the entry a path names, then put in
// its place in one step (an existing entry, a symbolic link included, is replaced, never
// written through); until then a signal that ends the program removes it, and so does
// the destructor when it was not put in place.
struct DosStagedFile {
    DosHandle handle = dos_no_handle;
    int directory_fd = -1;
    std::string temporary;
    std::string name;
    int cleanup_slot = -1;
    DosStagedFile() = default;
    DosStagedFile(const DosStagedFile&) = delete;
    DosStagedFile& operator=(const DosStagedFile&) = delete;
    ~DosStagedFile();
};
// The new file takes the permission bits of `model` (an open handle; 0666 without one)
// under the umask, and never more than an existing file of that name allowed.
DosError dos_create_staged(std::string_view path, DosStagedFile& staged,
                           DosHandle model = dos_no_handle);
// Closes the file and renames it into place.
DosError dos_commit_staged(DosStagedFile& staged);
// Closes and removes it.
void dos_discard_staged(DosStagedFile& staged);
// Removes from a directory the temporary files of this program (staged files, settings
// being replaced) whose process is gone, as a kill or a power cut leaves them; only the
// user's own.
void dos_remove_stale_temporaries(std::string_view directory);

// ---- Whole files, for the settings file.

// Whether a path names an entry (a symbolic link counts, wherever it points).
[[nodiscard]] bool dos_entry_exists(std::string_view path);
// Reads up to buffer.size() bytes from the start of a file; false if it cannot be opened.
bool dos_read_file_start(std::string_view path, std::span<uint8_t> buffer, std::size_t& count);
// The same for a file the program names itself (the settings file): a symbolic link at its
// name is followed only when the user owns it and its directory is not world-writable;
// any other link is not read through.
bool dos_read_own_file_start(std::string_view path, std::span<uint8_t> buffer, std::size_t& count);
// How a replacement ended, and why one failed.
enum class ReplaceResult : uint8_t {
    replaced,      // a new file took the old one's place in one step
    rewritten,     // the directory took no new file; the old file was written over in place
    no_directory,  // the path's directory is not there
    access_denied, // neither the directory nor the file may be written
    read_only,     // the file system is read-only
    disk_full,     // no room, or the file size limit
    failed,        // anything else (an I/O error, a name that is not a plain file)
};
[[nodiscard]] constexpr bool replace_succeeded(ReplaceResult result) {
    return result == ReplaceResult::replaced || result == ReplaceResult::rewritten;
}
// Replaces a file the program names itself by the bytes: written to a temporary file that
// is renamed over it, so a crash leaves the old file or the new one. Where the directory
// cannot take the temporary file or the rename, an existing file is written over in place
// instead. A symbolic link is followed as dos_read_own_file_start follows it; any other is
// replaced itself, never written through. The ending signals are held meanwhile, and the
// temporary file never outlives the call. With MissingDirectories::make the directories of
// the path that are missing are made first, for the user alone (mode 0700). A failure
// leaves its errno in `system_error`, when given.
enum class MissingDirectories : uint8_t { fail, make };
[[nodiscard]] ReplaceResult dos_replace_file(std::string_view path, std::span<const uint8_t> bytes,
                                             MissingDirectories missing = MissingDirectories::fail,
                                             int* system_error = nullptr);

// ---- Date and time words.

// Seconds since 1970 (local time) to DOS date and time words; before 1980 gives 1 Jan 1980.
void dos_pack_time(int64_t unix_seconds, uint16_t& time, uint16_t& date);
int64_t dos_unpack_time(uint16_t time, uint16_t date);
