// SPDX-License-Identifier: MIT
#include "platform/afx/cwinapp.h"
#include "res/module.h"

int main(int argc, char** argv) {
    win32::SetResourceModule(KorvaneResources());
    return AfxWinMain(argc, argv);
}
