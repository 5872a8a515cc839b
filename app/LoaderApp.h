// SPDX-License-Identifier: MIT
// The application object: shows the main dialog and ends the program when it closes.
#ifndef KORVANE_APP_LOADERAPP_H
#define KORVANE_APP_LOADERAPP_H

#include "platform/afx/afxwin.h"

class CLoaderApp : public CWinApp {
public:
    CLoaderApp() : CWinApp(nullptr) {}  // no name: the framework names the program after its file
    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};

extern CLoaderApp theApp;

#endif
