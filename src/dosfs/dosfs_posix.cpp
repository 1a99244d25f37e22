/*
 * Implements the closing of owned descriptors and a many-to-one translation of errno values to DOS
 * errors, in which anything unlisted becomes a general failure.
 */
#include "dosfs/dosfs_posix.h"

#include <unistd.h>

#include <cerrno>

// The held descriptor is closed before `f` is stored, so `f` must not be that same descriptor. A
// negative `f` leaves the object empty.
void UniqueFd::reset(int f) {
    if (fd >= 0) close(fd);
    fd = f;
}

DosError dos_error_from_errno(int error) {
    switch (error) {
    case 0:
        return DosError::ok;
    case ENOENT:
    case ELOOP: // a link loop is listed as a file that cannot be opened
        return DosError::file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
        return DosError::path_not_found;
    case EMFILE:
    case ENFILE:
        return DosError::too_many_open_files;
    case EACCES:
    case EPERM:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
    case EISDIR:
    case ETXTBSY:
    case EBUSY:
    case ENOSPC:
    case EDQUOT:
        return DosError::access_denied;
    case EBADF:
        return DosError::invalid_handle;
    case EXDEV:
        return DosError::not_same_device;
    case EINVAL:
        return DosError::invalid_function;
    default:
        return DosError::general_failure;
    }
}
