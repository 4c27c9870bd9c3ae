#include "TessornWindow_WIN32.h"

#include "TAudioIO.h"
#include "DragDrop_UIA.h"
#include "DragDropFormats.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "WindowView_WIN32.h"
#include "WndProperty.h"

#include <windows.h>

#include <algorithm>

namespace {

enum ShowMode : int32_t { kShowNormal = 0, kShowMaximised = 1, kShowMinimised = 2 };

} // namespace

TessornWindow::TessornWindow(TTessorn* controller, WindowViewHost* view)
    : mpController(controller), mpView(view) {
    setAutoDelete(true);
    // The view belongs to this window, not to the form manager.
    getFormManager()->setOwnsForms(false);
    if (controller != nullptr) setResourceManager(controller->GetResourceManager());
}

TessornWindow::~TessornWindow() {
    DropView();
}

void TessornWindow::DropView() {
    if (mpView == nullptr) return;
    WindowViewHost* view = mpView;
    mpView = nullptr;
    getFormManager()->removeAllForms();
    view->View().releaseAppearance();
    view->ForgetWindow();
    delete view;
}

void TessornWindow::FitViewToClient() {
    if (mpView == nullptr) return;
    int width = 0, height = 0;
    getSize(width, height, true);
    getFormManager()->setFormSize(&mpView->View(), std::max(width, 1), std::max(height, 1));
}

void TessornWindow::StorePlacement(TWndProperty& property) const {
    // The normal placement (in the main window's client area): a maximised or minimised window
    // keeps the place and size it returns to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (!GetWindowPlacement(static_cast<HWND>(getHandle()), &placement)) return;
    const RECT& r = placement.rcNormalPosition;
    const TArea normal(r.left, r.top, r.right, r.bottom);
    property.SetPosition(TPoint(normal.left, normal.top));
    const int32_t scrollX = mpView != nullptr ? mpView->View().getScrollX() : 0;
    const int32_t scrollY = mpView != nullptr ? mpView->View().getScrollY() : 0;
    property.SetRect(TArea(scrollX, scrollY, scrollX + normal.Width(), scrollY + normal.Height()));
    property.SetShowMode(isNormal() ? kShowNormal : isMaximized() ? kShowMaximised : kShowMinimised);
    property.SetStored(true);
}

void TessornWindow::ApplyPlacement(const TWndProperty& property) {
    if (mpView == nullptr || !property.IsStored()) return;
    const TArea rect = property.GetRect();
    const int32_t mode = property.GetShowMode();
    if (mode == kShowMaximised || mode == kShowNormal) {
        if (mode == kShowMaximised)
            maximize();
        else if (!isNormal())
            restore();
        setPosition(property.GetPosition(), false);
        setSize(rect.Width(), rect.Height(), false);
    }
    mpView->View().setScrollPosition(rect.left, rect.top, true);
}

int TessornWindow::handleEvent(int code, void* record) {
    using namespace QX::UIA;
    switch (code) {
    case kEventTimer:
        if (mpController != nullptr && mpController->GetAttachedEnsemble() != nullptr) {
            // The System Info modules' display clock.
            if (auto* audio = dynamic_cast<TAudioIO*>(mpController->GetAttachedEnsemble()->GetEngine()))
                audio->FireSystemInfo();
        }
        break;
    case kEventCreated:
        acceptFiles(static_cast<int>(gFileDropFormat));
        FitViewToClient();
        break;
    case kEventDestroyed:
        if (mpView != nullptr) mpView->View().redrawAll();
        DropView();
        break;
    case kEventPaint:
        if (mpView != nullptr) {
            FormWindow::handleEvent(code, record);
            mpView->DrawOverlays(record != nullptr ? static_cast<PaintEvent*>(record)->dc : nullptr);
            return 1;
        }
        break;
    case kEventSize: {
        // A minimised or maximised window does not size itself to its forms.
        QX::KGL::FormManager* manager = getFormManager();
        const bool autoSize = manager->isAutoSize();
        if (!isNormal()) manager->setAutoSize(false);
        FitViewToClient();
        manager->setAutoSize(autoSize);
        break;
    }
    case kEventBroughtToTop:
    case kEventActivated:
        if (mpController != nullptr)
            mActivationNumber = mpController->ActivateWindowNumber(mActivationNumber);
        break;
    default:
        break;
    }
    const int handled = FormWindow::handleEvent(code, record);
    // The form manager hands a drop to no form: the drop on this window goes to the view that
    // accepted the drag over it (a structure inside the ensemble takes its module types and files
    // so). The ensemble's own structure window keeps its way below.
    if (code == kEventDrop && handled == 0 && record != nullptr && mpView != nullptr &&
        !mpView->View().GetModule().IsEnsembleRoot() && mpView->View().processEvent(code, record) != 0)
        return 1;
    // A drag over the view that nothing in it accepted (the pane swallows it) is still open.
    const bool accepted =
        code != kEventDragOver || record == nullptr || static_cast<DragDropEvent*>(record)->target != nullptr;
    if (handled != 0 && accepted) return 1;
    // The ensemble's own structure window takes ensemble files dropped on it.
    if ((code == kEventDragOver || code == kEventDrop) && mpView != nullptr && mpController != nullptr &&
        mpView->View().GetModule().IsEnsembleRoot()) {
        mHandingOnDrop = true;
        const bool taken = mpController->HandleMainWindowDrop(code, record, this);
        mHandingOnDrop = false;
        if (taken) return 1;
    }
    return handled;
}
