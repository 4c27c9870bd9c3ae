/*
 * Connects the panel windows to the panel logic and to the ensemble's box layout. The base view
 * passes panel operations on to its core, which calls back into the view to show a menu. The
 * ensemble view stands between the container operations and the base: its layout is told of each
 * change or asked first, and the base does the rest. Open ensemble views are kept in one shared
 * list, through which the installed hook finds the view of an ensemble.
 */
#include "PanelView_WIN32.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "DragDrop_UIA.h"
#include "Events_UIA.h"
#include "FileTypes.h"
#include "InsertFileMenu.h"
#include "InstrView.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "TEnsemble.h"
#include "TTessorn.h"
#include "TessornWindow_WIN32.h"
#include "ViewCommands.h"
#include "TInstr.h"
#include "TessornKGLControlBase.h"

#include <algorithm>
#include <string>

namespace {

constexpr int32_t kOwnBoxPlace = 4;

} // namespace

PanelViewBase::PanelViewBase(TSModul& module, TTessorn* controller, int32_t kind)
    : WindowView(module, controller),
      mCore(*this, kind, [this](const std::vector<PanelMenuLine>& lines, const TPoint& point) {
          // ShowMenuLines is virtual, so a derived view can replace the popup without the core
          // knowing.
          return ShowMenuLines(lines, point);
      }) {
    setBackgroundColour(PanelWindowCore::kBackground);
    // The qualified name calls the pane's own version directly, past any override.
    QX::KGL::DETAIL::ScrollablePane::setBackgroundColour(PanelWindowCore::kBackground);
}

PanelViewBase::~PanelViewBase() = default;

bool PanelViewBase::SetInsertPoint(const TPoint& point) {
    return mCore.SetInsertPoint(point);
}

bool PanelViewBase::SelectPanelModule(const TPoint& point) {
    return mCore.SelectPanelModule(point);
}

bool PanelViewBase::OpenPanelStructure() {
    return mCore.OpenPanelStructure();
}

bool PanelViewBase::PanelMenu(const TPoint& point) {
    return mCore.PanelMenu(point);
}

bool PanelViewBase::SelectionMenu(const TPoint& point) {
    return mCore.SelectionMenu(point);
}

void PanelViewBase::ToggleLock() {
    mCore.ToggleLock();
}

bool PanelViewBase::DeleteSelectedControls() {
    return mCore.DeleteSelectedControls();
}

bool PanelViewBase::DuplicateSelectedControls() {
    return mCore.DuplicateSelectedControls();
}

bool PanelViewBase::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    if (WindowView::HandleCommand(id, phase, value)) return true;
    return mCore.HandleCommand(id, phase, value);
}

int PanelViewBase::handleEvent(int code, void* record) {
    // The core gets the button state before the event is dispatched, so handlers that run during
    // the dispatch already see it.
    mCore.SetLeftButtonDown((GetMouseButtonsDown() & 1) != 0);
    const int handled = WindowView::handleEvent(code, record);
    if (GetPendingDelete()) {
        // The request is cleared before it is carried out, so an event handled during the deletion
        // does not start it again.
        SetPendingDelete(false);
        mCore.SetLeftButtonDown(false);
        DeleteSelectedControls();
    }
    return handled;
}

void PanelViewBase::OnWindowClosing() {
    // A module whose control data is missing or is not an InstrData stores nothing.
    if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(GetModule()))) holder->StoreScreenSet(0);
}

void PanelViewBase::OnRightPress(QX::UIA::MouseButtonEvent& event) {
    // SetInsertPoint is virtual: in the ensemble panel this also records the snapped point in the
    // layout.
    SetInsertPoint(TPoint(event.x, event.y));
}

bool PanelViewBase::OnLeftPress(QX::UIA::MouseButtonEvent& event) {
    return SelectPanelModule(TPoint(event.x, event.y));
}

bool PanelViewBase::OnDoubleClick(QX::UIA::MouseButtonEvent& /*event*/) {
    return OpenPanelStructure();
}

// Lines are appended in their given order. Two reserved ids mark the special lines, so a line with
// id 1353 becomes a plain item with that id, while kSeparator becomes a bar and its text is
// ignored.
void FillPanelMenu(QX::UIA::HMenu& menu, const std::vector<PanelMenuLine>& lines) {
    for (const PanelMenuLine& line : lines) {
        if (line.id == PanelMenuLine::kSeparator) {
            menu.insertSeparator(-1);
        } else if (line.id == PanelMenuLine::kInsertInstrumentMenu) {
            // The instrument library's files (their ids go to the window view's insert-from-file
            // handling), then "Open...".
            int32_t popupId = 0;
            FillMenu(menu, {InsertFileSubMenu(true, popupId)});
        } else {
            menu.insertItem(-1, line.text.c_str(), line.id, 0, 0);
        }
    }
}

int32_t PanelViewBase::ShowMenuLines(const std::vector<PanelMenuLine>& lines, const TPoint& point) {
    QX::UIA::HPopupMenu menu;
    menu.create();
    FillPanelMenu(menu, lines);
    return TrackPopupMenu(&menu, this, point.x, point.y);
}

PanelView::PanelView(TSModul& module, TTessorn* controller)
    : PanelViewBase(module, controller, PanelWindowCore::kInstrumentPanel) {}

void PanelView::AddChild(TessornKGLControlBase* child, bool redraw) {
    // The box is placed before the base adds it, so the base already finds it at its final
    // position.
    if (child != nullptr) child->MoveTo(TPoint(kOwnBoxPlace, kOwnBoxPlace));
    PanelViewBase::AddChild(child, redraw);
}

void PanelView::OnLockChanged() {
    const TInstr* instrument = GetCore().CommandInstrument();
    // Unlocking ends here, so a box that was moved while the panel was unlocked keeps its place.
    if (instrument == nullptr || !instrument->IsPanelLocked()) return;
    for (TessornKGLControlBase* child : GetChildren())
        MoveChild(child, TPoint(kOwnBoxPlace, kOwnBoxPlace), true);
    setScrollPosition(0, 0, false);
    // The fit comes last, after the boxes and the scroll position are back at their fixed places.
    FitContent();
}

// --- The ensemble panel ---

namespace {

// The list does not own its views: the constructor enters a view and the destructor takes it out,
// so no entry outlives its view. The local static is built on first use.
std::vector<EnsemblePanelView*>& OpenEnsemblePanels() {
    static std::vector<EnsemblePanelView*> panels;
    return panels;
}

// Phases of HandleCommand that ask about a command instead of running it; the answer, 0 or 1, goes
// into value.
constexpr int32_t kPhaseEnabled = 1;
constexpr int32_t kPhaseChecked = 2;

} // namespace

EnsemblePanelView::EnsemblePanelView(TSModul& module, TTessorn* controller)
    : PanelViewBase(module, controller, PanelWindowCore::kEnsemblePanel), mLayout(*this) {
    OpenEnsemblePanels().push_back(this);
}

EnsemblePanelView::~EnsemblePanelView() {
    auto& panels = OpenEnsemblePanels();
    panels.erase(std::remove(panels.begin(), panels.end(), this), panels.end());
}

// A panel belongs to the ensemble when it shows the very same top structure object; addresses are
// compared, not contents.
EnsemblePanelView* EnsemblePanelView::Of(const TEnsemble& ensemble) {
    const TSModul* top = TopStructure(ensemble);
    for (EnsemblePanelView* panel : OpenEnsemblePanels())
        if (&panel->GetModule() == top) return panel;
    return nullptr;
}

void EnsemblePanelView::ApplyLayout(TEnsemble& ensemble) {
    if (EnsemblePanelView* panel = Of(ensemble)) panel->mLayout.Apply();
}

void EnsemblePanelView::AddChild(TessornKGLControlBase* child, bool redraw) {
    PanelViewBase::AddChild(child, redraw);
    // The layout hears of the child only after the base has added it; RemoveChild keeps the
    // reverse order, so the layout still finds the child in the view.
    mLayout.OnChildAdded(child);
}

void EnsemblePanelView::RemoveChild(TessornKGLControlBase* child, bool redraw) {
    mLayout.OnChildRemoving(child);
    PanelViewBase::RemoveChild(child, redraw);
}

void EnsemblePanelView::SetChildRect(TessornKGLControlBase* view, const TArea& rect, bool redraw) {
    // True means the layout has dealt with the rectangle itself, and the base must not set it as
    // well. MoveSelected follows the same rule.
    if (!mLayout.OnChildRect(view, rect)) PanelViewBase::SetChildRect(view, rect, redraw);
}

void EnsemblePanelView::MoveSelected(const TPoint& offset, bool snap) {
    if (!mLayout.OnMoveSelection(offset)) PanelViewBase::MoveSelected(offset, snap);
}

void EnsemblePanelView::EndDrag() {
    mLayout.OnEndDrag();
    PanelViewBase::EndDrag();
}

void EnsemblePanelView::RequestLayout() {
    mLayout.Pass();
}

bool EnsemblePanelView::ContentChanged() {
    if (!mLayout.IsActive() || mLayout.IsBuilding()) return PanelViewBase::ContentChanged();
    // Inside a walk no pass is started here; the caller just gets the current fit.
    if (GetWalkDepth() == 0) mLayout.Pass();
    return GetFit();
}

// Uses the same test as ContentChanged, so the base and the layout never both fit the content for
// one call.
void EnsemblePanelView::FitContent() {
    if (!mLayout.IsActive() || mLayout.IsBuilding())
        PanelViewBase::FitContent();
    else
        mLayout.Pass();
}

void EnsemblePanelView::Relayout() {
    mLayout.Relayout();
}

void EnsemblePanelView::OnShown() {
    PanelViewBase::OnShown();
    // Until building is finished, ContentChanged and FitContent stay with the base, so this
    // follows the base's own work on showing.
    mLayout.FinishBuilding();
}

bool EnsemblePanelView::SetInsertPoint(const TPoint& point) {
    const bool answer = PanelViewBase::SetInsertPoint(point);
    // The base takes the window point, but the layout needs content coordinates, snapped. The
    // layout is told whatever the base answered.
    TPoint at = ToContent(point.x, point.y);
    SnapPoint(at);
    mLayout.SetLastInsertion(at);
    return answer;
}

bool EnsemblePanelView::SelectPanelModule(const TPoint& point) {
    const TPoint at = ToContent(point.x, point.y);
    for (TessornKGLControlBase* child : GetChildren()) {
        auto* box = dynamic_cast<InstrView*>(child);
        // Box rectangles are in content coordinates, hence the converted point. Where boxes
        // overlap, the first in child order wins.
        if (box == nullptr || !box->GetRect().Contains(at)) continue;
        // Takes the unconverted point, because SetInsertPoint does its own conversion.
        SetInsertPoint(point);
        if (TTessorn* controller = GetController()) {
            controller->SelectObject(box->GetModule(), false);
            controller->SetCurrentInstrument(OwningInstrument(*box->GetModule()));
        }
        return true;
    }
    return PanelViewBase::SelectPanelModule(point);
}

bool EnsemblePanelView::HandleCommand(int32_t id, int32_t phase, int32_t* value) {
    int32_t scratch = 0;
    // A caller may pass no value; the scratch variable lets the code below write without further
    // checks.
    if (value == nullptr) value = &scratch;
    // Taken in every phase, before the base can see them: 1555 reads as disabled and unchecked,
    // and running it does nothing.
    if (id >= kSwallowedFirst && id <= kSwallowedLast) {
        if (phase == kPhaseEnabled || phase == kPhaseChecked) *value = 0;
        return true;
    }
    if (PanelViewBase::HandleCommand(id, phase, value)) return true;
    if (phase != kPhaseEnabled) return false;
    // Reached only for an enabled query that the base left open. Module inserts and file ids up to
    // 9999 are disabled here, while ids from 10000 depend on the lock: 10000 gives 1, or 0 once
    // the ensemble is protected.
    if ((id >= kInsertModuleFirst && id <= kInsertModuleLast) || (id >= kInsertFileFirst && id <= 9999)) {
        *value = 0;
        return true;
    }
    if (id >= 10000 && id <= kInsertFileLast) {
        const TEnsemble* ensemble = EnsembleOf(GetModule());
        *value = ensemble != nullptr && ensemble->IsPanelLocked() ? 0 : 1;
        return true;
    }
    return false;
}

int EnsemblePanelView::handleEvent(int code, void* record) {
    // The null check must precede the cast. A drag that HandleFileDrop refuses, such as one in
    // another format, goes on to the base.
    if ((code == QX::UIA::kEventDragOver || code == QX::UIA::kEventDrop) && record != nullptr &&
        HandleFileDrop(code, *static_cast<QX::UIA::DragDropEvent*>(record)))
        return 1;
    return PanelViewBase::handleEvent(code, record);
}

bool EnsemblePanelView::HandleFileDrop(int code, QX::UIA::DragDropEvent& drag) {
    const auto* names = drag.format == QX::UIA::kFileNameDragFormat
                            ? dynamic_cast<const QX::UIA::DragDropFileNameData*>(drag.data)
                            : nullptr;
    if (names == nullptr) return false;
    QX::GP::FileName ensembleFile;
    QX::GP::FileName instrumentFile;
    std::size_t position = 0;
    const bool hasEnsemble = names->findNextOfType(FileTypes::Ensemble, position, ensembleFile);
    // The search moves position forward, so each search starts again from 0 and the order of the
    // files does not matter.
    position = 0;
    const bool hasInstrument = names->findNextOfType(FileTypes::Instrument, position, instrumentFile);
    // Refused before the insertion point is touched, so foreign files leave it where it was.
    if (!hasEnsemble && !hasInstrument) return false;
    SetInsertPoint(TPoint(drag.x, drag.y));
    // Dragging over only moves the insertion point and names the target; files are opened on the
    // drop alone.
    if (code == QX::UIA::kEventDragOver) {
        if (TessornWindow* window = GetWindow()) drag.target = window;
        return true;
    }
    TTessorn* controller = GetController();
    if (controller == nullptr) return true;
    // An ensemble file wins over the rest: a drop of two instrument files and one ensemble file
    // opens just the ensemble.
    if (hasEnsemble) {
        // The open closes this window: it waits until the drop's event is over.
        controller->RequestEnsembleOpen(ensembleFile);
        return true;
    }
    // The check above has already moved past the first instrument file; without the reset the loop
    // would skip it.
    position = 0;
    while (names->findNextOfType(FileTypes::Instrument, position, instrumentFile))
        controller->OpenStructureFile(&GetModule(), instrumentFile, 2);
    return true;
}

void InstallEnsemblePanelHooks() {
    // The whole set is read, changed in one field and written back, so the other hooks stay
    // installed.
    ModuleViewHooks hooks = GetModuleViewHooks();
    if (hooks.applyLayout == EnsemblePanelView::ApplyLayout) return;
    hooks.applyLayout = EnsemblePanelView::ApplyLayout;
    SetModuleViewHooks(hooks);
}
