// The text clipboard of the form library's text fields: plain 8-bit text. On Windows it is the
// system clipboard (CF_TEXT); the host build keeps the text in the process.
#pragma once

#include <string>

namespace QX::KGL {

// Puts the text on the clipboard; true when the clipboard took it.
bool PutClipboardText(const std::string& text);
// The clipboard's text into out; false, out unchanged, when it holds no text.
bool GetClipboardText(std::string& out);

} // namespace QX::KGL
