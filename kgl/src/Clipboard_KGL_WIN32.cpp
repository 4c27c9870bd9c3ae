/*
 * Forwards both calls to the UIA clipboard class and hands back its answers unchanged.
 */
#include "Clipboard_KGL.h"

#include "ClipBoard_UIA_WIN32.h"

namespace QX::KGL {

bool PutClipboardText(const std::string& text) {
    return QX::UIA::ClipBoard::putText(text);
}

bool GetClipboardText(std::string& out) {
    return QX::UIA::ClipBoard::getText(out);
}

} // namespace QX::KGL
