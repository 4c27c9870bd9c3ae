#include "TessornModuleWindows_WIN32.h"

#include "DocumentAccess.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornWindow_WIN32.h"
#include "WindowView_WIN32.h"
#include "WndProperty.h"

#include <string>
#include <vector>

// A view that leaves the list when its window deletes it.
class TessornModuleWindows::ModuleView final : public WindowView {
public:
    ModuleView(TessornModuleWindows& owner, TSModul& module, ModuleWindowKind kind)
        : WindowView(module, &owner.mController), mOwner(owner), mKind(kind) {}
    ~ModuleView() override { mOwner.mViews.erase({&GetModule(), mKind}); }
    // No menu of its own.
    void OnRightPress(QX::UIA::MouseButtonEvent& /*event*/) override {}

private:
    TessornModuleWindows& mOwner;
    ModuleWindowKind mKind;
};

TessornModuleWindows::TessornModuleWindows(TTessorn& controller) : mController(controller) {}

TessornModuleWindows::~TessornModuleWindows() {
    std::vector<WindowView*> views;
    for (const auto& entry : mViews)
        views.push_back(entry.second);
    for (WindowView* view : views)
        view->DestroyWindow();
    // Views whose window never came to exist.
    while (!mViews.empty()) {
        WindowView* view = mViews.begin()->second;
        if (view->GetWindow() != nullptr)
            delete view->GetWindow();
        else
            delete view;
    }
}

WindowView* TessornModuleWindows::Find(TSModul& module, ModuleWindowKind kind) const {
    const auto found = mViews.find({&module, kind});
    return found != mViews.end() ? found->second : nullptr;
}

int32_t TessornModuleWindows::OpeningStamp(TSModul& module, ModuleWindowKind kind) const {
    const WindowView* view = Find(module, kind);
    return view != nullptr ? view->GetActivationNumber() : 0;
}

void TessornModuleWindows::Open(TSModul& module, ModuleWindowKind kind, int32_t slot) {
    if (WindowView* open = Find(module, kind)) {
        open->BringWindowToTop();
        return;
    }
    TWndProperty* placement = OpeningPlacement(module, kind, slot);
    if (placement == nullptr || mController.GetMainWindow() == nullptr) return;
    auto* view = new ModuleView(*this, module, kind);
    mViews[{&module, kind}] = view;
    view->CreateWindow();
    view->SetTitle(ModuleName(module));
    view->RestoreWindow(*placement);
    if (view->GetWindow()->getHandle() == nullptr) {
        // No window came to exist: the window object takes the view with it.
        delete view->GetWindow();
        return;
    }
    view->SetIcon(kind == ModuleWindowKind::kPanel ? kPanelIcon : kStructureIcon);
    view->BringWindowToTop();
    view->ShowWindow();
}

void TessornModuleWindows::Close(TSModul& module, ModuleWindowKind kind) {
    WindowView* view = Find(module, kind);
    // The ensemble's structure window that an ensemble file was dropped on stays open: the drop is
    // not over yet when the opened file's arrangement is recalled.
    if (view == nullptr || (view->GetWindow() != nullptr && view->GetWindow()->IsHandingOnDrop())) return;
    view->DestroyWindow();
}

void TessornModuleWindows::BringToFront(TSModul& module, ModuleWindowKind kind) {
    if (WindowView* view = Find(module, kind)) view->BringWindowToTop();
}

void TessornModuleWindows::StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) {
    if (const WindowView* view = Find(module, kind)) view->StoreWindowProperty(record);
}

void TessornModuleWindows::ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                                          bool /*flag*/) {
    if (WindowView* view = Find(module, kind)) view->ApplyWindowProperty(record);
}
