#include "TessornParts_WIN32.h"

#include "Application_UIA.h"
#include "RecentFileList.h"

std::unique_ptr<IToolWindow> TessornParts::CreateToolWindow(ToolWindowKind /*kind*/,
                                                            TTessorn& /*controller*/) {
    return nullptr;
}

std::unique_ptr<IRecentFiles> TessornParts::CreateRecentFiles() {
    return std::make_unique<RecentFileList>();
}

void TessornParts::BindShortcut(uint32_t key, int32_t command) {
    mApplication.setAccelerator(key, command);
}
