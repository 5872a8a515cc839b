// SPDX-License-Identifier: MIT
// CFile on Linux: a file descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/afx/cfile.h"

namespace {

// 0 for a regular file; EISDIR for a directory, EINVAL for anything else that is no file.
int NotRegularError(int fd) {
    struct stat info;
    if (fstat(fd, &info) != 0)
        return errno;
    if (S_ISREG(info.st_mode))
        return 0;
    return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
}

}  // namespace

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
        case ENOENT:
            return fileNotFound;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return badPath;
        case EMFILE:
        case ENFILE:
            return tooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
            return accessDenied;
        case EISDIR:
            return invalidFile;
        case EBUSY:
        case ETXTBSY:
            return sharingViolation;
        case EIO:
            return hardIO;
        default:
            return genericException;
    }
}

// Only a regular file is a file here: a directory, FIFO, socket or device is refused as an
// invalid file, since reading one could block for good or never end. O_NONBLOCK keeps the open
// itself from waiting, as it would on a FIFO without a writer; reads of a regular file do not
// heed it.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT, CFileException* pError) {
    Close();
    m_fd = ::open(lpszFileName ? lpszFileName : "", O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    int nError = m_fd < 0 ? errno : NotRegularError(m_fd);
    int nCause = CFileException::OsErrorToException(nError);
    if (nError == EINVAL)
        nCause = CFileException::invalidFile;
    if (m_fd >= 0 && nError != 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_fd < 0) {
        if (pError)
            *pError = CFileException(nCause, nError, lpszFileName);
        errno = nError;
        return FALSE;
    }
    m_strFileName = lpszFileName;
    return TRUE;
}

BOOL CFile::IsOpen() const {
    return m_fd >= 0 ? TRUE : FALSE;
}

ULONGLONG CFile::GetLength() const {
    struct stat info;
    if (m_fd < 0 || fstat(m_fd, &info) != 0)
        return 0;
    return static_cast<ULONGLONG>(info.st_size);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    int whence = nFrom == current ? SEEK_CUR : nFrom == end ? SEEK_END : SEEK_SET;
    off_t position = m_fd < 0 ? -1 : ::lseek(m_fd, static_cast<off_t>(lOff), whence);
    if (position < 0)
        throw new CFileException(CFileException::badSeek, errno, m_strFileName);
    return static_cast<ULONGLONG>(position);
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_fd < 0)
        throw new CFileException(CFileException::invalidFile, EBADF, m_strFileName);
    UINT total = 0;
    auto* out = static_cast<char*>(lpBuf);
    while (total < nCount) {
        ssize_t n = ::read(m_fd, out + total, nCount - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw new CFileException(CFileException::hardIO, errno, m_strFileName);
        if (n == 0)
            break;
        total += static_cast<UINT>(n);
    }
    return total;
}

void CFile::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}
