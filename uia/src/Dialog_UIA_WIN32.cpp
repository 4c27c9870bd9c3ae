/*
 * Runs modal and modeless dialogs, from a resource template or, for modal ones, also from a
 * template built in memory. Dialog is the owner's side; DialogImplWin32 carries the window and
 * manages its own lifetime. During creation gPendingDialog names the implementation, and the first
 * message to reach staticDialogProc binds it to the window and puts subclassProc in front of the
 * original window procedure. Messages then pass through hookMessage to that procedure, which calls
 * back into dialogProc. WM_NCDESTROY undoes the binding and separates owner and implementation.
 */
#include "Dialog_UIA_WIN32.h"

#include "AppModule_UIA.h"
#include "ApplicationImpl_UIA_WIN32.h"
#include "Application_UIA.h"

#include <cstring>

namespace QX::UIA {

namespace {

// Set from the start of a creation until the dialog's first message takes it. Only one creation
// can be waiting at a time.
DialogImplWin32* gPendingDialog = nullptr;

constexpr DWORD kCentred = DS_CENTER;

} // namespace

// ---- Dialog ----

Dialog::~Dialog() {
    if (getImpl()) getImpl()->destroy();
}

bool Dialog::setMode(const WindowDescription& /*description*/, uint32_t mode) {
    if (getImpl()) return false;
    // Other bits are dropped. Neither mode bit means modal, both together are refused, and the
    // mode is fixed once an implementation exists.
    mode &= kModal | kModeless;
    if (mode == (kModal | kModeless)) return false;
    mMode = mode ? mode : static_cast<uint32_t>(kModal);
    return true;
}

bool Dialog::create(const WindowDescription& description, uint32_t mode) {
    if (!setMode(description, mode)) return false;
    auto* impl = new DialogImplWin32(this);
    setImpl(impl);
    // For a modal dialog this returns after the dialog has ended. The implementation may have
    // deleted itself by then, so impl must not be used afterwards.
    return impl->create(mMode, description);
}

bool Dialog::close() {
    auto* impl = static_cast<DialogImplWin32*>(getImpl());
    if (!impl) return false;
    impl->close();
    return true;
}

int Dialog::handleEvent(int code, void* record) {
    // The answer 1 marks the request as handled; whether the dialog closes depends on mayClose,
    // taken from the flag for that way of closing.
    if (code == kEventCloseRequest) {
        static_cast<CloseRequest*>(record)->mayClose = (mCloseFlags & kCloseOnCloseBox) != 0;
        return 1;
    }
    if (code == kEventCancelRequest) {
        static_cast<CloseRequest*>(record)->mayClose = (mCloseFlags & kCloseOnCancel) != 0;
        return 1;
    }
    return 0;
}

void RegisterModelessDialog(HWND dialog) {
    if (Application* application = GetApplication()) application->getImpl()->addDialogWindow(dialog);
}

void UnregisterModelessDialog(HWND dialog) {
    if (Application* application = GetApplication()) application->getImpl()->removeDialogWindow(dialog);
}

// ---- the in-memory template ----

std::vector<WORD> DialogTemplateBuilder::build(const WindowDescription& d, int baseUnitX, int baseUnitY) {
    DWORD style = kCentred | ((d.style & 0x08) ? WS_POPUP : WS_CAPTION);
    if (!(d.style & 0x80)) style |= (d.style & 0x02) ? WS_THICKFRAME : DS_MODALFRAME;
    if (d.style & 0x10) style |= WS_SYSMENU;
    int x = 0, y = 0, width = 100, height = 100;
    if (d.flags & WindowDescription::kSize) {
        // Templates measure in dialog units, a quarter of the base width and an eighth of the base
        // height. With base units of 8 x 16, 200 x 160 pixels become 100 x 80.
        width = d.area.Width() * 4 / baseUnitX;
        height = d.area.Height() * 8 / baseUnitY;
    }
    if (d.flags & WindowDescription::kPosition) {
        // DS_CENTER would override the given position.
        style &= ~kCentred;
        int left = d.area.left, top = d.area.top;
        if ((d.flags & WindowDescription::kParent) && d.parent) {
            TPoint origin;
            d.parent->getPosition(origin, false);
            left -= origin.x;
            top -= origin.y;
        }
        x = left * 4 / baseUnitX;
        y = top * 8 / baseUnitY;
    }
    DLGTEMPLATE header = {};
    header.style = style;
    header.cdit = 0;
    header.x = static_cast<short>(x);
    header.y = static_cast<short>(y);
    header.cx = static_cast<short>(width);
    header.cy = static_cast<short>(height);
    // The menu, class and title must follow the header directly as 16-bit words, so the header is
    // copied into a word array and the rest appended.
    std::vector<WORD> words(sizeof(header) / sizeof(WORD));
    std::memcpy(words.data(), &header, sizeof(header));
    words.push_back(0); // no menu
    words.push_back(0); // the standard dialog class
    WCHAR title[256] = {};
    if (d.flags & WindowDescription::kTitle) MultiByteToWideChar(CP_ACP, 0, d.title.c_str(), -1, title, 256);
    // A title that fills the buffer may come without its zero, and the loop below needs one.
    title[255] = 0;
    for (const WCHAR* c = title; *c; ++c)
        words.push_back(*c);
    words.push_back(0);
    return words;
}

// ---- DialogImplWin32 ----

DialogImplWin32* DialogImplWin32::pendingCreation() {
    return gPendingDialog;
}

bool DialogImplWin32::create(uint32_t mode, const WindowDescription& d) {
    WindowBase* parent = (d.flags & WindowDescription::kParent) ? d.parent : nullptr;
    // Another creation has not yet received its first message. Taking over the pointer would bind
    // that dialog's window to this object, so this one gives up and deletes itself.
    if (gPendingDialog) {
        if (mOwner) mOwner->setImpl(nullptr);
        delete this;
        return false;
    }
    mMode = mode;
    if (mOwner && mOwner->deletesWithWindow()) mDeleteOwner = true;
    if (mOwner) mOwner->setParent(parent);
    HWND parentHandle = parent ? static_cast<HWND>(parent->getHandle()) : nullptr;
    HINSTANCE instance = GetAppModule()->getInstance();
    // Set before the system call, because messages arrive while the window is still being created.
    gPendingDialog = this;
    bool ok = false;
    if (mode & Dialog::kModeless) {
        HWND window = CreateDialogParamA(instance, MAKEINTRESOURCEA(d.dialogTemplateId), parentHandle,
                                         staticDialogProc, 0);
        if (window) {
            RegisterModelessDialog(window);
            if (d.flags & WindowDescription::kPosition)
                SetWindowPos(window, nullptr, d.area.left, d.area.top, 0, 0,
                             SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
            if (d.flags & WindowDescription::kTitle) SetWindowTextA(window, d.title.c_str());
            ShowWindow(window, SW_SHOW);
            ok = true;
        }
    } else {
        INT_PTR result;
        // The dialog's end may delete this implementation: the owner keeps the result.
        Dialog* owner = static_cast<Dialog*>(mOwner);
        if (d.flags & WindowDescription::kDialogTemplate) {
            result = DialogBoxParamA(instance, MAKEINTRESOURCEA(d.dialogTemplateId), parentHandle,
                                     staticDialogProc, 0);
        } else {
            const LONG units = GetDialogBaseUnits();
            const std::vector<WORD> words = DialogTemplateBuilder::build(d, LOWORD(units), HIWORD(units));
            result = DialogBoxIndirectParamA(instance, reinterpret_cast<const DLGTEMPLATE*>(words.data()),
                                             parentHandle, staticDialogProc, 0);
        }
        // The dialog has already ended here and this object may be gone, so the success path uses
        // only locals.
        if (result != -1) {
            if (owner) owner->setResult(result);
            return true;
        }
    }
    if (ok) return true;
    // Still set when no message reached staticDialogProc; left in place, it would make each later
    // creation fail.
    if (gPendingDialog == this) gPendingDialog = nullptr;
    mHandle = nullptr;
    if (mOwner) mOwner->setImpl(nullptr);
    delete this;
    return false;
}

void DialogImplWin32::close() {
    // A modal dialog has to be ended with EndDialog, which stops its message loop and makes IDOK
    // the result. A modeless one is destroyed directly.
    if (mMode & Dialog::kModeless)
        destroy();
    else
        EndDialog(mHandle, IDOK);
}

void DialogImplWin32::bringToTop() {
    if (mMode & Dialog::kModeless) BringWindowToTop(mHandle);
}

void DialogImplWin32::destroy() {
    if ((mMode & Dialog::kModeless) && mHandle) DestroyWindow(mHandle);
}

LRESULT DialogImplWin32::callDefaultProc(UINT message, WPARAM first, LPARAM second) {
    // The saved value may be a handle instead of a plain address, so it must go through
    // CallWindowProcA.
    return CallWindowProcA(mOwnProc, mHandle, message, first, second);
}

INT_PTR CALLBACK DialogImplWin32::staticDialogProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    DialogImplWin32* impl;
    // Once subclassed, the window finds its implementation in DWLP_USER; before that, this is the
    // first message and the pending one is taken.
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) == subclassProc) {
        impl = reinterpret_cast<DialogImplWin32*>(GetWindowLongPtrA(window, DWLP_USER));
        if (!impl || impl->mHandle != window) return FALSE;
    } else {
        impl = gPendingDialog;
        if (!impl) return FALSE;
        // Released at once, so that an event handler of this dialog can create another dialog.
        gPendingDialog = nullptr;
        impl->setHandle(window);
        impl->mOwnProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
        // Stored before the procedure is replaced, since subclassProc looks the implementation up
        // here.
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(impl));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclassProc));
    }
    return impl->dialogProc(message, first, second);
}

void DialogImplWin32::request(int code) {
    CloseRequest request{true};
    // The record starts with permission granted, but a zero answer from dispatchEvent still keeps
    // the dialog open.
    if (dispatchEvent(code, &request, false) && request.mayClose) close();
}

INT_PTR DialogImplWin32::dialogProc(UINT message, WPARAM first, LPARAM second) {
    switch (message) {
    case WM_INITDIALOG: {
        int32_t record = -1;
        dispatchEvent(kEventCreated, &record, false);
        // FALSE tells the system not to set the default keyboard focus.
        return FALSE;
    }
    case WM_COMMAND:
        // A zero second parameter means that no control sent the command. A Cancel button passes
        // its window handle and is left unhandled here.
        if (first != IDCANCEL || second != 0) return FALSE;
        request(kEventCancelRequest);
        return TRUE;
    case WM_CLOSE:
        request(kEventCloseRequest);
        SetWindowLongPtrA(mHandle, DWLP_MSGRESULT, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

LRESULT CALLBACK DialogImplWin32::subclassProc(HWND window, UINT message, WPARAM first, LPARAM second) {
    auto* impl = reinterpret_cast<DialogImplWin32*>(GetWindowLongPtrA(window, DWLP_USER));
    if (!impl) return DefDlgProcA(window, message, first, second);
    // A handler may destroy the window, which brings WM_NCDESTROY in through a nested call. The
    // count marks the outer call as still using the object.
    ++impl->mUseCount;
    const LRESULT result = impl->hookMessage(message, first, second);
    --impl->mUseCount;
    // This is the window's last message. The original procedure is put back before detach, while
    // the implementation is certainly still there.
    if (message == WM_NCDESTROY) {
        SetWindowLongPtrA(window, DWLP_USER, 0);
        SetWindowLongPtrA(window, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(inertDialogProc));
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(impl->mOwnProc));
        impl->detach();
    }
    // May delete the implementation, so only the local result is used after it.
    impl->deleteIfDestroyed();
    return result;
}

LRESULT DialogImplWin32::hookMessage(UINT message, WPARAM first, LPARAM second) {
    switch (message) {
    case WM_DESTROY:
        // Sent before the default handling, while the handle and the owner's link are still in
        // place.
        dispatchEvent(kEventDestroyed, nullptr, false);
        break;
    case WM_SIZE: {
        // The default handling runs first, so handlers of the size event see its effects.
        const LRESULT result = callDefaultProc(message, first, second);
        SizeEvent event{0};
        dispatchEvent(kEventSize, &event, false);
        return result;
    }
    case WM_KILLFOCUS:
        dispatchEvent(kEventFocusLost, nullptr, false);
        break;
    case WM_CANCELMODE:
        dispatchEvent(kEventCaptureLost, nullptr, false);
        dispatchEvent(kEventFocusLost, nullptr, false);
        break;
    case WM_CAPTURECHANGED:
        dispatchEvent(kEventCaptureLost, nullptr, false);
        break;
    default:
        break;
    }
    return callDefaultProc(message, first, second);
}

void DialogImplWin32::detach() {
    // Must come before mHandle is cleared, because the dialog is removed by its handle.
    if (mMode & Dialog::kModeless) UnregisterModelessDialog(mHandle);
    // Without this the owner's destructor would call destroy on an implementation that may no
    // longer exist.
    if (mOwner) mOwner->setImpl(nullptr);
    mDestroyed = true;
    mHandle = nullptr;
}

} // namespace QX::UIA
