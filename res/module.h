// SPDX-License-Identifier: MIT
// The program's own resources, compiled from korvane.rc and built into the executable.
#ifndef KORVANE_RES_MODULE_H
#define KORVANE_RES_MODULE_H

#include "platform/win32/resources/resources.h"

// The embedded .res, read in place; it lives as long as the program.
win32::ResourceModule KorvaneResources();

#endif
