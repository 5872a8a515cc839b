// SPDX-License-Identifier: MIT
// The program's own resources, compiled from korvane.rc and built into the executable: the
// Linux face reads them in place through win32::ProgramResources() (res/module_data.cpp.in).
#ifndef KORVANE_RES_MODULE_H
#define KORVANE_RES_MODULE_H

#include "platform/win32/resources/resources.h"

#endif
