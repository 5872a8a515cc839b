// SPDX-License-Identifier: MIT
// The program's entry, as on Windows: the framework names the application after its module and
// runs theApp, whose InitInstance shows the main dialog.
#include "platform/afx/cwinapp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd) {
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nShowCmd);
}
