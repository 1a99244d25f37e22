// Interim file services until the full DOS layer lands: C: is "/", nothing else.
#include "platform/dosfs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <string>

namespace {

// Swaps a drive prefix of any letter for "/" and then turns backslashes round: "C:\DOS\A.TXT"
// gives "//DOS/A.TXT" and "C:" alone gives "/". Without a prefix the path stays relative to the
// process's working directory.
std::string host_path(std::string_view dos) {
    std::string p(dos);
    if (p.size() >= 2 && p[1] == ':') p = p.substr(2).empty() ? "/" : "/" + p.substr(2);
    for (char& c : p)
        if (c == '\\') c = '/';
    return p;
}

} // namespace

void dos_init() {}
uint8_t dos_current_drive() { return 2; }
uint8_t dos_select_drive(uint8_t) { return 3; }
DosError dos_get_current_directory(uint8_t, std::string& directory) {
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return dos_path_not_found;
    directory = buf + 1;
    for (char& c : directory)
        if (c == '/') c = '\\';
    return dos_ok;
}
DosError dos_change_directory(std::string_view path) {
    return chdir(host_path(path).c_str()) == 0 ? dos_ok : dos_path_not_found;
}
bool dos_read_file_start(std::string_view path, std::span<uint8_t> buffer, std::size_t& count) {
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
    int fd = open(host_path(path).c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0) return false;
    ssize_t n = read(fd, buffer.data(), buffer.size());
    count = n > 0 ? std::size_t(n) : 0;
    close(fd);
    return true;
}
bool dos_replace_file(std::string_view path, std::span<const uint8_t> bytes) {
    std::string target = host_path(path);
    // The bytes go to a neighbour that is renamed over the target, so a failed write leaves the
    // old file as it was.
    std::string temp = target + ".new";
    int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    bool ok = write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size());
    // close stands first in the && so that it also runs after a short write.
    ok = close(fd) == 0 && ok;
    if (ok) ok = rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) unlink(temp.c_str());
    return ok;
}
