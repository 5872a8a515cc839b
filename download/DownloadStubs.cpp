// Placeholder handlers until the download lands.
#include "app/LoaderDialog.h"

void CLoaderDialog::OnAddFile() {}
void CLoaderDialog::OnStart() {}
void CLoaderDialog::OnStop() {}
// Passes the timer message on to the window's default handling.
void CLoaderDialog::OnTimer(UINT) { Default(); }
LRESULT CLoaderDialog::OnRxData(WPARAM, LPARAM) { return 0; }
// Zero means no bytes were put in the buffer.
UINT CLoaderDialog::ReadBlock(BYTE*) { return 0; }
void CLoaderDialog::EndReceiveWorker() {}
CLoaderDialog::~CLoaderDialog() { EndReceiveWorker(); }
