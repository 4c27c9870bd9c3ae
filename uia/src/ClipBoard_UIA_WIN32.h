// Plain text between the program's text fields and the system clipboard (8-bit text in the ANSI
// code page, CF_TEXT), and the platform's colour chooser. GUI thread only.
#pragma once

#include <windows.h>

#include <commdlg.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace QX::UIA {

class WindowBase;

class ClipBoard {
public:
    // The characters and their terminating zero as CF_TEXT.
    static bool putText(const std::string& text);
    // Replaces the clipboard's whole content with count bytes in the format; true when the
    // clipboard took the block.
    static bool putData(UINT format, const void* bytes, std::size_t count);
    // The CF_TEXT block up to its first zero (or its end), carriage returns left out; false, the
    // string unchanged, when there is no text or the clipboard cannot be read.
    static bool getText(std::string& text);
    static bool hasText();
    // Destroys the hidden window that owns what the program put on the clipboard.
    static void exit();
};

class ColorDialog {
public:
    // Answers the chooser in the system's place: sees the filled record, may change its colour and
    // custom colours as a user would, and answers whether the user confirmed.
    using Seam = std::function<bool(CHOOSECOLORA& record)>;

    // The chooser, preset to the colour (0xAARRGGBB) and fully opened with the run's sixteen custom
    // colours. Confirmed: the chosen colour with alpha 255 and true; otherwise unchanged and false.
    static bool run(WindowBase* owner, uint32_t& colour);
    // Replaces the seam (empty: the system chooser) and answers the one used before.
    static Seam setSeam(Seam seam);
};

// The colour chooser over the owner window (ColorDialog::run).
inline bool chooseColor(WindowBase* owner, uint32_t& colour) {
    return ColorDialog::run(owner, colour);
}

} // namespace QX::UIA
