#include "PanelView_WIN32.h"

#include "CtrlData.h"
#include "DocumentAccess.h"
#include "InsertFileMenu.h"
#include "MenuBar_WIN32.h"
#include "Menu_UIA_WIN32.h"
#include "TInstr.h"
#include "TessornKGLControlBase.h"

#include <string>

namespace {

constexpr int32_t kOwnBoxPlace = 4;

} // namespace

PanelViewBase::PanelViewBase(TSModul& module, TTessorn* controller, int32_t kind)
    : WindowView(module, controller),
      mCore(*this, kind, [this](const std::vector<PanelMenuLine>& lines, const TPoint& point) {
          return ShowMenuLines(lines, point);
      }) {
    setBackgroundColour(PanelWindowCore::kBackground);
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
    mCore.SetLeftButtonDown((GetMouseButtonsDown() & 1) != 0);
    const int handled = WindowView::handleEvent(code, record);
    if (GetPendingDelete()) {
        SetPendingDelete(false);
        mCore.SetLeftButtonDown(false);
        DeleteSelectedControls();
    }
    return handled;
}

void PanelViewBase::OnWindowClosing() {
    if (auto* holder = dynamic_cast<InstrData*>(ControlDataOf(GetModule()))) holder->StoreScreenSet(0);
}

void PanelViewBase::OnRightPress(QX::UIA::MouseButtonEvent& event) {
    SetInsertPoint(TPoint(event.x, event.y));
}

bool PanelViewBase::OnLeftPress(QX::UIA::MouseButtonEvent& event) {
    return SelectPanelModule(TPoint(event.x, event.y));
}

bool PanelViewBase::OnDoubleClick(QX::UIA::MouseButtonEvent& /*event*/) {
    return OpenPanelStructure();
}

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
    if (child != nullptr) child->MoveTo(TPoint(kOwnBoxPlace, kOwnBoxPlace));
    PanelViewBase::AddChild(child, redraw);
}

void PanelView::OnLockChanged() {
    const TInstr* instrument = GetCore().CommandInstrument();
    if (instrument == nullptr || !instrument->IsPanelLocked()) return;
    for (TessornKGLControlBase* child : GetChildren())
        MoveChild(child, TPoint(kOwnBoxPlace, kOwnBoxPlace), true);
    setScrollPosition(0, 0, false);
    FitContent();
}

EnsemblePanelView::EnsemblePanelView(TSModul& module, TTessorn* controller)
    : PanelViewBase(module, controller, PanelWindowCore::kEnsemblePanel) {}
