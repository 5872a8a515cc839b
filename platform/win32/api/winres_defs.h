// SPDX-License-Identifier: MIT
/* Numeric constants shared by the resource script and the C++ code.
   Only #define lines with plain numbers: the resource compiler's preprocessor reads this file. */
#ifndef KORVANE_PLATFORM_WIN32_API_WINRES_DEFS_H
#define KORVANE_PLATFORM_WIN32_API_WINRES_DEFS_H

/* Window styles */
#define WS_OVERLAPPED 0x00000000
#define WS_POPUP 0x80000000
#define WS_CHILD 0x40000000
#define WS_MINIMIZE 0x20000000
#define WS_VISIBLE 0x10000000
#define WS_DISABLED 0x08000000
#define WS_CLIPSIBLINGS 0x04000000
#define WS_CLIPCHILDREN 0x02000000
#define WS_MAXIMIZE 0x01000000
#define WS_CAPTION 0x00C00000
#define WS_BORDER 0x00800000
#define WS_DLGFRAME 0x00400000
#define WS_VSCROLL 0x00200000
#define WS_HSCROLL 0x00100000
#define WS_SYSMENU 0x00080000
#define WS_THICKFRAME 0x00040000
#define WS_GROUP 0x00020000
#define WS_TABSTOP 0x00010000
#define WS_MINIMIZEBOX 0x00020000
#define WS_MAXIMIZEBOX 0x00010000

/* Extended window styles */
#define WS_EX_DLGMODALFRAME 0x00000001
#define WS_EX_TOPMOST 0x00000008
#define WS_EX_WINDOWEDGE 0x00000100
#define WS_EX_CLIENTEDGE 0x00000200
#define WS_EX_STATICEDGE 0x00020000
#define WS_EX_APPWINDOW 0x00040000

/* Dialog styles */
#define DS_ABSALIGN 0x0001
#define DS_SYSMODAL 0x0002
#define DS_3DLOOK 0x0004
#define DS_FIXEDSYS 0x0008
#define DS_SETFONT 0x0040
#define DS_MODALFRAME 0x0080
#define DS_CENTER 0x0800
#define DS_CENTERMOUSE 0x1000
// DS_SETFONT | DS_FIXEDSYS (0x40 + 0x08), so testing DS_SETFONT alone matches it too.
#define DS_SHELLFONT 0x0048

/* Button styles */
#define BS_PUSHBUTTON 0x0000
#define BS_DEFPUSHBUTTON 0x0001
#define BS_CHECKBOX 0x0002
#define BS_AUTOCHECKBOX 0x0003
#define BS_RADIOBUTTON 0x0004
#define BS_GROUPBOX 0x0007
#define BS_AUTORADIOBUTTON 0x0009
// Button types are numbers, not flags: mask first, then compare. 0x50010003 & 0x000F gives 3,
// BS_AUTOCHECKBOX, though the bit of BS_CHECKBOX is set as well.
#define BS_TYPEMASK 0x000F

/* Static control styles */
#define SS_LEFT 0x0000
#define SS_CENTER 0x0001
#define SS_RIGHT 0x0002
#define SS_ICON 0x0003
#define SS_TYPEMASK 0x001F
#define SS_NOPREFIX 0x0080
#define SS_CENTERIMAGE 0x0200
#define SS_SUNKEN 0x1000

/* Combo box styles */
#define CBS_SIMPLE 0x0001
#define CBS_DROPDOWN 0x0002
// Equals CBS_SIMPLE | CBS_DROPDOWN, so compare both low bits together.
#define CBS_DROPDOWNLIST 0x0003
#define CBS_SORT 0x0100
#define CBS_HASSTRINGS 0x0200

/* Progress bar styles */
#define PBS_SMOOTH 0x01
#define PBS_VERTICAL 0x04

/* Virtual keys */
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
// The Alt key.
#define VK_MENU 0x12
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_DELETE 0x2E
#define VK_F1 0x70
#define VK_F4 0x73

/* Accelerator flags */
#define FVIRTKEY 0x01
#define FNOINVERT 0x02
// Modifiers are ORed: Ctrl+Shift with a virtual key is 0x01 | 0x04 | 0x08 = 0x0D.
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

/* Dialog box command ids */
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
// Shared by controls that need no id of their own; stored in a WORD it reads 0xFFFF.
#define IDC_STATIC (-1)

/* Languages */
#define LANG_NEUTRAL 0x00
#define LANG_CHINESE 0x04
#define LANG_ENGLISH 0x09
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
// A language id is (sublanguage << 10) | language: 0x02 and LANG_CHINESE give 0x0804.
#define SUBLANG_CHINESE_SIMPLIFIED 0x02

/* Version resource */
#define VS_FFI_FILEFLAGSMASK 0x0000003F
#define VS_FF_DEBUG 0x00000001
// Contains the VOS__WINDOWS32 bit, with the NT bit 0x00040000 above it.
#define VOS_NT_WINDOWS32 0x00040004
#define VOS__WINDOWS32 0x00000004
#define VFT_APP 0x00000001
#define VFT2_UNKNOWN 0x00000000

#endif
