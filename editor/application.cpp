/*
 * Runs the main dialog modally, then returns false to end.
 */
#include "editor/application.h"

#include "editor/main_dlg.h"

bool CApplication::InitInstance() {
    CMainDlg dlg;
    SetMainWindow(&dlg);
    dlg.RunModal();
    SetMainWindow(nullptr);
    return false;
}
