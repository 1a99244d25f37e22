#include "dosfs/dosfs_posix.h"

#include <unistd.h>

#include <cerrno>

void UniqueFd::reset(int f) {
    if (fd >= 0) close(fd);
    fd = f;
}

DosError dos_error_from_errno(int error) {
    switch (error) {
    case 0:
        return dos_ok;
    case ENOENT:
    case ELOOP: // a link loop is listed as a file that cannot be opened
        return dos_file_not_found;
    case ENOTDIR:
    case ENAMETOOLONG:
        return dos_path_not_found;
    case EMFILE:
    case ENFILE:
        return dos_too_many_open_files;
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
        return dos_access_denied;
    case EBADF:
        return dos_invalid_handle;
    case EXDEV:
        return dos_not_same_device;
    case EINVAL:
        return dos_invalid_function;
    default:
        return dos_general_failure;
    }
}
