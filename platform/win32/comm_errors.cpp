/*
 * Turns errno values into Windows errors through a fixed table and ends failed calls by setting
 * the last error and returning FALSE, so a caller can report a failure in one return statement.
 */
#include "platform/win32/comm_errors.h"

#include <cerrno>

#include "platform/win32/api/winbase.h"

namespace win32 {
namespace {

struct ErrnoMapping {
    int errnoValue;
    DWORD error;
};

// A port that is held elsewhere reads as access denied, as Windows reports a busy COM port.
constexpr ErrnoMapping kErrnoMappings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},    {ENODEV, ERROR_FILE_NOT_FOUND},
    {ENXIO, ERROR_FILE_NOT_FOUND},     {ENOTDIR, ERROR_FILE_NOT_FOUND},
    {EACCES, ERROR_ACCESS_DENIED},     {EPERM, ERROR_ACCESS_DENIED},
    {EBUSY, ERROR_ACCESS_DENIED},      {EWOULDBLOCK, ERROR_ACCESS_DENIED},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY}, {EINVAL, ERROR_INVALID_PARAMETER},
    {EBADF, ERROR_INVALID_HANDLE},     {ENOTTY, ERROR_INVALID_HANDLE},
};

}  // namespace

DWORD ErrorFromErrno(int errnoValue) {
    // The first match wins. EWOULDBLOCK is what flock with LOCK_NB gives for a device locked
    // elsewhere, so it maps to access denied like EBUSY.
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == errnoValue)
            return mapping.error;
    }
    // EIO, for example, has no row and ends here.
    return ERROR_GEN_FAILURE;
}

BOOL FailWith(DWORD error) {
    SetLastError(error);
    return FALSE;
}

BOOL FailWithErrno(int errnoValue) {
    return FailWith(ErrorFromErrno(errnoValue));
}

}  // namespace win32
