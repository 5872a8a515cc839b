// SPDX-License-Identifier: MIT
// CString: the framework's string, UTF-8 here. Converts to a C string where the API wants one.
#ifndef KORVANE_PLATFORM_AFX_CSTRING_H
#define KORVANE_PLATFORM_AFX_CSTRING_H

#include <string>

#include <windows.h>

class CString {
public:
    CString() = default;
    CString(LPCTSTR text) : m_str(text ? text : "") {}  // NOLINT: implicit, as the framework's
    CString(const std::string& text) : m_str(text) {}   // NOLINT
    CString(LPCTSTR text, int length) : m_str(text ? std::string(text, length) : std::string()) {}

    operator LPCTSTR() const { return m_str.c_str(); }  // NOLINT
    LPCTSTR GetString() const { return m_str.c_str(); }
    const std::string& Std() const { return m_str; }

    int GetLength() const { return static_cast<int>(m_str.size()); }
    BOOL IsEmpty() const { return m_str.empty() ? TRUE : FALSE; }
    void Empty() { m_str.clear(); }
    // Loads a string resource of the application's module; FALSE (and empty) when absent.
    BOOL LoadString(UINT id);

    CString& operator=(LPCTSTR text) {
        m_str = text ? text : "";
        return *this;
    }
    CString& operator+=(const CString& other) {
        m_str += other.m_str;
        return *this;
    }
    CString& operator+=(LPCTSTR text) {
        m_str += text ? text : "";
        return *this;
    }
    CString& operator+=(char c) {
        m_str += c;
        return *this;
    }
    friend CString operator+(CString a, const CString& b) { return a += b; }
    friend CString operator+(CString a, LPCTSTR b) { return a += b; }
    friend CString operator+(LPCTSTR a, const CString& b) { return CString(a) += b; }
    friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
    friend bool operator==(const CString& a, LPCTSTR b) { return a.m_str == (b ? b : ""); }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, LPCTSTR b) { return !(a == b); }

    // A text the API copies into a buffer of the size it is given: `copy(buffer, size)` returns
    // the bytes it wrote; `length` is the text's length without the zero (negative: no text).
    template <class Copy>
    static CString FromApiBuffer(int length, Copy copy) {
        if (length < 0)
            return CString();
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        int n = static_cast<int>(copy(buffer.data(), length + 1));
        return CString(buffer.data(), n < 0 ? 0 : n);
    }

private:
    std::string m_str;
};

#endif
