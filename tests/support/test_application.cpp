// SPDX-License-Identifier: MIT
// The application object of the test program, constructed without a name as the program's own
// is: the framework names it after the module file ("korvane", set by the test main).
#include "platform/afx/cwinapp.h"

CWinApp theApp;
