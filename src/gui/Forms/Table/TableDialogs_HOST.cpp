// The host has no dialogs: the forms are driven by the tests, nothing is shown.
#include "TableDialogs.h"

void RunTableSizeDialog(TSModul&) {}
void RunTableProcessingDialog(TSModul&) {}
void CloseTableDialog(QX::KGL::Dialog*) {}
void InstallTableDialogs() {}
