// Which mounted file systems get drive letters after C:, chosen from the text of
// /proc/self/mounts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Mount points for D:, E:, ... in letter order: removable media (under /media, /run/media
// and /mnt) first, then the other file systems a user would browse, each group in byte
// order of the mount points. Left out: "/" (it is C:), pseudo and system file systems, a
// mount hidden by a later one on the same point, and a device already given a letter or
// mounted at "/" (bind mounts).
std::vector<std::string> choose_drive_mounts(std::string_view mounts_text);

// The runs of `text` between any of the `separators`, empty ones left out.
std::vector<std::string_view> split_fields(std::string_view text, std::string_view separators);
