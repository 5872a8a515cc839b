// Choosing the image file and reading it block by block.
#include "app/LoaderDialog.h"

void CLoaderDialog::OnAddFile() {
    CFileDialog dlg(TRUE, "Flash", "*.bin", 0, "Flash(*.bin)|*.bin", nullptr, 0);
    if (dlg.DoModal() != IDOK)
        return;
    CString strPath = dlg.GetPathName();
    // Raises CFileException* when the file cannot be opened; the framework reports it.
    CFile file(strPath, CFile::modeRead | CFile::typeBinary);
    ULONGLONG nLength = file.GetLength();
    if (nLength == 0) {
        AfxMessageBox("文件为空，请重新选择文件！", MB_OK);
        return;
    }
    if (nLength > static_cast<ULONGLONG>(IMAGE_MAX_BYTES)) {
        AfxMessageBox("文件太长，请重新选择文件！", MB_YESNO);
        return;
    }
    // Only an accepted file replaces the path, so a start always sends the file shown.
    m_strImagePath = strPath;
    m_bFileReady = TRUE;
    m_staticFile.SetWindowText(dlg.GetFileName());
    GetDlgItem(IDC_BTN_START)->EnableWindow(TRUE);
}

UINT CLoaderDialog::ReadBlock(BYTE* pBuffer) {
    DWORD nOffset = m_nReadOffset;
    if (nOffset >= m_nImageLength)
        return 0;  // the image is exhausted; the buffer is untouched
    DWORD nLeft = m_nImageLength - nOffset;
    UINT nCount = nLeft >= static_cast<DWORD>(BLOCK_BYTES) ? BLOCK_BYTES : nLeft;
    if (!ReadImageBytes(nOffset, pBuffer, nCount))
        return READ_BLOCK_FAILED;
    m_nReadOffset = nOffset + nCount;
    return nCount;
}

// The file is opened and closed around every block, so no handle stays open while the program
// waits for the device. A file that vanished or shrank gives no bytes it did not have.
BOOL CLoaderDialog::ReadImageBytes(DWORD nOffset, BYTE* pBuffer, UINT nCount) {
    if (!m_imageFile.Open(m_strImagePath, CFile::modeRead | CFile::typeBinary, nullptr))
        return FALSE;
    UINT nRead = 0;
    try {
        m_imageFile.Seek(nOffset, CFile::begin);
        nRead = m_imageFile.Read(pBuffer, nCount);
    } catch (CFileException* e) {
        e->Delete();
    }
    m_imageFile.Close();
    return nRead == nCount;
}
