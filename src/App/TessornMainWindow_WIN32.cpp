/*
 * Runs the main frame on behalf of the controller. Dropped files are offered to the controller
 * before the frame's own event handling, and a timer that lives from the created to the destroyed
 * event carries out work that other windows could not do inside their own events. The placement
 * methods translate between the Win32 frame and the stored record. The controller may be null, and
 * the frame then works without drops or deferred work.
 */
#include "TessornMainWindow_WIN32.h"

#include "AppModule_UIA.h"
#include "DragDropFormats.h"
#include "PanelWindowCore.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "WndProperty.h"

namespace {

constexpr int kFirstChildId = 1;
constexpr int kWindowMenuPosition = -2;
constexpr int kTimerPriority = -10;

enum ShowMode : int32_t { kShowNormal = 0, kShowMaximised = 1, kShowMinimised = 2 };

} // namespace

TessornMainWindow::TessornMainWindow(TTessorn* controller, QX::KGL::ResourceManager* /*resources*/)
    : mpController(controller) {
    // The object has to be made with new and must not be deleted by its creator once the window
    // exists.
    setAutoDelete(true);
}

TessornMainWindow::~TessornMainWindow() {
    // Covers a frame that goes without a destroyed event; after that event the pointer is already
    // null.
    if (mpTimer != nullptr) unsubscribeTimer(mpTimer);
}

void TessornMainWindow::Create() {
    QX::UIA::WindowDescription description;
    description.flags = QX::UIA::WindowDescription::kBackground;
    description.setTitle(kTitle);
    description.mdiLink = kFirstChildId;
    description.windowMenuPosition = kWindowMenuPosition;
    create(description);
    // Without a window there is nothing to give an icon or a drop format, so a failed creation
    // ends here.
    if (getHandle() == nullptr) return;
    setIcon(QX::UIA::GetAppModule()->getInstance(), kIconId);
    acceptFiles(static_cast<int>(gFileDropFormat));
}

int TessornMainWindow::handleEvent(int code, void* record) {
    // Runs for each event code, ahead of the switch; a drop the controller takes does not reach
    // the base class.
    if (mpController != nullptr && mpController->HandleMainWindowDrop(code, record, this)) return 1;
    switch (code) {
    case QX::UIA::kEventCreated:
        if (mpTimer == nullptr) mpTimer = subscribeTimer(0, kTimerPriority);
        break;
    case QX::UIA::kEventDestroyed: {
        if (mpTimer != nullptr) unsubscribeTimer(mpTimer);
        // Keeps the destructor from unsubscribing the same timer again.
        mpTimer = nullptr;
        const int result = MDIFrameWindow::handleEvent(code, record);
        // The frame deletes itself after this, so the controller must not keep its pointer.
        if (mpController != nullptr) mpController->SetMainWindow(nullptr);
        return result;
    }
    case QX::UIA::kEventTimer:
        if (mpController != nullptr) {
            mpController->OnOverloadStopped();
            // An instrument deleted from its own panel window goes now, outside that window's events.
            if (TEnsemble* ensemble = mpController->GetAttachedEnsemble())
                PanelWindowCore::DeletePendingInstrument(*ensemble);
            // An ensemble dropped on a panel window opens now, outside that window's events.
            mpController->OpenPendingEnsemble();
        }
        break;
    default:
        break;
    }
    return MDIFrameWindow::handleEvent(code, record);
}

void TessornMainWindow::StorePlacement(TWndProperty& property) {
    // The normal placement: a maximised or minimised window keeps the place and size it returns to.
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    // On failure the record stays as it was, including its stored mark.
    if (!GetWindowPlacement(static_cast<HWND>(getHandle()), &placement)) return;
    const RECT& normal = placement.rcNormalPosition;
    property.SetPosition(TPoint(normal.left, normal.top));
    // The place goes into the position and the rectangle starts at 0: a normal placement from (60,
    // 70) to (560, 470) is stored as position (60, 70) and a rectangle 500 wide and 400 high.
    property.SetRect(TArea(0, 0, normal.right - normal.left, normal.bottom - normal.top));
    property.SetShowMode(isNormal() ? kShowNormal : isMaximized() ? kShowMaximised : kShowMinimised);
    property.SetStored(true);
}

void TessornMainWindow::ApplyPlacement(const TWndProperty& property) {
    if (!property.IsStored()) return;
    switch (property.GetShowMode()) {
    case kShowMaximised:
        // The record's position and size are not used here, so the window later returns to the
        // normal place it already had.
        maximize();
        break;
    case kShowNormal: {
        const TArea rect = property.GetRect();
        setPosition(property.GetPosition(), false);
        setSize(rect.Width(), rect.Height(), false);
        break;
    }
    // A minimised or unknown mode leaves the frame where it is.
    default:
        break;
    }
}
