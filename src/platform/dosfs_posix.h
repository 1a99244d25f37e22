// Pieces the DOS file services share: an owned file descriptor and the mapping of errno
// values to DOS error codes.
#pragma once

#include "platform/dosfs.h"

#include <utility>

// Closes its descriptor when it goes out of scope.
struct UniqueFd {
    int fd = -1;
    UniqueFd() = default;
    explicit UniqueFd(int f) : fd(f) {}
    UniqueFd(UniqueFd&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept {
        if (this != &other) reset(std::exchange(other.fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }
    void reset(int f = -1);
    int release() { return std::exchange(fd, -1); }
    bool valid() const { return fd >= 0; }
};

// The descriptor behind an open handle; -1 for none.
int dos_handle_fd(DosHandle handle);

// The DOS code for a failed call. ENOENT is "file not found"; callers that know a
// directory was meant say "path not found" themselves.
DosError dos_error_from_errno(int error);
