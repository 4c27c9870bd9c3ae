/*
 * Connects the instrument boxes of an ensemble panel to the row layout engine. Each InstrView
 * child gets a Box adapter: the top structure's box has one of its own, the others sit in a map,
 * and the engine reads and writes rectangles, minimized state and stored places through them.
 * Container events change the engine's content and then call Pass, which settles the rows and
 * resizes the panel. Two flags gate this: mActive says that the boxes are laid out, and mBuilding
 * holds work back until FinishBuilding. A drag keeps its state in mDrag from the first move until
 * OnEndDrag.
 */
#include "EnsemblePanelLayout.h"

#include "CtrlData.h"
#include "CtrlViewData.h"
#include "DocumentAccess.h"
#include "InstrView.h"
#include "TEnsemble.h"
#include "WindowViewCore.h"

#include <algorithm>
#include <cstdlib>

// One instrument box as the layout sees it: its rectangle on the panel, its minimized state and the
// place its instrument's holder keeps.
class EnsemblePanelLayout::Box : public EnsembleLayoutBox {
public:
    explicit Box(InstrView& view) : mView(view) {}

    TArea GetLayoutRect() const override { return mView.GetRect(); }
    void SetLayoutRect(const TArea& rect) override {
        mView.SetRect(rect);
        // The record keeps where the layout put the box.
        mView.OnGeometryChanged(false);
    }
    bool IsLayoutMinimized() const override { return mView.IsMinimized(); }
    // The new value is built from the shown panel's number with the minimized bit added or left
    // out, so the choice of panel survives both minimizing and restoring.
    void SetLayoutMinimized(bool minimized) override {
        InstrViewData& data = mView.GetData();
        const auto shown = static_cast<uint32_t>(data.ShownPanel());
        data.ShowPanel(static_cast<int32_t>(minimized ? shown | InstrViewData::kMinimized : shown));
    }
    TPoint GetLayoutPlace() const override {
        const InstrData* holder = Holder();
        return holder != nullptr ? TPoint(holder->mColumn, holder->mRow)
                                 : TPoint(EnsembleLayout::kUnplaced, EnsembleLayout::kUnplaced);
    }
    void SetLayoutPlace(const TPoint& place) override {
        if (InstrData* holder = Holder()) {
            holder->mColumn = place.x;
            holder->mRow = place.y;
        }
    }
    InstrView& View() const { return mView; }

private:
    // Null when the record has no holder or one of another type. The place then reads as kUnplaced
    // and a place written is dropped.
    InstrData* Holder() const { return dynamic_cast<InstrData*>(mView.GetData().mpHolder); }
    InstrView& mView;
};

EnsemblePanelLayout::EnsemblePanelLayout(WindowViewCore& panel) : mPanel(panel) {}

EnsemblePanelLayout::~EnsemblePanelLayout() = default;

TEnsemble* EnsemblePanelLayout::Ensemble() const {
    return EnsembleOf(mPanel.GetModule());
}

bool EnsemblePanelLayout::FlagOn() const {
    const TEnsemble* ensemble = Ensemble();
    return ensemble != nullptr && ensemble->GetAutomaticLayout();
}

// Null for a child that is no instrument box, and also for the top structure's box, which is kept
// in mpTopAdapter and not in the map.
EnsemblePanelLayout::Box* EnsemblePanelLayout::BoxOf(const TessornKGLControlBase* child) const {
    const auto found = mBoxes.find(child);
    return found != mBoxes.end() ? found->second.get() : nullptr;
}

EnsembleLayoutBox* EnsemblePanelLayout::TopAdapter() const {
    return mpTopAdapter.get();
}

std::vector<EnsembleLayoutBox*> EnsemblePanelLayout::LaidOutBoxes() const {
    // In the panel's order of its children, so that a rebuild is the same every time.
    std::vector<EnsembleLayoutBox*> boxes;
    for (TessornKGLControlBase* child : mPanel.GetChildren())
        if (Box* box = BoxOf(child)) boxes.push_back(box);
    return boxes;
}

void EnsemblePanelLayout::FinishBuilding() {
    if (!mBuilding) return;
    // Cleared before the switch, because SetAutomaticLayout puts no boxes in while the flag is
    // still set.
    mBuilding = false;
    if (FlagOn()) SetAutomaticLayout(true);
}

void EnsemblePanelLayout::OnChildAdded(TessornKGLControlBase* child) {
    auto* view = dynamic_cast<InstrView*>(child);
    if (view == nullptr) return;
    if (view->IsTopStructureBox()) {
        mpTop = view;
        mpTopAdapter = std::make_unique<Box>(*view);
        if (mActive && !mBuilding) Pass();
        return;
    }
    // The adapter is kept even when the layout is off or the window is being built, so that
    // LaidOutBoxes finds the box when the layout is switched on.
    auto& slot = mBoxes[child];
    slot = std::make_unique<Box>(*view);
    if (!mActive || mBuilding) return;
    mLayout.Insert(*slot, mLastInsertion);
    Pass();
}

void EnsemblePanelLayout::OnChildRemoving(TessornKGLControlBase* child) {
    // A drag of the leaving box is forgotten, or the next move or the end of the drag would use a
    // pointer to a box that is gone.
    if (mDrag.box != nullptr && mDrag.box == child) mDrag = Drag();
    if (child != nullptr && child == mpTop) {
        mpTop = nullptr;
        mpTopAdapter.reset();
        if (mActive && !mBuilding) Pass();
        return;
    }
    const auto found = mBoxes.find(child);
    if (found == mBoxes.end()) return;
    // The adapter is moved out and lives until the method returns: the layout still has to look it
    // up and remove it after its map entry is erased.
    const std::unique_ptr<Box> box = std::move(found->second);
    mBoxes.erase(found);
    if (!mActive || !mLayout.Contains(*box)) return;
    mLayout.Remove(*box);
    if (!mBuilding) Pass();
}

bool EnsemblePanelLayout::OnChildRect(TessornKGLControlBase* child, const TArea& rect) {
    // A pass sets rectangles itself, so a request that arrives while one is running is not taken,
    // which keeps passes from nesting.
    if (!mActive || mBuilding || mLayout.IsRunning() || child == nullptr) return false;
    if (child == mpTop) {
        mpTop->SetRect(mLayout.ConstrainTopBox(rect));
        mpTop->OnGeometryChanged(false);
        mPanel.Redraw(0x7fffffff);
        return true;
    }
    Box* box = BoxOf(child);
    if (box == nullptr || !mLayout.Contains(*box)) return false;
    // The box takes the request; the pass then gives it its place in its row (its minimized
    // state takes the row with it).
    box->SetLayoutRect(rect);
    Pass();
    return true;
}

TPoint EnsemblePanelLayout::NaturalSize(InstrView& box) {
    const TArea margins = box.GetMargins();
    int64_t width = InstrView::kMinWidth;
    int64_t height = int64_t{margins.top} + margins.bottom;
    for (const TessornKGLControlBase* child : box.GetChildren()) {
        const TArea c = child->GetRect();
        if (c.IsEmpty()) continue;
        // The extent plus margin is rounded up to a multiple of 4: a right edge of 117 with a
        // margin of 8 gives 125, and (125 + 3) / 4 * 4 is 128. The sums are 64-bit so that large
        // coordinates cannot overflow.
        width = std::max(width, (int64_t{c.right} + margins.right + 3) / 4 * 4);
        height = std::max(height, (int64_t{c.bottom} + margins.bottom + 3) / 4 * 4);
    }
    if (box.IsMinimized()) height = InstrView::kHeaderHeight;
    constexpr int64_t kLargest = int64_t{1} << 20;
    return TPoint(static_cast<int32_t>(std::min(width, kLargest)),
                  static_cast<int32_t>(std::min(height, kLargest)));
}

bool EnsemblePanelLayout::OnMoveSelection(const TPoint& delta) {
    if (!mActive || mBuilding) return false;
    InstrView* dragged = nullptr;
    for (TessornKGLControlBase* child : mPanel.GetChildren()) {
        if (child->IsDragging() && (child == mpTop || BoxOf(child) != nullptr)) {
            dragged = dynamic_cast<InstrView*>(child);
            break;
        }
    }
    // Controls dragged inside the boxes move as ever.
    if (dragged == nullptr) return false;
    // The top box stays where the layout puts it; a protected ensemble's boxes do not move.
    const TEnsemble* ensemble = Ensemble();
    // True with nothing moved: the move counts as handled, so the panel does not carry it out
    // either.
    if (dragged == mpTop || (ensemble != nullptr && ensemble->IsPanelLocked())) return true;
    if (mDrag.box != dragged) {
        mDrag = Drag();
        mDrag.box = dragged;
        const TPoint at = dragged->GetPosition();
        const TPoint pointer = dragged->GetDragAnchor();
        // The grab point is where the pointer stood inside the box before this move. With the
        // pointer at 150, a move of 5 and the box at 100, it is 45.
        mDrag.grab = TPoint(pointer.x - delta.x - at.x, pointer.y - delta.y - at.y);
    }
    // Moves add up with their signs, so 15 to the right and 10 back count as 5. A total of exactly
    // 20 keeps the box in its row; 21 on either axis takes it out.
    mDrag.total = TPoint(mDrag.total.x + delta.x, mDrag.total.y + delta.y);
    Box* box = BoxOf(dragged);
    if (!mDrag.detached) {
        if (std::abs(int64_t{mDrag.total.x}) <= kDragThreshold &&
            std::abs(int64_t{mDrag.total.y}) <= kDragThreshold)
            return true;
        mDrag.detached = true;
        // The box leaves before the pass, so the remaining boxes close up without it.
        mLayout.Remove(*box);
        Pass();
        // Back to the size its controls need, held under the pointer where it was grabbed (as
        // far as the smaller box reaches).
        const TPoint size = NaturalSize(*dragged);
        const TPoint pointer = dragged->GetDragAnchor();
        // A grab point outside the shrunken box is pulled to its last pixel: 300 in a box now 200
        // wide becomes 199, so the pointer stays over the box.
        const int32_t gx = std::clamp(mDrag.grab.x, 0, std::max(size.x - 1, 0));
        const int32_t gy = std::clamp(mDrag.grab.y, 0, std::max(size.y - 1, 0));
        const TArea rect(pointer.x - gx, pointer.y - gy, pointer.x - gx + size.x, pointer.y - gy + size.y);
        box->SetLayoutRect(rect);
        mPanel.Redraw(0x7fffffff);
        return true;
    }
    TArea rect = dragged->GetRect();
    rect.Offset(delta);
    box->SetLayoutRect(rect);
    mPanel.Redraw(0x7fffffff);
    return true;
}

bool EnsemblePanelLayout::OnEndDrag() {
    if (mDrag.box == nullptr) return false;
    // The state is copied and reset first, so the insertion and the pass run with no drag pending.
    // A drag that never passed the threshold ends here with the box still in its row.
    const Drag drag = mDrag;
    mDrag = Drag();
    if (!drag.detached) return true;
    Box* box = BoxOf(drag.box);
    if (box == nullptr) return true;
    // The drop point becomes the insertion point, and the box goes in there.
    mLastInsertion = drag.box->GetDragAnchor();
    mLayout.Insert(*box, mLastInsertion);
    Pass();
    return true;
}

void EnsemblePanelLayout::Relayout() {
    if (!mActive || mBuilding) return;
    mLayout.Renumber();
    Pass();
}

void EnsemblePanelLayout::Pass() {
    if (!mActive || mBuilding || mLayout.IsRunning()) return;
    // A box minimized or restored by the pass changes its size after: a second pass places it.
    if (mLayout.Pass(TopAdapter())) mLayout.Pass(TopAdapter());
    const TPoint content = mLayout.GetContentSize();
    if (content != mPanel.GetSize()) mPanel.SetContentSize(content);
    mPanel.Redraw(0x7fffffff);
}

void EnsemblePanelLayout::Apply() {
    const bool on = FlagOn();
    if (mBuilding) return;
    if (on != mActive) {
        SetAutomaticLayout(on);
        return;
    }
    if (!on) return;
    // The stored places may have changed (a screen set): the rows are made anew from them.
    mLayout.Clear();
    mLayout.InsertAll(LaidOutBoxes(), TopAdapter());
    Pass();
}

void EnsemblePanelLayout::SetAutomaticLayout(bool on) {
    if (on) {
        mActive = true;
        mDrag = Drag();
        // During building only the active flag is noted; FinishBuilding calls again to put the
        // boxes in.
        if (mBuilding) return;
        mLayout.Clear();
        mLayout.InsertAll(LaidOutBoxes(), TopAdapter());
        Pass();
        return;
    }
    const bool was = mActive;
    mActive = false;
    mDrag = Drag();
    // Boxes are in the layout only if it was active. The top box is never among them and gets its
    // default rectangle below.
    if (was) {
        for (EnsembleLayoutBox* box : LaidOutBoxes())
            mLayout.Remove(*box, false);
    }
    mLayout.Clear();
    if (mpTop != nullptr) {
        mpTop->SetRect(EnsembleLayout::DefaultTopBox(mpTop->GetRect()));
        mpTop->OnGeometryChanged(false);
    }
    mPanel.ContentChanged();
    mPanel.Redraw(0x7fffffff);
}
