#include "Message_GP.h"

#include <windows.h>

namespace QX::GP {

namespace {
UINT buttonStyle(int buttons, int defaultButton) {
    switch (buttons) {
    case kButtonsOkCancel:
        return MB_OKCANCEL | (defaultButton == kResultCancel ? MB_DEFBUTTON2 : 0);
    case kButtonsYesNo:
        return MB_YESNO | (defaultButton == kResultNo ? MB_DEFBUTTON2 : 0);
    case kButtonsYesNoCancel:
        return MB_YESNOCANCEL | (defaultButton == kResultNo       ? MB_DEFBUTTON2
                                 : defaultButton == kResultCancel ? MB_DEFBUTTON3
                                                                  : 0);
    case kButtonsRetryCancel:
        return MB_RETRYCANCEL | (defaultButton == kResultCancel ? MB_DEFBUTTON2 : 0);
    case kButtonsAbortRetryIgnore:
        return MB_ABORTRETRYIGNORE | (defaultButton == kResultRetry    ? MB_DEFBUTTON2
                                      : defaultButton == kResultIgnore ? MB_DEFBUTTON3
                                                                       : 0);
    default:
        return MB_OK;
    }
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
