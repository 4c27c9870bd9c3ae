#include "WindowView_WIN32.h"

#include "AppModule_UIA.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornWindow_WIN32.h"
#include "WndProperty.h"

WindowView::WindowView(TSModul& module, TTessorn* controller) : mModule(module), mpController(controller) {
    if (controller != nullptr) setResourceManager(controller->GetResourceManager());
}

WindowView::~WindowView() = default;

void WindowView::CreateWindow() {
    ++mOpeningCount;
    TTessorn* controller = GetController();
    if (mpWindow == nullptr) mpWindow = new TessornWindow(controller, this);
    updateAppearance();
    mpWindow->getFormManager()->appendForm(this, true);
    if (controller != nullptr) mpWindow->SetActivationNumber(controller->ActivateWindowNumber(0));
}

void WindowView::RestoreWindow(const TWndProperty& property) {
    if (mpWindow == nullptr) return;
    QX::UIA::WindowDescription description;
    // Titled from the start: the main window's list of child windows takes the title it is
    // created with.
    if (!mTitle.empty()) description.setTitle(mTitle.c_str());
    TTessorn* controller = GetController();
    auto* frame =
        controller != nullptr ? dynamic_cast<QX::UIA::MDIFrameWindow*>(controller->GetMainWindow()) : nullptr;
    description.mdiLink = reinterpret_cast<intptr_t>(frame);
    const TPoint position = property.GetPosition();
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
    setScrollPosition(rect.left, rect.top, false);
    mpWindow->create(description);
    if (mpWindow->getHandle() == nullptr) return;
    int width = 0, height = 0;
    mpWindow->getSize(width, height, true);
    resize({width, height});
}

void WindowView::ShowWindow() {
    if (mpWindow != nullptr) mpWindow->show(true);
    if (mOpeningCount > 0) --mOpeningCount;
}

void WindowView::SetIcon(int32_t resourceId) {
    if (mpWindow != nullptr) mpWindow->setIcon(QX::UIA::GetAppModule()->getInstance(), resourceId);
}

void WindowView::SetTitle(const std::string& text) {
    mTitle = text;
    if (mpWindow != nullptr) mpWindow->setTitle(mTitle.c_str());
}

void WindowView::ApplyWindowProperty(const TWndProperty& property) {
    if (mpWindow == nullptr) return;
    mpWindow->ApplyPlacement(property);
    setNeedsRedraw();
}

void WindowView::StoreWindowProperty(TWndProperty& property) const {
    if (mpWindow != nullptr) mpWindow->StorePlacement(property);
}

void WindowView::DestroyWindow() {
    if (mpWindow != nullptr) mpWindow->destroy();
}

bool WindowView::BringWindowToTop() {
    if (mpWindow == nullptr) return false;
    mpWindow->bringToTop();
    return true;
}

int32_t WindowView::GetActivationNumber() const {
    return mpWindow != nullptr ? mpWindow->GetActivationNumber() : 0;
}
