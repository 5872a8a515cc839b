// SPDX-License-Identifier: MIT
#include "platform/afx/cstring.h"

#include <vector>

#include <windows.h>

BOOL CString::LoadString(UINT id) {
    // The API copies what fits and never ends inside a character: a copy that stops more than
    // a character's bytes short of the buffer's end is the whole text.
    const int kLongestCharacter = 4;
    for (int size = 256;; size *= 2) {
        std::vector<char> buffer(static_cast<size_t>(size));
        int n = ::LoadStringA(::GetModuleHandleA(nullptr), id, buffer.data(), size);
        if (n < size - kLongestCharacter) {
            m_str.assign(buffer.data(), static_cast<size_t>(n));
            return n > 0 ? TRUE : FALSE;
        }
    }
}
