// SPDX-License-Identifier: MIT
// The common dialog the program uses: choosing a file to open. It is Qt's own file dialog (the
// same under every desktop and in tests), in the UI's language.
#ifndef KORVANE_PLATFORM_WIN32_API_COMMDLG_H
#define KORVANE_PLATFORM_WIN32_API_COMMDLG_H

#include "platform/win32/api/windef.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_NOCHANGEDIR 0x00000008
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000
#define OFN_EXPLORER 0x00080000

// What CommDlgExtendedError tells after a failed call (0: the user cancelled).
#define CDERR_STRUCTSIZE 0x0001
#define CDERR_INITIALIZATION 0x0002
#define FNERR_BUFFERTOOSMALL 0x3003

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

// Windows' record, member for member; the caller zeroes it and sets lStructSize.
struct OPENFILENAMEA {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    // Pairs of description and patterns ("Flash(*.bin)\0*.bin\0"), ended by an empty string.
    LPCSTR lpstrFilter;
    LPSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex;
    // In: the name shown at first (or an empty string); out: the chosen path.
    LPSTR lpstrFile;
    DWORD nMaxFile;
    LPSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCSTR lpstrInitialDir;
    LPCSTR lpstrTitle;  // null: the dialog's own title
    DWORD Flags;
    WORD nFileOffset;     // out: where the file's name begins in lpstrFile
    WORD nFileExtension;  // out: where its extension begins, 0 without one
    LPCSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;
// The size of the record without its last three members, which Windows takes too.
#define OPENFILENAME_SIZE_VERSION_400A offsetof(OPENFILENAMEA, pvReserved)

// Lets the user choose an existing file. FALSE when the user cancels (CommDlgExtendedError 0),
// for a record whose lStructSize is neither size above (CDERR_STRUCTSIZE), and for a path that
// does not fit in lpstrFile (FNERR_BUFFERTOOSMALL, the size needed in its first two bytes).
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);
// The reason the last common dialog call of this thread failed, 0 after a success or a cancel.
DWORD CommDlgExtendedError();

#endif
