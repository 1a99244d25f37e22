/*
 * Turns mount table text into an ordered list of mount points. In choose_drive_mounts,
 * parse_mounts cuts the text into records, a later record replaces an earlier one on the same
 * point, is_browsable filters what is left, and the survivors are sorted with removable media
 * first before repeated devices are dropped. The sort has to precede that drop, because the first
 * mount of a device in the list is the one that keeps it. Nothing is read from the system here,
 * and no state outlives a call.
 */
#include "dosfs/dosfs_mounts.h"

#include <algorithm>
#include <array>
#include <map>
#include <set>
#include <span>

namespace {

struct MountLine {
    std::string device;
    std::string point;
    std::string type;
};

constexpr std::array<std::string_view, 32> pseudo_types = {
    "proc",          "sysfs",     "tmpfs",           "devtmpfs",    "devpts",
    "cgroup",        "cgroup2",   "mqueue",          "overlay",     "aufs",
    "securityfs",    "debugfs",   "tracefs",         "pstore",      "bpf",
    "configfs",      "fusectl",   "hugetlbfs",       "autofs",      "binfmt_misc",
    "efivarfs",      "selinuxfs", "rpc_pipefs",      "nsfs",        "ramfs",
    "nfsd",          "rootfs",    "fuse.gvfsd-fuse", "fuse.portal", "fuse.lxcfs",
    "fuse.snapfuse", "squashfs"};

// Below these the system keeps its own file systems; nobody browses them as a disk.
constexpr std::array<std::string_view, 12> system_points = {"/proc",
                                                            "/sys",
                                                            "/dev",
                                                            "/run",
                                                            "/snap",
                                                            "/boot",
                                                            "/efi",
                                                            "/var/snap",
                                                            "/var/lib/docker",
                                                            "/var/lib/containers",
                                                            "/var/lib/snapd",
                                                            "/var/lib/lxcfs"};

constexpr std::array<std::string_view, 3> removable_points = {"/media", "/run/media", "/mnt"};

// The byte after the base must be a slash, so "/media/usb" is under "/media" but "/mediafiles" is
// not.
bool is_under(std::string_view point, std::string_view base) {
    return point == base ||
           (point.size() > base.size() && point.starts_with(base) && point[base.size()] == '/');
}

bool is_under_any(std::string_view point, std::span<const std::string_view> bases) {
    return std::any_of(bases.begin(), bases.end(),
                       [point](std::string_view base) { return is_under(point, base); });
}

bool is_removable(std::string_view point) {
    return is_under_any(point, removable_points);
}

bool is_browsable(const MountLine& line) {
    if (line.point == "/") return false;
    if (std::find(pseudo_types.begin(), pseudo_types.end(), line.type) != pseudo_types.end())
        return false;
    // The removable test overrides the system one: "/run/media/disk" lies under "/run" and would
    // otherwise be left out.
    return is_removable(line.point) || !is_under_any(line.point, system_points);
}

// Fields escape blanks, tabs, newlines and backslashes as three octal digits.
std::string decode_field(std::string_view field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        // All three digits must lie inside the field; a backslash too close to the end is copied
        // as it stands.
        if (field[i] == '\\' && i + 3 < field.size()) {
            std::string_view digits = field.substr(i + 1, 3);
            if (std::all_of(digits.begin(), digits.end(),
                            [](char c) { return c >= '0' && c <= '7'; })) {
                // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a blank.
                out += char((digits[0] - '0') * 64 + (digits[1] - '0') * 8 + (digits[2] - '0'));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

std::vector<MountLine> parse_mounts(std::string_view text) {
    std::vector<MountLine> lines;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a newline empties the text, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        std::vector<std::string_view> fields = split_fields(line, " \t");
        if (fields.size() < 3) continue;
        lines.push_back({decode_field(fields[0]), decode_field(fields[1]), std::string(fields[2])});
    }
    return lines;
}

} // namespace

// The results are views into `text`, so its storage must outlive them. Leading, trailing and
// repeated separators yield no empty field.
std::vector<std::string_view> split_fields(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> fields;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t start = text.find_first_not_of(separators, pos);
        if (start == std::string_view::npos) break;
        std::size_t end = text.find_first_of(separators, start);
        if (end == std::string_view::npos) end = text.size();
        fields.push_back(text.substr(start, end - start));
        pos = end;
    }
    return fields;
}

std::vector<std::string> choose_drive_mounts(std::string_view mounts_text) {
    std::vector<MountLine> lines = parse_mounts(mounts_text);
    std::map<std::string, MountLine> visible; // the last mount on a point hides the others
    std::set<std::string> taken_devices;
    for (const MountLine& line : lines) {
        visible[line.point] = line;
        // This sees every line, so a device mounted at "/" is taken even when a later mount hides
        // it there.
        if (line.point == "/") taken_devices.insert(line.device);
    }
    std::vector<const MountLine*> candidates;
    for (const auto& [point, line] : visible) {
        // The pointers refer to values inside `visible`, which must not change from here on.
        if (is_browsable(line)) candidates.push_back(&line);
    }
    // Stability keeps the map's byte order within each of the two groups.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const MountLine* a, const MountLine* b) {
                         return is_removable(a->point) && !is_removable(b->point);
                     });
    std::vector<std::string> points;
    for (const MountLine* line : candidates) {
        // With one device on both "/data" and "/media/usb", the sort has put "/media/usb" first,
        // so it is listed and "/data" is dropped.
        if (taken_devices.insert(line->device).second) points.push_back(line->point);
    }
    return points;
}
