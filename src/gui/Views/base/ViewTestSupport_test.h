// Test support of the view base: a view that records what the base asks of it, bound to a plain
// control or to a box, and an owner container that carries drags out as a window does.
#pragma once

#include "IDrawContext.h"
#include "TessornKGLControl.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLControlContainer.h"
#include "TessornKGLSubFormControl.h"
#include "ViewCommands.h"

#include <stdexcept>
#include <vector>

namespace viewtest {

class FakeViewBase : public TessornKGLControlBase {
public:
    // Makes the fake selectable from the start, so a test need not switch that on for each view it
    // builds.
    explicit FakeViewBase(TSModul* module = nullptr) : TessornKGLControlBase(module) { SetSelectable(true); }

    bool HandleCommand(int32_t, int32_t, int32_t*) override { return false; }
    // Both arguments are logged, but only select changes the state. The fake does not act on
    // exclusive, so a test that expects other views to be deselected has to look at the caller for
    // it.
    void SetSelected(bool select, bool exclusive) override {
        selected = select;
        selectCalls.push_back({select, exclusive});
    }
    bool IsSelected() const override { return selected; }
    bool IsLocked() const override { return locked; }
    void SelectObject() override { ++selectObjects; }
    // The update area is logged even when fill is null. With a fill the whole view is painted from
    // its own origin, not just the update area.
    void Draw(IDrawContext& context, const TArea& update) override {
        updates.push_back(update);
        if (fill != nullptr) context.FillRect(TArea(0, 0, GetSize().x, GetSize().y), *fill);
    }
    // The select area, the right-press area and the drag area are the whole view when switched on.
    bool HitTest(int32_t code, const TPoint& point, bool relative) const override {
        if (code == kHitSelect)
            return selectArea && TessornKGLControlBase::HitTest(kHitWhole, point, relative);
        if (code == kHitDrag) return dragArea && TessornKGLControlBase::HitTest(kHitWhole, point, relative);
        if (code == kHitRightPress)
            return rightArea && TessornKGLControlBase::HitTest(kHitWhole, point, relative);
        return TessornKGLControlBase::HitTest(code, point, relative);
    }
    void OnGeometryChanged(bool) override { ++geometryChanges; }
    bool IsMovable() const override { return movable; }
    int32_t GetAutomationIndex(bool) const override { return automationIndex; }
    void RefreshHook() override { ++refreshes; }
    // Raises the first counter alone, so the caller's array needs at least one element and its
    // other counters stay as they were.
    void CountForMenu(int32_t* counts) override { ++counts[0]; }
    bool OpensMenuOnRelease() const override { return opensMenu; }
    int32_t ContextMenu(const TPoint& point) override {
        menuPoints.push_back(point);
        return 1;
    }
    // The throw comes before the base sees the press, so none of the base's press handling has run
    // when the exception leaves.
    int32_t OnLeftDown(QX::UIA::MouseButtonEvent& event) override {
        if (throwOnPress) throw std::runtime_error("press");
        return TessornKGLControlBase::OnLeftDown(event);
    }

    // One logged SetSelected call. The defaulted comparison lets a test compare the whole log with
    // an expected list.
    struct SelectCall {
        bool select;
        bool exclusive;
        bool operator==(const SelectCall&) const = default;
    };
    bool selected = false;
    bool locked = false;
    // With these defaults a view answers the right-press code over its whole area, but neither the
    // select code nor the drag code until a test switches them on.
    bool selectArea = false;
    bool dragArea = false;
    bool rightArea = true;
    bool movable = true;
    bool opensMenu = false;
    bool throwOnPress = false;
    int32_t automationIndex = -1;
    // Not owned and read at draw time, so the colour must outlive the drawing. Null means nothing
    // is painted.
    const uint32_t* fill = nullptr;
    std::vector<SelectCall> selectCalls;
    std::vector<TArea> updates;
    std::vector<TPoint> menuPoints;
    int selectObjects = 0;
    int geometryChanges = 0;
    int refreshes = 0;
};
using FakeView = TessornKGLControl<FakeViewBase>;
using FakeBox = TessornKGLSubFormControl<FakeViewBase>;

// A window's container: drags move the selection (through nested boxes) and end the move.
// RecordMovedChild adds the child's panel entry when record is set.
class OwnerContainer : public TessornKGLControlContainer {
public:
    // lastChanged is passed by address and reused, so it tells about the latest move and not about
    // the whole drag.
    void MoveSelection(const TPoint& delta, bool snap) override {
        MoveSelectedChildren(delta, snap, true, &lastChanged);
    }
    void EndDrag() override {
        ++endDrags;
        EndMove();
    }
    void BeginClick() override { ++beginClicks; }
    void SetBackgroundClick(bool background) override { backgroundClicks.push_back(background); }
    void OfferHoverView(TessornKGLControlBase* view) override { hovered = view; }
    bool AcceptsAreaSelection() const override { return true; }
    int32_t ShowMenu(QX::UIA::HPopupMenu*, TessornCmdHandler*, int32_t x, int32_t y) override {
        menuPoints.push_back(TPoint(x, y));
        return 1;
    }
    // Returns 2 where ShowMenu returns 1, so a test can tell from the result which of the two
    // menus was asked for.
    int32_t ShowFormMenu(QX::KGL::PopupMenu*, TessornCmdHandler*, int32_t x, int32_t y) override {
        menuPoints.push_back(TPoint(x, y));
        return 2;
    }
    // The question is counted before anything is decided, so recordQuestions also rises when
    // record is off. An entry needs both record and a current move command; the position stored is
    // the one the child has at the time of the call.
    bool RecordMovedChild(TessornKGLControlBase* view) override {
        ++recordQuestions;
        if (record && GetMoveCommand() != nullptr)
            GetMoveCommand()->AddEntry(view->GetModule(), ModuleViewHooks::kControlView, 1,
                                       view->GetPosition());
        return record;
    }

    bool record = false;
    bool lastChanged = false;
    int endDrags = 0;
    int beginClicks = 0;
    int recordQuestions = 0;
    std::vector<bool> backgroundClicks;
    // Shared by ShowMenu and ShowFormMenu, so it keeps the order of calls across both.
    std::vector<TPoint> menuPoints;
    TessornKGLControlBase* hovered = nullptr;
};

} // namespace viewtest
