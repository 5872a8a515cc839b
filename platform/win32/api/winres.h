// SPDX-License-Identifier: MIT
/* What a resource script includes: the styles, keys, ids and version constants it names. */
#ifndef KORVANE_PLATFORM_WIN32_WINRES_H
#define KORVANE_PLATFORM_WIN32_WINRES_H

#include "platform/win32/api/winres_defs.h"

#endif
