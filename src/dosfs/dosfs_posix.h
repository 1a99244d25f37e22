// Pieces the DOS file services share: an owned file descriptor and the mapping of errno
// values to DOS error codes.
#pragma once

#include "dosfs/dosfs.h"

#include <sys/types.h>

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

// The read(2) behind every handle's reads: a test puts in one that fails where it means
// the disk to fail. nullptr puts read(2) back; the one replaced is returned.
using DosReadCall = ssize_t (*)(int fd, void* buffer, std::size_t count);
DosReadCall dos_use_read_call(DosReadCall call);

// The parts of dos_reset_state kept by the searches and the handles.
void dos_find_reset_state();
void dos_handles_reset_state();

// The descriptor behind an open handle; -1 for none.
int dos_handle_fd(DosHandle handle);

// The DOS code for a failed call. ENOENT is "file not found"; callers that know a
// directory was meant say "path not found" themselves.
DosError dos_error_from_errno(int error);
