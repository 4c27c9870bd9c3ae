/*
 * Starts the configured editor program on one sound file through the Windows shell and gives it up
 * to ten seconds to become ready for input.
 */
#include "TAudioFileBuf.h"

#include <windows.h>

#include <shellapi.h>

void StartExternalEditor(const std::string& editor, const std::string& path, void* ownerWindow) {
    // The short form of the path, quoted: a path with spaces stays one parameter.
    char shortPath[320] = {};
    const DWORD length = GetShortPathNameA(path.c_str(), shortPath, sizeof shortPath);
    // GetShortPathNameA returns 0 on failure and the needed size when the buffer is too small, so
    // both cases fall back to the path as given.
    const std::string shortForm =
        length > 0 && length < sizeof shortPath ? std::string(shortPath, length) : path;
    const std::string parameter = QuoteCommandLineArgument(shortForm);
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    // Asks the shell to hand back the process handle, which the wait below needs and which must
    // then be closed here.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = static_cast<HWND>(ownerWindow);
    info.lpVerb = nullptr;
    info.lpFile = editor.c_str();
    info.lpParameters = parameter.c_str();
    info.nShow = SW_SHOW;
    if (ShellExecuteExA(&info) && info.hProcess != nullptr) {
        WaitForInputIdle(info.hProcess, 10000);
        CloseHandle(info.hProcess);
    }
}
