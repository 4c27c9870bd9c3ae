/*
 * Shows boxes through the Windows API by translating in both directions: the library's button set
 * and default become style flags, and the pressed button's ID becomes a library result code.
 * Debugger text is passed straight on.
 */
#include "Message_GP.h"

#include <windows.h>

namespace QX::GP {

namespace {
UINT buttonStyle(int buttons, int defaultButton) {
    const BoxButtons box = boxButtons(buttons, defaultButton);
    UINT style = MB_OK;
    // Switching on box.set, not on the argument, makes an unknown button number a plain OK box.
    switch (box.set) {
    case kButtonsOkCancel:
        style = MB_OKCANCEL;
        break;
    case kButtonsYesNo:
        style = MB_YESNO;
        break;
    case kButtonsYesNoCancel:
        style = MB_YESNOCANCEL;
        break;
    case kButtonsRetryCancel:
        style = MB_RETRYCANCEL;
        break;
    case kButtonsAbortRetryIgnore:
        style = MB_ABORTRETRYIGNORE;
        break;
    case kButtonsOk:
        break;
    }
    // The first button is the Windows default, so position 0 needs no flag.
    if (box.defaultPosition == 1) style |= MB_DEFBUTTON2;
    if (box.defaultPosition == 2) style |= MB_DEFBUTTON3;
    return style;
}

int resultCode(int answer) {
    switch (answer) {
    case IDCANCEL:
        return kResultCancel;
    case IDYES:
        return kResultYes;
    case IDNO:
        return kResultNo;
    case IDABORT:
        return kResultAbort;
    case IDRETRY:
        return kResultRetry;
    case IDIGNORE:
        return kResultIgnore;
    // IDOK lands here, as does the 0 that MessageBoxA returns on failure.
    default:
        return kResultOk;
    }
}
} // namespace

int systemMessageBox(const char* text, const char* caption, int buttons, int defaultButton) {
    UINT style = buttonStyle(buttons, defaultButton) | MB_TASKMODAL | MB_SETFOREGROUND;
    return resultCode(MessageBoxA(nullptr, text, caption, style));
}

void systemDebugOutput(const char* text) {
    OutputDebugStringA(text);
}

} // namespace QX::GP
