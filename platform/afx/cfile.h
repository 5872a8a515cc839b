// SPDX-License-Identifier: MIT
// CFile: a file opened by path, read from any position; and the exception it raises.
#ifndef KORVANE_PLATFORM_AFX_CFILE_H
#define KORVANE_PLATFORM_AFX_CFILE_H

#include "platform/afx/cstring.h"
#include "platform/afx/exceptions.h"

class CFileException : public CException {
public:
    enum Cause {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr)
        : m_cause(cause), m_lOsError(osError), m_strFileName(fileName) {}
    CString GetErrorText() const override;
    // The cause for an error of a file call, as GetLastError() gives it.
    static int OsErrorToException(LONG lOsError);

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CFile {
public:
    // Files are opened for reading only, as bytes: nothing here writes one.
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        typeBinary = 0x8000,
    };
    enum SeekPosition : UINT { begin = 0, current = 1, end = 2 };

    CFile() = default;
    // Opens at once; raises CFileException* when the file cannot be opened.
    CFile(LPCTSTR lpszFileName, UINT nOpenFlags);
    virtual ~CFile();
    CFile(const CFile&) = delete;
    CFile& operator=(const CFile&) = delete;

    // FALSE when the file cannot be opened; the reason goes into pError when one is given.
    virtual BOOL Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);
    virtual ULONGLONG GetLength() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    // The bytes read; fewer than asked at the end of the file. Raises CFileException* on an
    // I/O error.
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Close();
    BOOL IsOpen() const;
    CString GetFilePath() const { return m_strFileName; }

private:
    HANDLE m_hFile = INVALID_HANDLE_VALUE;
    CString m_strFileName;
};

#endif
