// Dialogs, modal or modeless: the window kind and its Win32 implementation, which creates the dialog
// box from a template resource or from an in-memory template without controls, subclasses it and
// turns its messages into the library's events.
#pragma once

#include "WindowBase_UIA.h"
#include "WindowImpl_UIA_WIN32.h"

#include <vector>

namespace QX::UIA {

class Dialog : public WindowBase {
public:
    enum Mode : uint32_t { kModal = 1, kModeless = 2 };
    enum CloseFlags : uint32_t { kCloseOnCloseBox = 1, kCloseOnCancel = 2 };

    Dialog() = default;
    // Destroys a modeless dialog that is still open.
    ~Dialog() override;
    // False while the dialog is open or with both modes; neither means modal.
    bool setMode(const WindowDescription& description, uint32_t mode);
    // Opens the dialog; a modal one returns when it has ended. False when it could not be created.
    bool create(const WindowDescription& description, uint32_t mode);
    // A modeless dialog is destroyed, a modal one ends with IDOK. False when not open.
    bool close();
    // The close request (1000009) and the cancel request (1000010) close by the close flags.
    int handleEvent(int code, void* record) override;
    void setCloseFlags(uint32_t flags) { mCloseFlags = flags; }
    uint32_t getMode() const { return mMode; }
    // The result the last modal dialog ended with.
    INT_PTR getResult() const { return mResult; }
    void setResult(INT_PTR result) { mResult = result; }

private:
    uint32_t mCloseFlags = kCloseOnCloseBox | kCloseOnCancel;
    uint32_t mMode = 0;
    INT_PTR mResult = 0;
};

// The in-memory template of a modal dialog without a template resource: no controls, the style and
// size from the description, the size in dialog units of the given base units.
class DialogTemplateBuilder {
public:
    static std::vector<WORD> build(const WindowDescription& description, int baseUnitX, int baseUnitY);
};

// Enters a modeless dialog into (or removes it from) the windows whose messages get dialog-key
// processing in the message loop.
void RegisterModelessDialog(HWND dialog);
void UnregisterModelessDialog(HWND dialog);

class DialogImplWin32 : public WindowImplBaseWin32 {
public:
    explicit DialogImplWin32(Dialog* owner) : WindowImplBaseWin32(owner) {}
    bool create(uint32_t mode, const WindowDescription& description);
    // A modeless dialog is destroyed, a modal one ends with IDOK.
    void close();

    LRESULT callDefaultProc(UINT message, WPARAM first, LPARAM second) override;
    void show(bool) override {}
    void bringToTop() override;
    void destroy() override;
    void maximize() override {}
    void minimize() override {}
    void restore() override {}
    bool isMaximized() override { return false; }
    bool isMinimized() override { return false; }
    bool isNormal() override { return true; }
    void getPlacementRect(TArea& area, bool) override { area = TArea(0, 0, 0, 0); }
    void setPlacementRect(const TArea&, bool) override {}
    // The implementation whose dialog is being created (null when none).
    static DialogImplWin32* pendingCreation();

private:
    static INT_PTR CALLBACK staticDialogProc(HWND, UINT, WPARAM, LPARAM);
    static INT_PTR CALLBACK inertDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
    static LRESULT CALLBACK subclassProc(HWND, UINT, WPARAM, LPARAM);
    INT_PTR dialogProc(UINT message, WPARAM first, LPARAM second);
    LRESULT hookMessage(UINT message, WPARAM first, LPARAM second);
    // A close or cancel request; closes when a receiver handled it and left may-close set.
    void request(int code);
    void detach();

    WNDPROC mOwnProc = nullptr;
    uint32_t mMode = 0;
};

} // namespace QX::UIA
