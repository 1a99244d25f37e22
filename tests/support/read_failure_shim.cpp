// Preloaded into the real program by end-to-end scenarios: a disk that fails, or stalls,
// reading one file from a byte on. Every read(2) of the file named by READ_FAILURE_PATH
// that reaches byte READ_FAILURE_OFFSET fails; the bytes before it read as usual, so a
// read across the byte comes back short first. READ_FAILURE_ERROR names the failure: EIO
// (the default), or EAGAIN for a disk that has nothing yet, which the program keeps
// asking (the shim waits 20 ms first, so the asking costs little). Every other
// descriptor reads as usual.
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

ReadFunction real_read() {
    static ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    return next;
}

bool is_failing_file(int fd) {
    const char* failing = std::getenv("READ_FAILURE_PATH");
    if (!failing || !*failing) return false;
    std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[4096];
    ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 && std::size_t(n) == std::strlen(failing) &&
           std::memcmp(target, failing, std::size_t(n)) == 0;
}

ssize_t fail() {
    const char* error = std::getenv("READ_FAILURE_ERROR");
    if (error && std::strcmp(error, "EAGAIN") == 0) {
        timespec pause{0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        errno = EAGAIN;
    } else {
        errno = EIO;
    }
    return -1;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    if (!is_failing_file(fd)) return real_read()(fd, buffer, count);
    const char* offset_text = std::getenv("READ_FAILURE_OFFSET");
    off_t fails_at = offset_text ? off_t(std::strtoll(offset_text, nullptr, 10)) : 0;
    off_t position = lseek(fd, 0, SEEK_CUR);
    if (position >= fails_at) return fail();
    size_t before = size_t(fails_at - position);
    return real_read()(fd, buffer, count < before ? count : before);
}
