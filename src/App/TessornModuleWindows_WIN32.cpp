/*
 * Keeps at most one open window for each pair of module and kind, panel or structure, in the map
 * mViews. Open makes the view, enters it, creates its window and fills it with boxes or child
 * views. The entry goes in the view's own destructor, so whichever way a window ends, the map
 * follows. The other methods look the pair up and do nothing, or return an empty result, when no
 * such window is open.
 */
#include "TessornModuleWindows_WIN32.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "PanelView_WIN32.h"
#include "StructWindow_WIN32.h"
#include "TSModul.h"
#include "TTessorn.h"
#include "TessornWindow_WIN32.h"
#include "WindowView_WIN32.h"
#include "WndProperty.h"

#include <string>
#include <vector>

namespace {

constexpr const char* kPanelTitleSuffix = " - Panel";
constexpr const char* kStructureTitleSuffix = " - Structure";

// A module named "Osc" gives "Osc - Panel" or "Osc - Structure".
std::string TitleOf(TSModul& module, ModuleWindowKind kind) {
    return ModuleName(module) +
           (kind == ModuleWindowKind::kPanel ? kPanelTitleSuffix : kStructureTitleSuffix);
}

// The records whose boxes a panel window shows: the instrument's own box (record A) in its window;
// on the ensemble panel the top structure's box and that of every instrument below it (record B).
std::vector<std::pair<CtrlViewData*, int32_t>> PanelBoxRecords(TSModul& module) {
    std::vector<std::pair<CtrlViewData*, int32_t>> records;
    ICtrlData* holder = ControlDataOf(module);
    if (holder == nullptr) return records;
    if (!module.IsEnsembleRoot()) {
        records.emplace_back(holder->GetData(1), 1);
        return records;
    }
    records.emplace_back(holder->GetData(2), 2);
    std::vector<TSModul*> instruments;
    module.CollectInstrumentModules(instruments);
    // The top structure's record is already in the list, so the module itself is skipped should
    // the collection name it. A root with two instruments below it gives three records, each with
    // the number 2.
    for (TSModul* instrument : instruments)
        if (instrument != &module) records.emplace_back(ControlDataOf(*instrument)->GetData(2), 2);
    return records;
}

} // namespace

// A view that leaves the list when its window deletes it; a panel window's boxes go first.
template <class Base> class TessornModuleWindows::ModuleView final : public Base {
public:
    ModuleView(TessornModuleWindows& owner, TSModul& module, ModuleWindowKind kind)
        : Base(module, &owner.mController), mOwner(owner), mKind(kind) {}
    // Runs before the base destructor, while GetModule still works. The module itself must still
    // exist too, so windows have to be closed before their module is deleted.
    ~ModuleView() override {
        if (mKind == ModuleWindowKind::kPanel) {
            // The list is built anew, so it follows the instruments as they are at closing and not
            // as they were at opening.
            for (const auto& record : PanelBoxRecords(this->GetModule()))
                record.first->RemoveViews();
        }
        // Without this, Find would go on returning a deleted view and the loop in the owner's
        // destructor would not end.
        mOwner.mViews.erase({&this->GetModule(), mKind});
    }

private:
    TessornModuleWindows& mOwner;
    ModuleWindowKind mKind;
};

TessornModuleWindows::TessornModuleWindows(TTessorn& controller) : mController(controller) {}

TessornModuleWindows::~TessornModuleWindows() {
    std::vector<WindowViewHost*> views;
    // Copied first, because destroying a window can delete its view, which erases from mViews and
    // would invalidate an iterator over it.
    for (const auto& entry : mViews)
        views.push_back(entry.second);
    for (WindowViewHost* view : views)
        view->DestroyWindow();
    // Views whose window never came to exist.
    while (!mViews.empty()) {
        // Always takes the first entry afresh, as each deletion removes its entry from the map.
        // With a window object, that one is deleted and takes the view along; otherwise the view
        // goes by itself.
        WindowViewHost* view = mViews.begin()->second;
        if (view->GetWindow() != nullptr)
            delete view->GetWindow();
        else
            delete view;
    }
}

WindowViewHost* TessornModuleWindows::Find(TSModul& module, ModuleWindowKind kind) const {
    const auto found = mViews.find({&module, kind});
    return found != mViews.end() ? found->second : nullptr;
}

int32_t TessornModuleWindows::OpeningStamp(TSModul& module, ModuleWindowKind kind) const {
    const WindowViewHost* view = Find(module, kind);
    // 0 stands for a window that is not open.
    return view != nullptr ? view->GetActivationNumber() : 0;
}

void TessornModuleWindows::Open(TSModul& module, ModuleWindowKind kind, int32_t slot) {
    // A second opening only raises the window; the slot is ignored and the placement stays.
    if (WindowViewHost* open = Find(module, kind)) {
        open->RaiseWindow();
        return;
    }
    TWndProperty* placement = OpeningPlacement(module, kind, slot);
    // Decided before anything is allocated, so nothing has to be undone.
    if (placement == nullptr || mController.GetMainWindow() == nullptr) return;
    WindowViewHost* view = nullptr;
    // Kind and ensemble root together choose one of four view classes; the ModuleView wrapper
    // gives each of them the same clean-up.
    if (kind == ModuleWindowKind::kStructure && module.IsEnsembleRoot())
        view = new ModuleView<StructWindow<EnsembleStructView>>(*this, module, kind);
    else if (kind == ModuleWindowKind::kStructure)
        view = new ModuleView<StructWindow<StructView>>(*this, module, kind);
    else if (module.IsEnsembleRoot())
        view = new ModuleView<EnsemblePanelView>(*this, module, kind);
    else
        view = new ModuleView<PanelView>(*this, module, kind);
    // Entered before the window is created, so that Find already answers for this view in calls
    // that arrive during creation and filling.
    mViews[{&module, kind}] = view;
    view->CreateWindow();
    if (kind == ModuleWindowKind::kPanel) {
        // The boxes are created inside the view, so they come after its window.
        for (const auto& record : PanelBoxRecords(module))
            record.first->CreateViewIn(view->View(), record.second);
    } else if (auto* structure = dynamic_cast<StructViewBase*>(&view->View())) {
        structure->CreateChildViews();
    }
    view->SetTitle(TitleOf(module, kind));
    view->RestoreWindow(*placement);
    if (view->GetWindow()->getHandle() == nullptr) {
        // No window came to exist: the window object takes the view with it.
        delete view->GetWindow();
        // The deletion has run ~ModuleView, which took the entry out again, so a later Open starts
        // from the beginning.
        return;
    }
    if (kind == ModuleWindowKind::kPanel)
        view->ShowWindowMode(kPanelIcon);
    else
        view->SetWindowIcon(kStructureIcon);
    view->RaiseWindow();
    view->ShowCreatedWindow();
}

void TessornModuleWindows::Close(TSModul& module, ModuleWindowKind kind) {
    WindowViewHost* view = Find(module, kind);
    // The ensemble's structure window that an ensemble file was dropped on stays open: the drop is
    // not over yet when the opened file's arrangement is recalled.
    if (view == nullptr || (view->GetWindow() != nullptr && view->GetWindow()->IsHandingOnDrop())) return;
    // The view can be deleted in this call, so the pointer must not be used afterwards.
    view->DestroyWindow();
}

void TessornModuleWindows::UpdateTitle(TSModul& module, ModuleWindowKind kind) {
    if (WindowViewHost* view = Find(module, kind)) view->SetTitle(TitleOf(module, kind));
}

void TessornModuleWindows::BringToFront(TSModul& module, ModuleWindowKind kind) {
    if (WindowViewHost* view = Find(module, kind)) view->RaiseWindow();
}

void TessornModuleWindows::StorePlacement(TSModul& module, ModuleWindowKind kind, TWndProperty& record) {
    // Without an open window the record is left untouched, so what it held before remains.
    if (const WindowViewHost* view = Find(module, kind)) view->StoreWindowProperty(record);
}

void TessornModuleWindows::ApplyPlacement(TSModul& module, ModuleWindowKind kind, const TWndProperty& record,
                                          bool /*flag*/) {
    if (WindowViewHost* view = Find(module, kind)) view->ApplyWindowProperty(record);
}
