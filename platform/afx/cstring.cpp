/*
 * Replaces the string with a resource's text, or empties it when loading fails.
 */
#include "platform/afx/cstring.h"

#include "platform/win32/resources/resources.h"

BOOL CString::LoadString(UINT id) {
    std::string text;
    if (!win32::CurrentResourceModule().LoadString(id, text)) {
        m_str.clear();
        return FALSE;
    }
    m_str = text;
    return TRUE;
}
