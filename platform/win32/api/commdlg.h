// SPDX-License-Identifier: MIT
// The common dialog the program uses: choosing a file to open. It is Qt's own file dialog (the
// same under every desktop and in tests), in the UI's language.
#ifndef KORVANE_PLATFORM_WIN32_API_COMMDLG_H
#define KORVANE_PLATFORM_WIN32_API_COMMDLG_H

#include "platform/win32/api/windef.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_FILEMUSTEXIST 0x00001000

struct OPENFILENAMEA {
    DWORD lStructSize = sizeof(OPENFILENAMEA);
    HWND hwndOwner = nullptr;
    // Pairs of description and patterns ("Flash(*.bin)\0*.bin\0"), ended by an empty string.
    LPCSTR lpstrFilter = nullptr;
    // In: the name shown at first (or an empty string); out: the chosen path.
    LPSTR lpstrFile = nullptr;
    DWORD nMaxFile = 0;
    LPCSTR lpstrTitle = nullptr;  // null: the dialog's own title
    DWORD Flags = 0;
    WORD nFileOffset = 0;  // out: where the file's name begins in lpstrFile
    LPCSTR lpstrDefExt = nullptr;
};
using LPOPENFILENAMEA = OPENFILENAMEA*;

// Lets the user choose an existing file. FALSE when the user cancels or the path does not fit
// in lpstrFile.
BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn);

#endif
