// SPDX-License-Identifier: MIT
// The dialog template format, over one record's bytes. Internal.
#ifndef KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_DIALOG_H
#define KORVANE_PLATFORM_WIN32_RESOURCES_SRC_RESFILE_DIALOG_H

#include <cstddef>

#include "platform/win32/resources/resources.h"

namespace win32 {

// An extended dialog template (dlgVer 1, signature 0xFFFF) and its items.
bool ParseDialogTemplate(const BYTE* data, std::size_t size, DialogTemplate& out);

}  // namespace win32

#endif
