/*
 * Keeps one text for the whole process; gHasText tells an empty text apart from no text.
 */
#include "Clipboard_KGL.h"

namespace QX::KGL {

namespace {

std::string gText;
bool gHasText = false;

} // namespace

bool PutClipboardText(const std::string& text) {
    gText = text;
    gHasText = true;
    return true;
}

bool GetClipboardText(std::string& out) {
    if (!gHasText) return false;
    out = gText;
    return true;
}

} // namespace QX::KGL
