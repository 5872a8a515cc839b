// SPDX-License-Identifier: MIT
// Files of the disk as kernel objects: a descriptor opened for reading, and the calls Windows
// offers on a file handle.
#include "platform/win32/kernel/disk_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/win32/kernel/kernel_objects.h"
#include "platform/win32/trace/trace.h"

namespace win32 {
namespace {

class DiskFile : public KernelObject {
public:
    explicit DiskFile(int fd) : m_fd(fd) {}
    ~DiskFile() override { ::close(m_fd); }
    DiskFile(const DiskFile&) = delete;
    DiskFile& operator=(const DiskFile&) = delete;

    int Fd() const { return m_fd; }

    DWORD FileType() const override {
        struct stat info;
        if (fstat(m_fd, &info) != 0)
            return FILE_TYPE_UNKNOWN;
        if (S_ISREG(info.st_mode))
            return FILE_TYPE_DISK;
        if (S_ISCHR(info.st_mode))
            return FILE_TYPE_CHAR;
        return S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode) ? FILE_TYPE_PIPE
                                                                : FILE_TYPE_UNKNOWN;
    }

private:
    int m_fd;
};

struct ErrnoMapping {
    int errnoValue;
    DWORD error;
};

// What Windows answers where Linux gives these; any other is a file that cannot be opened.
const ErrnoMapping kErrnoMappings[] = {
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EIO, ERROR_READ_FAULT},
    {EINVAL, ERROR_NEGATIVE_SEEK},
};

DWORD ErrorOfErrno(int errnoValue) {
    for (const ErrnoMapping& mapping : kErrnoMappings) {
        if (mapping.errnoValue == errnoValue)
            return mapping.error;
    }
    return ERROR_OPEN_FAILED;
}

BOOL FailWithErrno(int errnoValue) {
    SetLastError(ErrorOfErrno(errnoValue));
    return FALSE;
}

// Only what a reader of a file asks for is here; anything more is said and refused.
bool SupportedOpen(LPCSTR path, DWORD access, DWORD creation, DWORD flags) {
    const std::string name = std::string("\"") + path + "\"";
    if (access & ~static_cast<DWORD>(GENERIC_READ)) {
        TraceFixme("CreateFileA", name + ": access " + TraceHex(access, 8) +
                                      " is not supported, a file opens for reading only");
        return false;
    }
    if (creation != OPEN_EXISTING) {
        TraceFixme("CreateFileA", name + ": creation " + std::to_string(creation) +
                                      " is not supported, a file opens only when it exists");
        return false;
    }
    if (flags & ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL)) {
        TraceFixme("CreateFileA",
                   name + ": flags " + TraceHex(flags, 8) + " are not supported for a file");
        return false;
    }
    return true;
}

}  // namespace

// O_NONBLOCK keeps the open from waiting, as it would on a FIFO without a writer; reads of a
// regular file do not heed it. Files are shared on Linux whatever the share mode asks.
HANDLE OpenDiskFile(LPCSTR path, DWORD access, DWORD, DWORD creation, DWORD flags) {
    path = path ? path : "";
    if (!SupportedOpen(path, access, creation, flags)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    int fd;
    do {
        fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        FailWithErrno(errno);
        return INVALID_HANDLE_VALUE;
    }
    struct stat info;
    const int error = fstat(fd, &info) != 0 ? errno : S_ISDIR(info.st_mode) ? EISDIR : 0;
    if (error != 0) {
        ::close(fd);
        FailWithErrno(error);
        return INVALID_HANDLE_VALUE;
    }
    return RegisterKernelObject(std::make_shared<DiskFile>(fd));
}

bool IsDiskFile(HANDLE handle) {
    return FindKernelObjectAs<DiskFile>(handle) != nullptr;
}

BOOL ReadDiskFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD done, LPOVERLAPPED record) {
    if (done != nullptr)
        *done = 0;
    auto file = FindKernelObjectAs<DiskFile>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (record != nullptr) {
        TraceFixme("ReadFile", "an overlapped record on a file is not supported, failing");
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    ssize_t got;
    do {
        got = ::read(file->Fd(), buffer, count);
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return FailWithErrno(errno == EAGAIN ? EIO : errno);
    if (done != nullptr)
        *done = static_cast<DWORD>(got);
    return TRUE;
}

}  // namespace win32

DWORD GetFileType(HANDLE file) {
    auto object = win32::FindKernelObject(file);
    SetLastError(object ? NO_ERROR : ERROR_INVALID_HANDLE);
    return object ? object->FileType() : FILE_TYPE_UNKNOWN;
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
    auto disk = win32::FindKernelObjectAs<win32::DiskFile>(file);
    struct stat info;
    if (!disk || size == nullptr) {
        SetLastError(disk ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (fstat(disk->Fd(), &info) != 0)
        return win32::FailWithErrno(errno);
    size->QuadPart = static_cast<LONGLONG>(info.st_size);
    return TRUE;
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition,
                      DWORD moveMethod) {
    auto disk = win32::FindKernelObjectAs<win32::DiskFile>(file);
    if (!disk || moveMethod > FILE_END) {
        SetLastError(disk ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
        return FALSE;
    }
    const int whence = moveMethod == FILE_BEGIN     ? SEEK_SET
                       : moveMethod == FILE_CURRENT ? SEEK_CUR
                                                    : SEEK_END;
    const off_t position = ::lseek(disk->Fd(), static_cast<off_t>(distance.QuadPart), whence);
    if (position < 0)
        return win32::FailWithErrno(errno);
    if (newPosition != nullptr)
        newPosition->QuadPart = static_cast<LONGLONG>(position);
    return TRUE;
}
