// SPDX-License-Identifier: MIT
#include "platform/afx/cfile.h"

namespace {

struct CauseText {
    int cause;
    const char* text;
};

// The reasons as the user reads them.
const CauseText kCauseTexts[] = {
    {CFileException::fileNotFound, "找不到该文件"},
    {CFileException::badPath, "路径无效"},
    {CFileException::tooManyOpenFiles, "打开的文件过多"},
    {CFileException::accessDenied, "拒绝访问"},
    {CFileException::invalidFile, "文件无效"},
    {CFileException::badSeek, "无法定位到文件中的指定位置"},
    {CFileException::hardIO, "读取文件时出现硬件错误"},
    {CFileException::sharingViolation, "文件正被其他程序使用"},
    {CFileException::endOfFile, "已到达文件末尾"},
};

}  // namespace

CString CFileException::GetErrorText() const {
    // Stays as the reason when the cause has no entry in the table, as with genericException.
    CString reason = "无法访问该文件";
    for (const CauseText& entry : kCauseTexts) {
        if (entry.cause == m_cause)
            reason = entry.text;
    }
    if (m_strFileName.IsEmpty())
        return reason + "。";
    // With the name a.bin and the cause accessDenied this gives “a.bin”：拒绝访问。
    return CString("“") + m_strFileName + "”：" + reason + "。";
}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) {
    // Allocated up front so that Open can fill it in. Throwing passes ownership to the catcher,
    // which frees it with Delete; after a successful open it is freed here.
    CFileException* error = new CFileException;
    if (!Open(lpszFileName, nOpenFlags, error))
        throw error;
    delete error;
}

CFile::~CFile() {
    Close();
}
