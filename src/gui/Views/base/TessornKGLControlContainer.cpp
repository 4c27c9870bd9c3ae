/*
 * Keeps child views on a grid, fits the owner's box around them and turns a drag of the selection
 * into one undo step. Changes of position or size mostly run through PlaceChild, which lays out
 * the child's control, tells the child and asks for a new layout. UpdateLayout does nothing while
 * a walk over the children is open, so loops open a ContainerWalk and lay out once at the end. A
 * drag calls MoveSelectedChildren repeatedly, which creates and updates the move command, and then
 * EndMove, which hands the command to the undo history or deletes it and returns to idle. Nested
 * containers keep a move state and command of their own.
 */
#include "TessornKGLControlContainer.h"

#include "DocumentAccess.h"
#include "TEnsemble.h"
#include "TessornKGLControlBase.h"
#include "UndoManager.h"
#include "ViewCommands.h"
#include "ViewGeometry.h"
#include "PopupMenu_KGL.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

namespace {

using ViewGeometry::Add;
using ViewGeometry::Sum;
using ViewGeometry::ToRect;

// The absolute value rounded down to the grid, the sign kept (in 64 bits: INT32_MIN has no
// positive counterpart).
int32_t SnapCoordinate(int32_t value) {
    // With a grid of 4, 7 becomes 4 and -7 becomes -4: both signs round towards zero.
    constexpr int64_t grid = TessornKGLControlBase::kGrid;
    const int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    const int64_t snapped = magnitude - magnitude % grid;
    return static_cast<int32_t>(value < 0 ? -snapped : snapped);
}

// Rounded up to the grid, held to what an int32 can hold.
int32_t RoundUpToGrid(int32_t value) {
    constexpr int64_t grid = TessornKGLControlBase::kGrid;
    // With a grid of 4, 9 becomes 12 and 8 stays 8. The sum is made in 64 bits, so it cannot
    // overflow near the top of the range.
    const int64_t rounded = (static_cast<int64_t>(value) + grid - 1) / grid * grid;
    // INT32_MAX - 3 is 2147483644, itself a multiple of 4, so the capped value is still on the
    // grid.
    return static_cast<int32_t>(std::min<int64_t>(rounded, INT32_MAX - (grid - 1)));
}

// Sets the child's rectangle, tells it and lays the container out when asked.
void PlaceChild(TessornKGLControlContainer& container, TessornKGLControlBase& child, const TArea& rect,
                bool redraw) {
    // The control gets its rectangle first, so that the child finds the new geometry when it is
    // told of the change.
    child.GetControl().layout(ToRect(rect));
    child.OnGeometryChanged(redraw);
    if (redraw) container.UpdateLayout();
}

} // namespace

TessornKGLControlContainer::TessornKGLControlContainer() = default;

TessornKGLControlContainer::~TessornKGLControlContainer() {
    // Only a move that was never ended is still here; EndMove clears the pointer once the command
    // has gone to the history.
    delete mpMoveCommand;
}

void TessornKGLControlContainer::AddChild(TessornKGLControlBase* view, bool redraw) {
    if (view == nullptr) return;
    // The control is laid out directly, not through PlaceChild, so the child gets no geometry
    // notice for this first snap. Only the corner moves to the grid.
    if (!mNoSnap) {
        TPoint p = view->GetPosition();
        SnapPoint(p);
        TArea rect = view->GetRect();
        rect.MoveTo(p);
        view->GetControl().layout(ToRect(rect));
    }
    // Nothing checks for a duplicate: a view added twice is listed twice, and RemoveChild drops
    // both entries.
    mChildren.push_back(view);
    view->SetContainer(this);
    if (redraw) UpdateLayout();
}

void TessornKGLControlContainer::RemoveChild(TessornKGLControlBase* view, bool redraw) {
    if (view == nullptr) return;
    view->SetContainer(nullptr);
    // This invalidates the iterators of the removed entries, so a child must not be removed from
    // inside a loop that stands on it.
    mChildren.remove(view);
    if (redraw) UpdateLayout();
}

void TessornKGLControlContainer::MoveChild(TessornKGLControlBase* view, const TPoint& position, bool redraw) {
    if (view == nullptr) return;
    TPoint p = position;
    if (!mNoSnap) SnapPoint(p);
    // The comparison comes after snapping, so a move within one grid step ends here: from 8 to 11
    // snaps back to 8 and causes neither a notice nor a layout.
    if (p == view->GetPosition()) return;
    TArea rect = view->GetRect();
    rect.MoveTo(p);
    PlaceChild(*this, *view, rect, redraw);
}

void TessornKGLControlContainer::MoveMovableChildren(const TPoint& delta, bool redraw) {
    {
        // MoveChild asks for a layout after each child. The open walk turns these requests away,
        // and the one layout follows when the scope has closed.
        const ContainerWalk walk(*this);
        for (TessornKGLControlBase* child : mChildren)
            if (child->IsMovable()) MoveChild(child, Sum(child->GetPosition(), delta), true);
    }
    if (redraw) UpdateLayout();
}

void TessornKGLControlContainer::ResizeChild(TessornKGLControlBase* view, const TPoint& size, bool redraw) {
    if (view == nullptr || size == view->GetSize()) return;
    const TArea old = view->GetRect();
    const TArea rect(old.left, old.top, Add(old.left, size.x), Add(old.top, size.y));
    PlaceChild(*this, *view, rect, redraw);
}

void TessornKGLControlContainer::SetChildRect(TessornKGLControlBase* view, const TArea& rect, bool redraw) {
    if (view == nullptr) return;
    TArea target = rect;
    if (!mNoSnap) {
        TPoint p = rect.TopLeft();
        SnapPoint(p);
        // Only the corner is snapped and the size is kept: (9,9,19,19) becomes (8,8,18,18).
        target.MoveTo(p);
    }
    if (target == view->GetRect()) return;
    PlaceChild(*this, *view, target, redraw);
}

void TessornKGLControlContainer::RefreshChildren() {
    for (TessornKGLControlBase* child : mChildren) {
        // A child without an index gets no refresh of its own. A container with an index is
        // refreshed itself and must pass that on to its children if they need it.
        if (child->GetAutomationIndex(false) < 0) {
            if (TessornKGLControlContainer* inner = child->AsContainer()) inner->RefreshChildren();
        } else {
            child->RefreshHook();
        }
    }
}

void TessornKGLControlContainer::SnapPoint(TPoint& point) const {
    point.x = SnapCoordinate(point.x);
    point.y = SnapCoordinate(point.y);
}

void TessornKGLControlContainer::SelectInArea(const TArea& area, std::vector<TSModul*>& kept) {
    // Only the container the call starts at is asked; nested ones are walked whatever they would
    // answer.
    if (!AcceptsAreaSelection()) return;
    SelectChildrenInArea(area, kept);
}

void TessornKGLControlContainer::SelectChildrenInArea(const TArea& area, std::vector<TSModul*>& kept) {
    for (TessornKGLControlBase* child : mChildren) {
        TSModul* module = child->GetModule();
        if (child->IsInArea(area)) {
            child->SetSelected(true, false);
            // Once one view of a module is hit, the module loses its protection, so views of it
            // that come later in the walk are judged by the area alone. The list is shared with
            // the nested containers.
            kept.erase(std::remove(kept.begin(), kept.end(), module), kept.end());
        } else if (std::find(kept.begin(), kept.end(), module) == kept.end()) {
            child->SetSelected(false, false);
        }
        if (TessornKGLControlContainer* inner = child->AsContainer()) inner->SelectChildrenInArea(area, kept);
    }
}

void TessornKGLControlContainer::OffsetChildren(const TPoint& delta) {
    const ContainerWalk walk(*this);
    for (TessornKGLControlBase* child : mChildren)
        child->MoveTo(Sum(child->GetPosition(), delta));
}

void TessornKGLControlContainer::UpdateLayout() {
    // The walk opened below also guards against re-entry: moving the children and resizing the box
    // may lead back here, and those calls must return at once.
    if (mWalkDepth > 0 || !mFit) return;
    {
        const ContainerWalk walk(*this);
        TArea area;
        TArea target;
        TArea bounds;
        for (const TessornKGLControlBase* child : mChildren)
            bounds.Unite(child->GetRect());
        GetArea(area);
        if (!bounds.IsEmpty()) {
            // The distance between where the children begin and where the left and top margins
            // want them. With a margin of 4 and children starting at 12 it is 8.
            const TPoint shift(ViewGeometry::Subtract(bounds.left, mMargins.left),
                               ViewGeometry::Subtract(bounds.top, mMargins.top));
            const bool moving = mpMoveCommand != nullptr && mMoveState != kMoveIdle;
            // The offset shifts every child of the container, so a move under way is told of it
            // before its new positions are set again below.
            if (moving) mpMoveCommand->AddOffset(shift);
            const int32_t width = RoundUpToGrid(bounds.Width());
            const int32_t height = RoundUpToGrid(bounds.Height());
            // The size comes out as margin, rounded content, margin. With a shift of 8, children
            // from 12 to 30 and margins of 4, the width 18 becomes 20 and the target runs from 8
            // to 36, which is 28 wide.
            target = TArea(shift.x, shift.y, Add(Add(bounds.left, width), mMargins.right),
                           Add(Add(bounds.top, height), mMargins.bottom));
            TPoint origin;
            GetOrigin(origin);
            if (mKeepOrigin)
                target.MoveTo(origin);
            else
                target.MoveTo(Sum(target.TopLeft(), origin));
            // The box goes one way by the shift and the children go the other, so they keep their
            // place in the parent unless the origin is kept.
            if (shift != TPoint()) {
                BoxNotify(0x7fffffff);
                OffsetChildren(TPoint(-shift.x, -shift.y));
            }
            if (moving) {
                // The offset changed positions the command already holds, so they are written
                // again for the children being moved.
                for (TessornKGLControlBase* child : mChildren)
                    if (child->IsMovable() && child->IsSelected())
                        mpMoveCommand->SetNewPosition(child->GetModule(), child->GetPosition());
            }
        } else {
            // Without children the box keeps its corner and shrinks to its margins.
            target = TArea(area.left, area.top, Add(area.left, mMargins.left + mMargins.right),
                           Add(area.top, mMargins.top + mMargins.bottom));
        }
        // Asking the box only for a real change keeps a layout that already fits from causing
        // further ones.
        if (target != area) {
            BoxSetSize(TPoint(target.Width(), target.Height()));
            BoxSetRect(target);
        }
    }
}

bool TessornKGLControlContainer::MoveSelectedChildren(const TPoint& delta, bool snap, bool recurse,
                                                      bool* changed) {
    bool recordChanged = false;
    if (IsCollectionRoot()) {
        if (changed != nullptr) *changed = false;
        return false;
    }
    if (mMoveState == kMoveIdle) mMoveState = kMoveStarted;
    bool moved = false;
    {
        const ContainerWalk walk(*this);
        for (TessornKGLControlBase* child : mChildren) {
            // An immovable container is passed over together with everything in it.
            if (!child->IsMovable()) continue;
            if (child->IsSelected()) {
                TPoint p = Sum(child->GetPosition(), delta);
                if (snap) SnapPoint(p);
                // The command is made at the first selected movable child, so a call that finds
                // none leaves no command behind and goes back to idle.
                if (mMoveState == kMoveStarted) {
                    // Without a command the move goes on unrecorded.
                    mpMoveCommand = new (std::nothrow) ModulMoveCommand;
                    mMoveState = kMoveRecording;
                }
                // The owner is asked only while recording. Once the move is bound for the history,
                // later steps of the drag just update the new positions.
                if (mMoveState == kMoveRecording && RecordMovedChild(child)) recordChanged = true;
                const TPoint before = child->GetPosition();
                MoveChild(child, p, true);
                if (mpMoveCommand != nullptr)
                    mpMoveCommand->SetNewPosition(child->GetModule(), child->GetPosition());
                // Measured after snapping, so a delta smaller than a grid step does not count as a
                // move.
                if (child->GetPosition() != before) moved = true;
            } else if (TessornKGLControlContainer* inner = recurse ? child->AsContainer() : nullptr) {
                bool innerChanged = false;
                if (inner->MoveSelectedChildren(delta, snap, recurse, &innerChanged)) moved = true;
                recordChanged = recordChanged || innerChanged;
            }
        }
    }
    // Must stand after the scope of the walk, or the layout would be refused.
    if (moved) UpdateLayout();
    // A change in a nested container alone also leads to this state, then without a command here;
    // EndMove still ends the moves of the children in that case.
    if (recordChanged)
        mMoveState = kMoveToHistory;
    else if (mMoveState == kMoveStarted)
        mMoveState = kMoveIdle;
    if (mMoveState != kMoveToHistory) {
        delete mpMoveCommand;
        mpMoveCommand = nullptr;
    }
    if (changed != nullptr) *changed = recordChanged;
    return moved;
}

void TessornKGLControlContainer::EndMove() {
    // The container is idle afterwards and holds no command, also when an exception passes.
    std::unique_ptr<ModulMoveCommand> move(mMoveState == kMoveToHistory ? mpMoveCommand : nullptr);
    if (move == nullptr) delete mpMoveCommand;
    mpMoveCommand = nullptr;
    const int32_t state = mMoveState;
    mMoveState = kMoveIdle;

    TEnsemble* ensemble = nullptr;
    if (move != nullptr && !mChildren.empty() && mChildren.front()->GetModule() != nullptr)
        ensemble = EnsembleOf(*mChildren.front()->GetModule());
    if (state != kMoveToHistory || move == nullptr || ensemble == nullptr) {
        // Nested containers may have a move of their own open, so they are ended even when there
        // is nothing to record here.
        EndChildMoves();
        return;
    }
    // One step: a failure on the way rolls the step back and closes the group; the views of a
    // move not yet in the history go back to where they started.
    UndoManager& undo = ensemble->GetUndoManager();
    try {
        const UndoGroup group(undo, move->GetName());
        // Built from the move while it is still owned here, since the last Record gives it away.
        undo.Record(std::make_unique<ModulMoveRedoCommand>(*move));
        EndChildMoves();
        undo.Record(std::move(move));
    } catch (...) {
        // Null once the move was handed over, and then the history answers for it. The group has
        // already been closed at this point, as unwinding destroys it before the handler runs.
        if (move != nullptr) {
            try {
                move->Undo();
            } catch (...) {
                // The first failure is the one the caller learns of.
            }
        }
        throw;
    }
}

void TessornKGLControlContainer::EndChildMoves() {
    for (TessornKGLControlBase* child : mChildren)
        if (TessornKGLControlContainer* inner = child->AsContainer()) inner->EndMove();
}

int32_t TessornKGLControlContainer::CountSingleSelected(TessornKGLControlBase** single, int32_t* counts) {
    TessornKGLControlBase* found = nullptr;
    const int32_t count = CountSelected(found, counts);
    if (single != nullptr) *single = count == 1 ? found : nullptr;
    return count;
}

int32_t TessornKGLControlContainer::CountSelected(TessornKGLControlBase*& last, int32_t* counts) {
    int32_t count = 0;
    for (TessornKGLControlBase* child : mChildren) {
        // A view selected only through others is left out of the count, but the containers below
        // it are still searched.
        if (child->IsSelectable() && child->IsSelected() && !child->IsSelectedThroughOthers()) {
            child->CountForMenu(counts);
            // Written only when a view is counted, so the caller must set it beforehand. With
            // several hits it holds the last one, which is why CountSingleSelected drops it unless
            // the count is 1.
            last = child;
            ++count;
        }
        if (TessornKGLControlContainer* inner = child->AsContainer())
            count += inner->CountSelected(last, counts);
    }
    return count;
}

void TessornKGLControlContainer::CollectSelectedModules(std::vector<TSModul*>& modules, bool stopAtRoot) {
    if (stopAtRoot && IsCollectionRoot()) return;
    for (TessornKGLControlBase* child : mChildren) {
        if (!child->IsSelectable() || !child->IsSelected()) continue;
        TSModul* module = child->GetModule();
        if (module == nullptr) continue;
        const TEnsemble* ensemble = EnsembleOf(*module);
        // The ensemble's top structure is never collected, even when its view is selected.
        if (ensemble != nullptr && TopStructure(*ensemble) == module) continue;
        modules.push_back(module);
    }
    // A second pass, so the modules of this level come before nested ones. Only unselected
    // containers are entered: a selected one stands for its contents.
    for (TessornKGLControlBase* child : mChildren) {
        if (!child->IsSelectable() || child->IsSelected()) continue;
        if (TessornKGLControlContainer* inner = child->AsContainer())
            inner->CollectSelectedModules(modules, stopAtRoot);
    }
}

void TessornKGLControlContainer::CollectModulesWithData(std::vector<TSModul*>& modules) {
    for (TessornKGLControlBase* child : mChildren) {
        // A container is only searched and never collected itself, whether selected or not.
        if (TessornKGLControlContainer* inner = child->AsContainer()) {
            inner->CollectModulesWithData(modules);
            continue;
        }
        TSModul* module = child->GetModule();
        if (child->IsSelected() && module != nullptr && HoldsNamedDataFile(*module))
            modules.push_back(module);
    }
}

void TessornKGLControlContainer::BoundingRectOfChildren(TArea& out,
                                                        const TessornKGLControlBase* except) const {
    TArea bounds;
    for (const TessornKGLControlBase* child : mChildren)
        if (child != except) bounds.Unite(child->GetRect());
    // Without children the margins must not be applied, or the empty result would get edges that
    // belong to nothing.
    if (!bounds.IsEmpty()) {
        bounds.left -= mMargins.left;
        bounds.top -= mMargins.top;
        bounds.right -= mMargins.right;
        bounds.bottom -= mMargins.bottom;
    }
    out = bounds;
}

void TessornKGLControlContainer::EndWalk(bool redraw) {
    // Comes before the layout, which refuses to run at a depth above 0; with an outer walk still
    // open it waits for that one.
    --mWalkDepth;
    if (redraw) UpdateLayout();
}

int32_t TessornKGLControlContainer::ShowMenuTree(const std::vector<ViewMenuLine>& lines,
                                                 TessornCmdHandler* handler, int32_t x, int32_t y) {
    QX::KGL::PopupMenu menu;
    const char* group = nullptr;
    // Starts as true so that a menu whose first line belongs to a sub-menu does not open with a
    // separator.
    bool separated = true;
    for (const ViewMenuLine& line : lines) {
        const bool separator = line.id < 0 || line.text == nullptr;
        // A new sub-menu's lines start after a separator.
        const bool otherGroup =
            line.submenu != nullptr && (group == nullptr || std::string(group) != line.submenu);
        if (otherGroup && !separated && !separator) menu.addSeparator();
        group = line.submenu;
        if (separator) {
            menu.addSeparator();
        } else {
            menu.addItem(line.text, nullptr, line.id);
        }
        // Remembered so that a separator given in the lines is not doubled by one for a new group.
        separated = separator;
    }
    return ShowFormMenu(&menu, handler, x, y);
}
