// SPDX-License-Identifier: MIT
// What a firmware image must be, the same for the window and the command-line tool: a regular
// file of 1 to IMAGE_MAX_BYTES bytes, sent from address 0, the blocks past its end as zeros.
// Each front end opens and reads the file its own way and judges the length here; a file it
// cannot open or read, or one that is no regular file, is IMAGE_UNREADABLE to it.
#ifndef KORVANE_PROTOCOL_IMAGERULES_H
#define KORVANE_PROTOCOL_IMAGERULES_H

#include <windef.h>
#include "protocol/LoaderFrame.h"

// What the checks of an image file found.
enum {
    IMAGE_ACCEPTED = 0,
    IMAGE_UNREADABLE = 1,  // cannot be opened or read, or is not a regular file
    IMAGE_EMPTY = 2,
    IMAGE_TOO_LONG = 3,  // more than IMAGE_MAX_BYTES
};

// IMAGE_ACCEPTED for 1 to IMAGE_MAX_BYTES bytes, else IMAGE_EMPTY or IMAGE_TOO_LONG.
int CheckImageLength(ULONGLONG nLength);

#endif
