// SPDX-License-Identifier: MIT
// Choosing the image file, reading it once at the start of a run, and handing it out in blocks.
#include <cstring>

#include "app/LoaderDialog.h"

namespace {

// Each failed check of protocol/ImageRules.h has its box.
struct ImageCheckBox {
    int nCheck;
    LPCTSTR lpszText;
    UINT nType;  // the too-long box has always asked Yes or No; either answer only closes it
};

const ImageCheckBox IMAGE_CHECK_BOXES[] = {
    {IMAGE_UNREADABLE, "文件无法打开!", MB_OK},
    {IMAGE_EMPTY, "文件为空，请重新选择文件！", MB_OK},
    {IMAGE_TOO_LONG, "文件太长，请重新选择文件！", MB_YESNO},
};

}  // namespace

void CLoaderDialog::OnAddFile() {
    CFileDialog dlg(TRUE, "Flash", "*.bin", 0, "Flash(*.bin)|*.bin", nullptr, 0);
    if (dlg.DoModal() != IDOK)
        return;
    CString strPath = dlg.GetPathName();
    // Raises CFileException* when the file cannot be opened or is no regular file; the
    // framework reports it.
    CFile file(strPath, CFile::modeRead | CFile::typeBinary);
    int nCheck = CheckImageLength(file.GetLength());
    if (nCheck != IMAGE_ACCEPTED) {
        ReportImageCheck(nCheck);
        return;
    }
    // Only an accepted file replaces the path, so a start always sends the file shown.
    m_strImagePath = strPath;
    m_bFileReady = TRUE;
    m_staticFile.SetWindowText(dlg.GetFileName());
    GetDlgItem(IDC_BTN_START)->EnableWindow(TRUE);
}

void CLoaderDialog::ReportImageCheck(int nCheck) {
    for (const ImageCheckBox& box : IMAGE_CHECK_BOXES) {
        if (box.nCheck == nCheck)
            AfxMessageBox(box.lpszText, box.nType);
    }
}

// The run flashes the bytes read here, from one open of the file: one version of it, checked
// as a choice is checked at this moment. What happens to the file later does not reach the run.
// *pnLength is the length of an accepted image, else 0.
int CLoaderDialog::TakeImageSnapshot(DWORD* pnLength) {
    *pnLength = 0;
    if (!m_imageFile.Open(m_strImagePath, CFile::modeRead | CFile::typeBinary, nullptr))
        return IMAGE_UNREADABLE;
    UINT nRead = 0;
    UINT nBeyond = 0;
    try {
        nRead = m_imageFile.Read(m_byImage, IMAGE_MAX_BYTES);
        BYTE byBeyond = 0;
        if (nRead == static_cast<UINT>(IMAGE_MAX_BYTES))
            nBeyond = m_imageFile.Read(&byBeyond, 1);  // one byte more makes it too long
    } catch (CFileException* e) {
        e->Delete();
        m_imageFile.Close();
        return IMAGE_UNREADABLE;
    }
    m_imageFile.Close();
    int nCheck = CheckImageLength(static_cast<ULONGLONG>(nRead) + nBeyond);
    if (nCheck == IMAGE_ACCEPTED)
        *pnLength = nRead;
    return nCheck;
}

UINT CLoaderDialog::ReadBlock(BYTE* pBuffer) {
    DWORD nOffset = m_nReadOffset;
    if (nOffset >= m_nImageLength)
        return 0;  // the image is exhausted; the buffer is untouched
    DWORD nLeft = m_nImageLength - nOffset;
    UINT nCount = nLeft >= static_cast<DWORD>(BLOCK_BYTES) ? BLOCK_BYTES : nLeft;
    memcpy(pBuffer, m_byImage + nOffset, nCount);
    m_nReadOffset = nOffset + nCount;
    return nCount;
}
