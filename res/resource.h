// SPDX-License-Identifier: MIT
/* Resource and control identifiers of Korvane, shared by the resource script and the C++ code.
   Only #define lines with plain numbers: the resource compiler's preprocessor reads this file. */
#ifndef KORVANE_RES_RESOURCE_H
#define KORVANE_RES_RESOURCE_H

/* Templates, string, accelerator table and icon */
#define IDD_ABOUT 100
#define IDS_ABOUT_ITEM 101
#define IDD_MAIN 102
#define IDR_MAIN_ACCEL 102 /* loaded under the main template's own number */
#define IDI_MAIN 128

/* Commands */
#define IDM_ABOUT 0x0010 /* system-menu item: a multiple of 16 below 0xF000 */
#define ID_NEXT_FIELD 32771

/* Controls of the main dialog */
#define IDC_COMBO_BAUD 1000
#define IDC_BTN_START 1001
#define IDC_BTN_STOP 1002
#define IDC_PORT_STATUS 1003
#define IDC_COMBO_PORT 1004
#define IDC_BTN_ADDFILE 1005
#define IDC_FILE_STATUS 1006
#define IDC_PROGRESS 1007

#endif
