/*
 * Copies text and raw blocks to the system clipboard, reads text back, and runs the system colour
 * chooser. Outgoing text goes through putData, which fills a movable global block before it opens
 * the clipboard under a hidden message-only window. The owner window, the custom colours and the
 * chooser's replacement are unlocked state shared by all calls.
 */
#include "ClipBoard_UIA_WIN32.h"

#include "WindowBase_UIA.h"

#include <commdlg.h>

#include <cstring>
#include <utility>

namespace QX::UIA {

namespace {

// The clipboard's owner: with no owner EmptyClipboard leaves none and SetClipboardData fails.
HWND gClipboardOwner = nullptr;

HWND clipboardOwner() {
    // The handle is checked again on each call, so a window destroyed in the meantime, or by exit,
    // is simply made anew.
    if (!gClipboardOwner || !IsWindow(gClipboardOwner))
        gClipboardOwner = CreateWindowExA(0, "STATIC", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                          GetModuleHandleA(nullptr), nullptr);
    return gClipboardOwner;
}

COLORREF gCustomColours[16] = {};
ColorDialog::Seam gColorSeam;

} // namespace

bool ClipBoard::putText(const std::string& text) {
    return putData(CF_TEXT, text.c_str(), text.size() + 1);
}

bool ClipBoard::putData(UINT format, const void* bytes, std::size_t count) {
    // SetClipboardData wants memory allocated as movable, hence the lock and unlock around the
    // copy.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, count);
    if (!block) return false;
    if (void* target = GlobalLock(block)) {
        if (count) std::memcpy(target, bytes, count);
        GlobalUnlock(block);
    } else {
        GlobalFree(block);
        return false;
    }
    if (!OpenClipboard(clipboardOwner())) {
        GlobalFree(block);
        return false;
    }
    // Once SetClipboardData succeeds the system owns the block, so it must not be freed here.
    const bool handedOver = EmptyClipboard() && SetClipboardData(format, block) != nullptr;
    // A refused block stays ours.
    if (!handedOver) GlobalFree(block);
    CloseClipboard();
    return handedOver;
}

bool ClipBoard::getText(std::string& text) {
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(nullptr)) return false;
    bool read = false;
    if (HANDLE block = GetClipboardData(CF_TEXT)) {
        const std::size_t size = GlobalSize(block);
        if (const auto* bytes = static_cast<const char*>(GlobalLock(block))) {
            // Cleared only after the lock succeeded, which keeps the caller's string intact on
            // every failure.
            text.clear();
            for (std::size_t i = 0; i < size && bytes[i] != '\0'; ++i)
                if (bytes[i] != '\r') text += bytes[i];
            GlobalUnlock(block);
            read = true;
        }
    }
    CloseClipboard();
    return read;
}

bool ClipBoard::hasText() {
    return IsClipboardFormatAvailable(CF_TEXT) != 0;
}

void ClipBoard::exit() {
    if (gClipboardOwner) DestroyWindow(gClipboardOwner);
    gClipboardOwner = nullptr;
}

// ---- ColorDialog ----

ColorDialog::Seam ColorDialog::setSeam(Seam seam) {
    return std::exchange(gColorSeam, std::move(seam));
}

bool ColorDialog::run(WindowBase* owner, uint32_t& colour) {
    CHOOSECOLORA record = {};
    record.lStructSize = sizeof(record);
    record.hwndOwner = owner ? static_cast<HWND>(owner->getHandle()) : nullptr;
    // COLORREF keeps red in the low byte: 0x80102030 becomes 0x00302010, and alpha is lost.
    record.rgbResult = RGB((colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF);
    record.lpCustColors = gCustomColours;
    record.Flags = CC_RGBINIT | CC_FULLOPEN;
    const BOOL confirmed = gColorSeam ? gColorSeam(record) : ChooseColorA(&record);
    if (confirmed != 1) return false;
    colour = 0xFF000000u | (static_cast<uint32_t>(GetRValue(record.rgbResult)) << 16) |
             (static_cast<uint32_t>(GetGValue(record.rgbResult)) << 8) | GetBValue(record.rgbResult);
    return true;
}

} // namespace QX::UIA
