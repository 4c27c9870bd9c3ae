/*
 * Gives a view its MDI child window and does the window work for it: placement, title, icon,
 * inverted overlay figures and pop-up menus. CreateWindow makes the window object and attaches the
 * view, RestoreWindow creates the real window from a stored record, and ShowCreatedWindow shows
 * it; they are needed in that order, since RestoreWindow creates nothing without the object. The
 * menu builders turn their input into a native menu and end in the same tracking call.
 */
#include "WindowView_WIN32.h"

#include "AppModule_UIA.h"
#include "Application_UIA.h"
#include "DeviceContext_WIN32.h"
#include "DragDropFormats.h"
#include "GdiObjects_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "PopupMenu_KGL.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornWindow_WIN32.h"
#include "WndProperty.h"

#include <string>

namespace {

// The menu's item updates and commands go to a command handler.
class HandlerTarget : public QX::UIA::EventTarget {
public:
    explicit HandlerTarget(TessornCmdHandler* handler) : mpHandler(handler) {}
    int handleEvent(int code, void* record) override {
        // Without a handler the answer is 0, so the event counts as not handled.
        return mpHandler != nullptr ? mpHandler->HandleUiEvent(code, record) : 0;
    }

private:
    TessornCmdHandler* mpHandler;
};

} // namespace

WindowViewHost::~WindowViewHost() = default;

void WindowViewHost::CreateWindow() {
    // Counts openings in progress: raised here and lowered in ShowCreatedWindow, so each opening
    // needs both calls.
    ++mOpeningCount;
    TTessorn* controller = mView.GetController();
    if (mpWindow == nullptr) mpWindow = new TessornWindow(controller, this);
    mView.updateAppearance();
    mpWindow->getFormManager()->appendForm(&mView, true);
    if (controller != nullptr) mpWindow->SetActivationNumber(controller->ActivateWindowNumber(0));
}

void WindowViewHost::RestoreWindow(const TWndProperty& property) {
    // From now on changes of the children mark the content for a re-fit.
    mView.SetFit(true);
    // The fit is done even when there is no window object; only the steps after it need one.
    mView.FitContent();
    if (mpWindow == nullptr) return;
    QX::UIA::WindowDescription description;
    // Titled from the start: the main window's list of child windows takes the title it is
    // created with.
    if (!mTitle.empty()) description.setTitle(mTitle.c_str());
    TTessorn* controller = mView.GetController();
    auto* frame =
        controller != nullptr ? dynamic_cast<QX::UIA::MDIFrameWindow*>(controller->GetMainWindow()) : nullptr;
    description.mdiLink = reinterpret_cast<intptr_t>(frame);
    const TPoint position = property.GetPosition();
    // The rectangle serves twice: its extent is the window's size and its left and top are the
    // scroll position. Position (100, 50) with rectangle (0, 40, 300, 240) gives the area (100,
    // 50, 400, 250) and a scroll to (0, 40). An empty rectangle sets no size, but its left and top
    // are still used for scrolling.
    const TArea rect = property.GetRect();
    description.area = TArea(position.x, position.y, position.x, position.y);
    description.flags |= QX::UIA::WindowDescription::kPosition;
    if (!rect.IsEmpty()) {
        // The record holds the window's outer size (TessornWindow::StorePlacement): taken as the
        // client size, a window stored and opened again would grow by its frame each time.
        description.area.right = position.x + rect.Width();
        description.area.bottom = position.y + rect.Height();
        description.flags |= QX::UIA::WindowDescription::kSize;
    }
    // The stored scroll position.
    mView.setScrollPosition(rect.left, rect.top, false);
    mpWindow->create(description);
    if (mpWindow->getHandle() == nullptr) return;
    // The real client size is known only after creation. The view takes it, so that it fills the
    // window inside the frame.
    int width = 0, height = 0;
    mpWindow->getSize(width, height, true);
    mView.resize({width, height});
}

void WindowViewHost::ShowCreatedWindow() {
    if (mpWindow != nullptr) mpWindow->show(true);
    // The test keeps the count from falling below zero when a window is shown without a matching
    // CreateWindow.
    if (mOpeningCount > 0) --mOpeningCount;
    mView.OnShown();
}

void WindowViewHost::SetWindowIcon(int32_t resourceId) {
    if (mpWindow != nullptr) mpWindow->setIcon(QX::UIA::GetAppModule()->getInstance(), resourceId);
}

void WindowViewHost::SetTitle(const std::string& text) {
    // Kept even without a window, because RestoreWindow creates the window with this title.
    mTitle = text;
    if (mpWindow != nullptr) mpWindow->setTitle(mTitle.c_str());
}

void WindowViewHost::ApplyWindowProperty(const TWndProperty& property) {
    if (mpWindow == nullptr) return;
    mpWindow->ApplyPlacement(property);
    mView.setNeedsRedraw();
}

void WindowViewHost::StoreWindowProperty(TWndProperty& property) const {
    if (mpWindow != nullptr) mpWindow->StorePlacement(property);
}

void WindowViewHost::DestroyWindow() {
    if (mpWindow != nullptr) mpWindow->destroy();
}

bool WindowViewHost::RaiseWindow() {
    if (mpWindow == nullptr) return false;
    mpWindow->bringToTop();
    return true;
}

int32_t WindowViewHost::GetActivationNumber() const {
    return mpWindow != nullptr ? mpWindow->GetActivationNumber() : 0;
}

// Lends the caller's device context to InvertFigureOnWindow while the view draws its figures. It
// is taken back at once, so that later calls fetch a context of their own.
void WindowViewHost::DrawOverlays(QX::UIA::DeviceContext* dc) {
    mpPaintDC = dc;
    mView.DrawOverlayFigures();
    mpPaintDC = nullptr;
}

// Draws count - 1 joined lines, and one more from the last point to the first when closed: three
// points give two lines, or three. Calling it again with the same points removes the figure, so
// callers must repeat them exactly.
void WindowViewHost::InvertFigureOnWindow(const TPoint* points, int32_t count, bool closed) {
    if (mpWindow == nullptr || mpWindow->getHandle() == nullptr || points == nullptr || count < 2) return;
    QX::UIA::DeviceContext* dc = mpPaintDC != nullptr ? mpPaintDC : mpWindow->getDC();
    if (dc == nullptr) return;
    // Content coordinates: the origin is the scroll position in the window.
    TPoint origin(mView.getScrollX(), mView.getScrollY());
    if (QX::KGL::FormContainer* container = mView.getContainer())
        container->formPointToWindow(&mView, origin);
    dc->setOrigin(origin.x, origin.y);
    QX::UIA::Pen pen;
    QX::UIA::PenRecord record;
    record.colour = 0xFF000000u;
    record.width = 1;
    record.mode = 1; // invert: drawing the figure twice restores the window
    pen.create(record);
    for (int32_t i = 0; i + 1 < count; ++i)
        dc->drawLine(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, pen);
    if (closed) dc->drawLine(points[count - 1].x, points[count - 1].y, points[0].x, points[0].y, pen);
    // The origin is put back because a lent context is still in use by the painting code after
    // this call.
    dc->setOrigin(0, 0);
    // Only a context fetched here is released; a lent one belongs to the caller of DrawOverlays.
    if (dc != mpPaintDC) mpWindow->releaseDC(dc);
}

int32_t WindowViewHost::TrackMenuOnWindow(QX::UIA::HPopupMenu* menu, TessornCmdHandler* target,
                                          const TPoint* screenPoint) {
    if (menu == nullptr) return -1;
    // The handler lives on the stack and serves only while track runs. A null screen point is
    // passed on as null and not as (0, 0).
    HandlerTarget handler(target);
    POINT point{};
    if (screenPoint != nullptr) point = POINT{screenPoint->x, screenPoint->y};
    return menu->track(&handler, mpWindow, false, screenPoint != nullptr ? &point : nullptr);
}

int32_t WindowViewHost::TrackMenuOnWindow(QX::KGL::PopupMenu* menu, TessornCmdHandler* target,
                                          const TPoint* screenPoint) {
    if (menu == nullptr) return -1;
    QX::UIA::HPopupMenu shown;
    shown.create();
    for (int32_t i = 0; i < menu->getItemCount(); ++i) {
        const QX::KGL::PopupMenuItem* item = menu->getItem(i);
        if (item == nullptr) continue;
        if (item->separator) {
            shown.insertSeparator(-1);
            continue;
        }
        // An item given no caption has its text as caption: only another caption (a shortcut)
        // follows the text.
        std::string label = item->text;
        // The tab splits the label into text and shortcut column: text "Copy" with caption
        // "Ctrl+C" becomes "Copy", a tab, "Ctrl+C".
        if (!item->caption.empty() && item->caption != item->text) label += "\t" + item->caption;
        shown.insertItem(-1, label.c_str(), item->id, item->check == 1 ? QX::UIA::HMenu::kChecked : 0, 0);
    }
    return TrackMenuOnWindow(&shown, target, screenPoint);
}

int32_t WindowViewHost::TrackMenuTreeOnWindow(const std::vector<ViewMenuLine>& lines,
                                              TessornCmdHandler* target, const TPoint* screenPoint) {
    QX::UIA::HPopupMenu shown;
    shown.create();
    // The loop head does not advance i; each branch does. Lines without a sub-menu, then with "A",
    // "A" and "B", give one plain entry, a sub-menu A of two entries and a sub-menu B of one.
    for (size_t i = 0; i < lines.size();) {
        const ViewMenuLine& line = lines[i];
        if (line.submenu == nullptr) {
            if (line.id < 0 || line.text == nullptr)
                shown.insertSeparator(-1);
            else
                shown.insertItem(-1, line.text, line.id, 0, 0);
            ++i;
            continue;
        }
        // The sub-menu's lines: those that follow with its name.
        const std::string name = line.submenu;
        QX::UIA::HPopupMenu sub;
        sub.create();
        // Only neighbouring lines are gathered, so a name that returns after other lines starts a
        // second sub-menu. The first line matches its own name, so i moves on at least once.
        for (; i < lines.size() && lines[i].submenu != nullptr && name == lines[i].submenu; ++i) {
            if (lines[i].id < 0 || lines[i].text == nullptr)
                sub.insertSeparator(-1);
            else
                sub.insertItem(-1, lines[i].text, lines[i].id, 0, 0);
        }
        shown.insertSubMenu(-1, name.c_str(), sub);
        // Once inserted, the sub-menu belongs to the shown menu. The local object gives it up so
        // that its end does not destroy a menu still in use.
        sub.release();
    }
    return TrackMenuOnWindow(&shown, target, screenPoint);
}

int32_t WindowViewHost::MouseButtonsDown() {
    return QX::UIA::GetMouseButtons();
}

bool WindowViewHost::IsWireFormat(QX::UIA::DragDropFormat format) {
    // While gWireDragFormat is 0 nothing matches, not even a format of 0.
    return gWireDragFormat != 0 && format == gWireDragFormat;
}

bool WindowViewHost::IsHostNormal() const {
    return mpWindow != nullptr && mpWindow->getHandle() != nullptr && mpWindow->isNormal();
}

void WindowViewHost::SetHostClientSize(int32_t width, int32_t height) {
    // This is the client size, unlike the stored record, which holds the outer size.
    if (mpWindow != nullptr) mpWindow->setSize(width, height, true);
}
