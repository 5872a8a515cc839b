#include "platform/afx/cwinapp.h"
#include "res/module.h"

int main(int argc, char** argv) {
    return AfxWinMain(argc, argv, KorvaneResources());
}
