// SPDX-License-Identifier: MIT
// The application-framework subset, in one include.
#ifndef KORVANE_PLATFORM_AFX_AFXWIN_H
#define KORVANE_PLATFORM_AFX_AFXWIN_H

#include <windows.h>
#include <commctrl.h>
#include <commdlg.h>

#include "platform/afx/afxmsg.h"
#include "platform/afx/cstring.h"
#include "platform/afx/cwnd.h"
#include "platform/afx/cmenu.h"
#include "platform/afx/cdc.h"
#include "platform/afx/afxcontrols.h"
#include "platform/afx/cdialog.h"
#include "platform/afx/cwinapp.h"
#include "platform/afx/exceptions.h"
#include "platform/afx/cfile.h"
#include "platform/afx/cfiledialog.h"

#endif
