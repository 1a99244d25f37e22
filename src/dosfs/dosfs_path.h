// Drives and DOS paths: the directory behind each drive letter, the current directory of
// every drive, and the walk from a DOS path to the directory and real name it stands for.
// The walk opens one component at a time relative to the last, so no path length limit
// applies.
#pragma once

#include "dosfs/dosfs_posix.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DosDrive {
    std::string mount_point;          // "/" for C:
    std::vector<std::string> current; // the current directory: real names below the mount point
};

struct DosDriveTable {
    std::array<std::optional<DosDrive>, 26> drives;
    uint8_t current = 2;
};

// The table; the first use maps the drives as reset_drive_table does.
DosDriveTable& drive_table();
// Maps the drives from the mounts and makes the working directory current.
void reset_drive_table();
// Back to the state at start: the drives are mapped again on first use.
void drive_table_reset_state();
DosDrive* mapped_drive(uint8_t drive);
// The number of letters up to the last mapped one.
uint8_t mapped_drive_count();

// A directory reached by a walk: its drive, its real names below the drive's mount point,
// and an O_PATH descriptor of it.
struct DosDirectory {
    uint8_t drive = 0;
    std::vector<std::string> components;
    UniqueFd fd;
};

// What a path names: the directory that holds it and its real name there ("." for the
// root of a drive, which has no entry of its own).
struct DosEntry {
    DosDirectory parent;
    std::string name;
    std::string typed_name; // the last name as the path gave it
    bool exists = false;
    bool drive_root = false;
    bool dot_entry = false; // the path ended in "." or ".."
};

enum class DosLastName : uint8_t { must_exist, may_be_new };

DosError open_drive_directory(uint8_t drive, const std::vector<std::string>& components,
                              DosDirectory& directory);
// Opens a real subdirectory of a walked directory and moves the walk into it.
DosError enter_directory(DosDirectory& directory, const std::string& real_name);
// The directory a whole path names; "" and "D:" name a drive's current directory.
DosError open_dos_directory(std::string_view path, DosDirectory& directory);
// The entry a path names. Its last name is looked up as the others are (exactly, in any
// letter case, as an alias); with may_be_new a name that matches nothing is taken as typed.
DosError resolve_dos_entry(std::string_view path, DosLastName last, DosEntry& entry);
// The real name a typed name stands for in a directory.
DosError find_real_name(int dir_fd, std::string_view typed, std::string& real);
// Makes every directory of a path that is missing, up to the one that holds its last name,
// for the user alone (mode 0700); 0, or the errno of the step that failed.
[[nodiscard]] int make_parent_directories(std::string_view path);
