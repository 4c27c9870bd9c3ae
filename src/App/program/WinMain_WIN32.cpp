// The program's entry: the one application module, built before the entry runs, and the road from
// its start through the message loop to its exit.
#include "MainModule_WIN32.h"

#include <windows.h>

namespace {
MainModule gMainModule;
} // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previous*/, LPSTR /*commandLine*/, int /*showMode*/) {
    QX::UIA::SetAppModuleInstance(instance);
    QX::UIA::RunAppModule();
    return 0;
}
