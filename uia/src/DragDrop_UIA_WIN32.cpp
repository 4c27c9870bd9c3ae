/*
 * Supplies the manager with real Win32 mouse buttons, cursors and a mark on the application, and
 * turns a shell drop into a drop the manager performs at once. DropShellFiles reads the names out
 * of the handle into a local payload, releases the handle, then passes the payload on by address,
 * so it lives just for that call.
 */
#include "DragDrop_UIA_WIN32.h"

#include "ApplicationImpl_UIA_WIN32.h"
#include "Application_UIA.h"
#include "CursorManager_WIN32.h"
#include "Files/FileTypeManager_GP.h"

#include <vector>

namespace QX::UIA {

namespace {

class Win32Platform : public DragDropPlatform {
public:
    int32_t mouseButtons() override { return GetMouseButtons(); }
    void* standardCursor(StandardCursor cursor) override {
        // Indexed by the StandardCursor value, so the order must stay that of the enum.
        const CursorManager::Cursor kinds[] = {CursorManager::kHand, CursorManager::kNo,
                                               CursorManager::kWait};
        return CursorManager::get(kinds[cursor]);
    }
    void markMouseEvent() override { MarkDragMouseEvent(); }
};

} // namespace

DragDropPlatform* Win32DragDropPlatform() {
    static Win32Platform platform;
    return &platform;
}

void MarkDragMouseEvent() {
    if (Application* application = GetApplication()) application->getImpl()->dragMouseSeen = true;
}

bool DropShellFiles(WindowBase* window, HDROP drop) {
    POINT point = {};
    DragQueryPoint(drop, &point);
    DragDropFileNameData names;
    std::vector<char> buffer(1024);
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    const UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        const UINT length = DragQueryFileA(drop, i, nullptr, 0);
        // The reported length leaves out the final zero: a name of 1024 characters needs 1025
        // bytes, so the buffer grows.
        if (length + 1 > buffer.size()) buffer.resize(length + 1);
        if (DragQueryFileA(drop, i, buffer.data(), static_cast<UINT>(buffer.size())) == 0) continue;
        const DWORD attributes = GetFileAttributesA(buffer.data());
        QX::GP::FileName name;
        // A name whose attributes cannot be read counts as a file.
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            name.setParentDirectory(buffer.data());
        } else {
            name = QX::GP::FileName(buffer.data());
            name.setFileName(name.fileName());
            // The shell names files only: their type comes from the extension, as for the files of
            // a folder search, so that the drop's takers find them by type and group.
            QX::GP::FileTypeManager::getTypeOfFile(name);
        }
        names.push_back(name);
    }
    DragFinish(drop);
    return DragDropManager::dropImmediately(window, kFileNameDragFormat, &names, point.x, point.y);
}

} // namespace QX::UIA
