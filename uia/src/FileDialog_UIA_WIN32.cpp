// The shell's open, save and folder dialogs behind FileDialog.
#include "FileDialog_UIA.h"

#include "AppModule_UIA.h"
#include "WindowBase_UIA.h"

#include <windows.h>

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstring>

namespace QX::UIA {

namespace {

// Selects the initial folder once the folder dialog is ready.
int CALLBACK BrowseFolderCallback(HWND window, UINT message, LPARAM, LPARAM data) {
    // With TRUE the data counts as a path string, not an item list; it is the lParam that
    // runFolderDialog sets.
    if (message == BFFM_INITIALIZED) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, data);
    return 0;
}

bool runFileDialog(FileDialogRequest& request, FileDialogAnswer& answer) {
    char fileName[FileDialog::kPathBufferSize] = {};
    // The copied size includes the terminator, so the request's name must be shorter than
    // kPathBufferSize.
    std::memcpy(fileName, request.fileName.c_str(), request.fileName.size() + 1);
    OPENFILENAMEA record = {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = static_cast<HWND>(request.owner);
    record.hInstance = GetAppModule()->getInstance();
    // A dialog with nothing offered sends three zero bytes as its filter; null then shows the
    // dialog without filters.
    record.lpstrFilter = request.filter.size() > 3 ? request.filter.c_str() : nullptr;
    record.nFilterIndex = static_cast<DWORD>(request.filterIndex);
    record.lpstrFile = fileName;
    // One byte is held back from the dialog, and the last byte is set to zero after it returns, so
    // the path ends inside the buffer.
    record.nMaxFile = FileDialog::kPathBufferSize - 1;
    record.lpstrInitialDir = request.initialFolder.empty() ? nullptr : request.initialFolder.c_str();
    record.lpstrTitle = request.title.hasText() ? request.title.c_str() : nullptr;
    record.lpstrDefExt = request.defaultExtension.c_str();
    if (request.kind == FileDialog::kOpen) {
        record.Flags = OFN_LONGNAMES | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        // False covers a cancel as well as a failure; the answer is left untouched in both cases.
        if (!GetOpenFileNameA(&record)) return false;
    } else {
        record.Flags = OFN_LONGNAMES | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT;
        if (!GetSaveFileNameA(&record)) return false;
    }
    fileName[FileDialog::kPathBufferSize - 1] = 0;
    answer.path = fileName;
    // The dialog writes the user's filter back into the record, counted from one.
    answer.filterIndex = static_cast<int>(record.nFilterIndex);
    return true;
}

bool runFolderDialog(FileDialogRequest& request, FileDialogAnswer& answer) {
    // Only a successful call is balanced by CoUninitialize below. A thread already set up with
    // another threading model makes it fail, and that setup must not be undone here.
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IMalloc* allocator = nullptr;
    bool chosen = false;
    if (SUCCEEDED(SHGetMalloc(&allocator)) && allocator) {
        // One buffer serves in turn as start folder, display name and resulting path.
        char folder[FileDialog::kPathBufferSize] = {};
        std::memcpy(folder, request.fileName.c_str(), request.fileName.size() + 1);
        BROWSEINFOA info = {};
        info.hwndOwner = static_cast<HWND>(request.owner);
        info.pszDisplayName = folder;
        info.lpszTitle = request.title.hasText() ? request.title.c_str() : nullptr;
        info.ulFlags = BIF_NEWDIALOGSTYLE;
        // Without a start folder no callback is set, and the shell picks its own selection.
        if (folder[0]) {
            info.lpfn = BrowseFolderCallback;
            info.lParam = reinterpret_cast<LPARAM>(folder);
        }
        if (LPITEMIDLIST items = SHBrowseForFolderA(&info)) {
            // Items such as virtual folders have no file system path; choosing one counts as no
            // choice.
            if (SHGetPathFromIDListA(items, folder)) {
                answer.path = folder;
                chosen = true;
            }
            // The shell allocated the item list but the caller owns it, so it goes back through
            // the shell's allocator.
            allocator->Free(items);
        }
        allocator->Release();
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return chosen;
}

} // namespace

bool FileDialog::run(int kind, WindowBase* owner) {
    // Cleared before the dialog opens, so that a cancelled run does not keep the previous result.
    mResult.clear();
    return showDialog(kind, owner ? owner->getHandle() : nullptr);
}

bool FileDialog::runSystemDialog(FileDialogRequest& request, FileDialogAnswer& answer) {
    return request.kind == kFolder ? runFolderDialog(request, answer) : runFileDialog(request, answer);
}

std::string FileDialog::currentDirectory() {
    char buffer[kPathBufferSize] = {};
    const DWORD length = GetCurrentDirectoryA(sizeof(buffer), buffer);
    // For a buffer that is too small the call returns the size needed, not zero, so large values
    // are refused too.
    if (length == 0 || length >= kPathBufferSize - 1) return std::string();
    return buffer;
}

} // namespace QX::UIA
