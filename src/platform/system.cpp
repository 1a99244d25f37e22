#include "platform/system.h"

#include <malloc.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

void system_version(uint8_t& major, uint8_t& minor) {
    major = 0;
    minor = 0;
    utsname u{};
    if (uname(&u) != 0) return;
    char* end = nullptr;
    unsigned long ma = std::strtoul(u.release, &end, 10);
    // A release of "6.8.0-45" gives 6 and 8; with no dot after the first number the minor stays 0.
    unsigned long mi = (end && *end == '.') ? std::strtoul(end + 1, nullptr, 10) : 0;
    major = uint8_t(ma > 255 ? 255 : ma);
    minor = uint8_t(mi > 99 ? 99 : mi);
}

std::string environment_value(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string user_home_directory() {
    std::string home = environment_value("HOME");
    if (!home.empty()) return home;
    const passwd* entry = getpwuid(getuid());
    return entry && entry->pw_dir ? entry->pw_dir : "";
}

std::string system_error_text(int error) {
    char buffer[256];
    return strerror_r(error, buffer, sizeof buffer);
}

void return_freed_memory_promptly() {
    // A fixed threshold keeps the allocator from raising it after each large free.
    constexpr int large_block = 128 * 1024;
    mallopt(M_MMAP_THRESHOLD, large_block);
    mallopt(M_TRIM_THRESHOLD, large_block);
}

bool standard_error_is_terminal() {
    return isatty(STDERR_FILENO) == 1;
}

PathKind path_kind(const std::string& path, int& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = errno;
        return PathKind::missing;
    }
    error = 0;
    if (S_ISDIR(st.st_mode)) return PathKind::directory;
    return S_ISREG(st.st_mode) ? PathKind::plain_file : PathKind::other;
}

int change_working_directory(const std::string& path) {
    return chdir(path.c_str()) == 0 ? 0 : errno;
}
