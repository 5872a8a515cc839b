// SPDX-License-Identifier: MIT
// Generic-text mappings. Texts are char (UTF-8) on this platform, so _T leaves a literal as it is.
#ifndef KORVANE_PLATFORM_WIN32_TCHAR_H
#define KORVANE_PLATFORM_WIN32_TCHAR_H

#define _T(x) x

#endif
