// SPDX-License-Identifier: MIT
// CFile on a file handle, through the Win32 calls: the real ones on Windows, the face's on Linux.
#include "platform/afx/cfile.h"

#ifdef _WIN32
#include <string>

#include "platform/windows/file_calls.h"
#endif

namespace {

// Others may go on reading and writing the file: a run reads it once and keeps the bytes.
// Windows' A call stops at MAX_PATH, so there the W call takes the path, in the form that reaches
// any length; the face's A call takes any path Linux takes.
HANDLE OpenForReading(LPCTSTR lpszFileName) {
    const DWORD dwShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
#ifdef _WIN32
    const std::wstring path = windows_text::WidePath(lpszFileName);
    return ::CreateFileW(path.c_str(), GENERIC_READ, dwShare, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
#else
    return ::CreateFileA(lpszFileName, GENERIC_READ, dwShare, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
#endif
}

// Only a file on a disk is a file here: a pipe or a device is refused as an invalid file, since
// reading one could block for good or never end.
DWORD NotDiskFileError(HANDLE hFile) {
    DWORD type = ::GetFileType(hFile);
    if (type == FILE_TYPE_DISK)
        return ERROR_SUCCESS;
    return type == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR ? ::GetLastError()
                                                                     : ERROR_INVALID_HANDLE;
}

}  // namespace

int CFileException::OsErrorToException(LONG lOsError) {
    switch (lOsError) {
        case ERROR_FILE_NOT_FOUND:
            return fileNotFound;
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
        case ERROR_FILENAME_EXCED_RANGE:
            return badPath;
        case ERROR_TOO_MANY_OPEN_FILES:
            return tooManyOpenFiles;
        case ERROR_ACCESS_DENIED:
            return accessDenied;
        case ERROR_INVALID_HANDLE:
            return invalidFile;
        case ERROR_SHARING_VIOLATION:
            return sharingViolation;
        case ERROR_LOCK_VIOLATION:
            return lockViolation;
        case ERROR_NEGATIVE_SEEK:
            return badSeek;
        case ERROR_HANDLE_EOF:
            return endOfFile;
        case ERROR_CRC:
        case ERROR_READ_FAULT:
        case ERROR_GEN_FAILURE:
            return hardIO;
        default:
            return genericException;
    }
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT, CFileException* pError) {
    Close();
    m_hFile = OpenForReading(lpszFileName ? lpszFileName : "");
    DWORD dwError = m_hFile == INVALID_HANDLE_VALUE ? ::GetLastError() : NotDiskFileError(m_hFile);
    if (m_hFile != INVALID_HANDLE_VALUE && dwError != ERROR_SUCCESS) {
        ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    if (m_hFile == INVALID_HANDLE_VALUE) {
        LONG lError = static_cast<LONG>(dwError);
        if (pError)
            *pError =
                CFileException(CFileException::OsErrorToException(lError), lError, lpszFileName);
        ::SetLastError(dwError);
        return FALSE;
    }
    m_strFileName = lpszFileName;
    return TRUE;
}

BOOL CFile::IsOpen() const {
    return m_hFile != INVALID_HANDLE_VALUE ? TRUE : FALSE;
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size;
    if (m_hFile == INVALID_HANDLE_VALUE || !::GetFileSizeEx(m_hFile, &size))
        return 0;
    return static_cast<ULONGLONG>(size.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    DWORD method = nFrom == current ? FILE_CURRENT : nFrom == end ? FILE_END : FILE_BEGIN;
    LARGE_INTEGER distance;
    distance.QuadPart = lOff;
    LARGE_INTEGER position;
    if (m_hFile == INVALID_HANDLE_VALUE ||
        !::SetFilePointerEx(m_hFile, distance, &position, method)) {
        throw new CFileException(CFileException::badSeek, static_cast<LONG>(::GetLastError()),
                                 m_strFileName);
    }
    return static_cast<ULONGLONG>(position.QuadPart);
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (m_hFile == INVALID_HANDLE_VALUE)
        throw new CFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    UINT total = 0;
    auto* out = static_cast<char*>(lpBuf);
    while (total < nCount) {
        DWORD n = 0;
        if (!::ReadFile(m_hFile, out + total, nCount - total, &n, nullptr)) {
            throw new CFileException(CFileException::hardIO, static_cast<LONG>(::GetLastError()),
                                     m_strFileName);
        }
        if (n == 0)
            break;
        total += n;
    }
    return total;
}

void CFile::Close() {
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
}
