/*
 * Keeps one box per port of a module, numbered like the ports, and lets a dragged wire try out a
 * port block that the module doesn't have yet. DragOver picks the nearest fitting port box and may
 * insert provisional boxes, which have an index but no port; the module itself changes only in
 * CommitPendingPorts. Until then a pending block can be moved to another place or dropped again.
 * The pending first index and size of each side, the two drop targets and the lists of removed
 * boxes are shared by all these steps. Index changes come first, then PortViewsChanged places the
 * boxes and after them the wires.
 */
#include "ModViewPorts.h"

#include "BaseException.h"
#include "DocumentAccess.h"
#include "GIOPModuleDefinition.h"
#include "PDefinition.h"
#include "PortView.h"
#include "StructureView.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "TessornKGLControlBase.h"
#include "TessornKGLControlContainer.h"
#include "UndoManager.h"
#include "Wire.h"
#include "WireView.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

namespace {

using QX::UIA::DragDropEvent;

// The bit DragOver looks for in the structure window's modifier keys; without it the box ignores a
// dragged wire.
constexpr int32_t kCtrlKey = 0x20000000;

// Null for a missing module as well as for a definition of another class, so a non-null result
// also proves that the module exists. Callers rely on this when they use the module after testing
// only the definition.
const GIOPModuleDefinition* GrowingDefinition(const TSModul* module) {
    return module != nullptr ? dynamic_cast<const GIOPModuleDefinition*>(module->GetDefinition()) : nullptr;
}

// The wire kind asked of the definition for a new block.
int32_t WireKindForInput(const TInPort& input) {
    // Mono and poly audio ask for the same wire kind. An input that is neither audio nor event
    // gives 0, whereas WireKindForOutput counts everything that isn't audio as event.
    if (input.mKind == PK_MonoAudio || input.mKind == PK_PolyAudio) return GIOPModuleDefinition::kAudioWire;
    return input.IsEvent() ? GIOPModuleDefinition::kEventWire : 0;
}

int32_t WireKindForOutput(const TOutPort& output) {
    return output.mKind == PK_MonoAudio || output.mKind == PK_PolyAudio ? GIOPModuleDefinition::kAudioWire
                                                                        : GIOPModuleDefinition::kEventWire;
}

// The nearest of the candidate boxes to the height y: the first that contains it, else the one at
// the smallest distance (the first on a tie).
template <class View, class Fits> View* Nearest(const std::vector<View*>& views, int32_t y, Fits fits) {
    // The filter runs before the distance test, so an unsuitable box is passed over even when y
    // lies inside it. The result is null when no box fits.
    View* best = nullptr;
    int64_t bestDistance = std::numeric_limits<int64_t>::max();
    for (View* view : views) {
        if (view == nullptr || !fits(*view)) continue;
        const TArea rect = view->GetRect();
        // The bottom edge is outside the box, but its distance is 0. With boxes from 10 to 20 and
        // from 30 to 40, y = 20 gives the first at distance 0, and y = 27 gives the second, at 3
        // against 7.
        if (y >= rect.top && y < rect.bottom) return view;
        const int64_t distance =
            y < rect.top ? static_cast<int64_t>(rect.top) - y : static_cast<int64_t>(y) - rect.bottom;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = view;
        }
    }
    return best;
}

// Keeps a flag set for a scope.
class FlagScope {
public:
    // The destructor sets the flag to false instead of restoring its earlier value, so two scopes
    // on the same flag must not nest: the inner one would end the outer one's effect.
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

} // namespace

// Turns a port index into the number of the block it falls in, where the ports before first belong
// to no block and count as block 0. With first = 1 and size = 2, index 4 gives (4 - 1) / 2 = 1 and
// index 0 gives 0. A definition without a block has size 0 and also gives 0, which avoids a
// division by zero.
int32_t PortBlockNumber(int32_t index, int32_t first, int32_t size) {
    if (size <= 0) return 0;
    return (index < first ? 0 : index - first) / size;
}

// Both references are kept for the object's whole life. The container must still exist when the
// destructor runs, because the port boxes are taken out of it there.
ModViewPorts::ModViewPorts(TessornKGLControlBase& view, TessornKGLControlContainer& children)
    : mView(view), mChildren(children) {}

ModViewPorts::~ModViewPorts() {
    DeletePortViews();
}

TSModul* ModViewPorts::GetBoxModule() const {
    return mView.GetModule();
}

// Real and provisional boxes go the same way: out of the lists, into the removal lists, then
// deleted. The drop targets and pending sizes are cleared first, since they refer to boxes that
// are about to go.
void ModViewPorts::DeletePortViews() {
    mpInDropTarget = nullptr;
    mpOutDropTarget = nullptr;
    mPendingInSize = mPendingOutSize = 0;
    for (InPortView* view : mInViews)
        mRemovedInViews.push_back(view);
    for (OutPortView* view : mOutViews)
        mRemovedOutViews.push_back(view);
    mInViews.clear();
    mOutViews.clear();
    PurgeRemovedPortViews();
}

// ---- port boxes ----

void ModViewPorts::AddInPortView(InPortView* view) {
    // The lists are in order of creation, not of index, because provisional boxes are appended
    // whatever their place. Look a box up by its GetIndex, not by its position in the list.
    if (view == nullptr) return;
    mInViews.push_back(view);
    mChildren.AddChild(view, true);
}

void ModViewPorts::AddOutPortView(OutPortView* view) {
    if (view == nullptr) return;
    mOutViews.push_back(view);
    mChildren.AddChild(view, true);
}

void ModViewPorts::CreatePortViews() {
    CreateMissingPortViews();
}

// Can be called repeatedly: a port that already has a box keeps it and only gets its index set
// again. Ports are passed over when null, without closing the gap in the numbering.
void ModViewPorts::CreateMissingPortViews() {
    const TSModul* module = GetBoxModule();
    if (module == nullptr) return;
    const int32_t inputs = InputCountOf(*module);
    const int32_t outputs = OutputCountOf(*module);
    for (int32_t i = 0; i < inputs; ++i) {
        TInPort* port = InputOf(*module, i);
        if (port == nullptr) continue;
        if (port->mpView == nullptr) {
            InPortView* view = InPortView::Create(port, *this, port->GetDefinition());
            port->mpView = view;
            AddInPortView(view);
        }
        // Set for existing boxes too, because a port added or removed further up shifts the index
        // of those after it.
        port->mpView->SetIndex(i);
    }
    for (int32_t i = 0; i < outputs; ++i) {
        TOutPort* port = OutputOf(*module, i);
        if (port == nullptr) continue;
        if (port->mpView == nullptr) {
            OutPortView* view = OutPortView::Create(port, *this, port->GetDefinition());
            port->mpView = view;
            AddOutPortView(view);
        }
        port->mpView->SetIndex(i);
    }
    // Virtual, so ModView first sizes the box for the new number of ports. It runs once after both
    // sides are numbered, not once per box.
    PortViewsChanged();
}

// Stale boxes go before the missing ones are made, so that the renumbering in
// CreateMissingPortViews covers just the boxes that stay. New wire views come last because they
// are placed by the port boxes.
void ModViewPorts::SyncPortViews() {
    // While provisional boxes become real, their ports arrive through the commit.
    if (mCommitting) return;
    const TSModul* module = GetBoxModule();
    if (module == nullptr) return;
    // Compares port addresses only and doesn't look into the box's port, which the module may no
    // longer hold.
    auto holdsInput = [module](const InPortView* view) {
        for (int32_t i = 0; i < InputCountOf(*module); ++i)
            if (InputOf(*module, i) == view->GetInPort()) return true;
        return false;
    };
    auto holdsOutput = [module](const OutPortView* view) {
        for (int32_t i = 0; i < OutputCountOf(*module); ++i)
            if (OutputOf(*module, i) == view->GetOutPort()) return true;
        return false;
    };
    for (auto it = mInViews.begin(); it != mInViews.end();) {
        // A provisional box has no port and would fail the search below, so it is exempt; its
        // removal is left to the pending-block methods.
        if ((*it)->GetInPort() != nullptr && !holdsInput(*it)) {
            if (mpInDropTarget == *it) mpInDropTarget = nullptr;
            mRemovedInViews.push_back(*it);
            it = mInViews.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = mOutViews.begin(); it != mOutViews.end();) {
        if ((*it)->GetOutPort() != nullptr && !holdsOutput(*it)) {
            if (mpOutDropTarget == *it) mpOutDropTarget = nullptr;
            mRemovedOutViews.push_back(*it);
            it = mOutViews.erase(it);
        } else {
            ++it;
        }
    }
    PurgeRemovedPortViews();
    CreateMissingPortViews();
    CreateMissingWireViews();
}

// Takes out the boxes with indices first to first + count - 1 and closes the gap. The boxes are
// only queued here; the caller has to purge them.
void ModViewPorts::RemoveInPortViews(int32_t count, int32_t first) {
    // Runs from the highest index down, because each round moves the boxes above the removed one
    // down by 1. For first = 2 and count = 2 with boxes 0 to 5, the first round removes 3 and
    // turns 4 and 5 into 3 and 4; the second removes 2 and turns those into 2 and 3. Counting
    // upwards would hit boxes that had already moved.
    for (int32_t index = first + count - 1; index >= first; --index) {
        for (auto it = mInViews.begin(); it != mInViews.end();) {
            InPortView* view = *it;
            if (view->GetIndex() > index) {
                view->SetIndex(view->GetIndex() - 1);
                ++it;
            } else if (view->GetIndex() == index) {
                // The target must not outlive its box, which is deleted at the next purge.
                if (mpInDropTarget == view) mpInDropTarget = nullptr;
                mRemovedInViews.push_back(view);
                it = mInViews.erase(it);
            } else {
                ++it;
            }
        }
    }
}

// Same scheme as RemoveInPortViews, highest index first, for the output side and its drop target.
void ModViewPorts::RemoveOutPortViews(int32_t count, int32_t first) {
    for (int32_t index = first + count - 1; index >= first; --index) {
        for (auto it = mOutViews.begin(); it != mOutViews.end();) {
            OutPortView* view = *it;
            if (view->GetIndex() > index) {
                view->SetIndex(view->GetIndex() - 1);
                ++it;
            } else if (view->GetIndex() == index) {
                if (mpOutDropTarget == view) mpOutDropTarget = nullptr;
                mRemovedOutViews.push_back(view);
                it = mOutViews.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void ModViewPorts::PurgeRemovedInPortViews() {
    // The list is emptied into a local one before anything is deleted, so a purge that starts
    // while this one is running finds nothing to delete a second time.
    std::vector<InPortView*> removed;
    removed.swap(mRemovedInViews);
    for (InPortView* view : removed) {
        // A box's container lists its children; a box on a window's form is deleted by it.
        mChildren.RemoveChild(view, true);
        delete view;
    }
}

void ModViewPorts::PurgeRemovedOutPortViews() {
    std::vector<OutPortView*> removed;
    removed.swap(mRemovedOutViews);
    for (OutPortView* view : removed) {
        // The container has to let go of the box before it is deleted, or it would keep a pointer
        // to a dead child.
        mChildren.RemoveChild(view, true);
        delete view;
    }
}

InPortView* ModViewPorts::FindInPortView(int32_t index) const {
    for (InPortView* view : mInViews)
        if (view->GetIndex() == index) return view;
    return nullptr;
}

OutPortView* ModViewPorts::FindOutPortView(int32_t index) const {
    for (OutPortView* view : mOutViews)
        if (view->GetIndex() == index) return view;
    return nullptr;
}

InPortView* ModViewPorts::FindNearestInPortView(int32_t y, const TOutPort* output) const {
    // Without an output every box qualifies. A real box asks its port whether the connection is
    // possible; a provisional one has no port and can judge by the output's kind only.
    return Nearest(mInViews, y, [output](const InPortView& view) {
        if (output == nullptr) return true;
        if (view.GetInPort() != nullptr) return view.GetInPort()->CanConnectFrom(output);
        return view.AcceptsOutputKind(output->mKind);
    });
}

OutPortView* ModViewPorts::FindNearestOutPortView(int32_t y, const TInPort* input) const {
    return Nearest(mOutViews, y, [input](const OutPortView& view) {
        if (input == nullptr) return true;
        // The question goes to the input in both directions of the drag, here with the dragged
        // input asking about the box's output. A provisional box answers through CanFeed instead.
        if (view.GetOutPort() != nullptr) return input->CanConnectFrom(view.GetOutPort());
        return view.CanFeed(input);
    });
}

// Each box is given the counts of both sides, so a change on one side means that the other side is
// placed again as well.
void ModViewPorts::PlacePortViews() {
    const int32_t inputs = GetInPortViewCount();
    const int32_t outputs = GetOutPortViewCount();
    for (InPortView* view : mInViews)
        view->Layout(inputs, outputs);
    for (OutPortView* view : mOutViews)
        view->Layout(inputs, outputs);
}

void ModViewPorts::PortViewsChanged() {
    // Boxes before wires: the wire views follow the port boxes and would otherwise be put at the
    // old places.
    PlacePortViews();
    UpdateWireViews();
}

// ---- wires ----

void ModViewPorts::CreateWireViews() {
    StructureView* structure = StructureViewOf(mView);
    const TSModul* module = GetBoxModule();
    if (structure == nullptr || module == nullptr) return;
    // A wire is reached through the input it ends at, which holds at most one. Wires that leave
    // through the module's outputs are not created here.
    for (int32_t i = 0; i < InputCountOf(*module); ++i) {
        TInPort* port = InputOf(*module, i);
        if (port != nullptr && port->mpWire != nullptr) port->mpWire->CreateView(*structure);
    }
}

void ModViewPorts::CreateMissingWireViews() {
    StructureView* structure = StructureViewOf(mView);
    const TSModul* module = GetBoxModule();
    if (structure == nullptr || module == nullptr) return;
    for (int32_t i = 0; i < InputCountOf(*module); ++i) {
        TInPort* port = InputOf(*module, i);
        // Wires that already have a view are left alone, so this can follow any change of the
        // ports without making a second view.
        if (port == nullptr || port->mpWire == nullptr || port->mpWire->GetView() != nullptr) continue;
        port->mpWire->CreateView(*structure);
        port->mpWire->PlaceView();
    }
}

void ModViewPorts::UpdateWireViews() {
    const TSModul* module = GetBoxModule();
    if (module == nullptr) return;
    for (int32_t i = 0; i < InputCountOf(*module); ++i) {
        TInPort* port = InputOf(*module, i);
        if (port != nullptr && port->mpWire != nullptr) port->mpWire->PlaceView();
    }
    // Both sides are needed when the box moves: an output can feed several wires, and these end at
    // other inputs, which the loop above doesn't reach.
    for (int32_t i = 0; i < OutputCountOf(*module); ++i) {
        const TOutPort* port = OutputOf(*module, i);
        if (port == nullptr) continue;
        for (int32_t k = 0; k < port->GetNumConnections(); ++k)
            if (Wire* wire = port->GetWire(k)) wire->PlaceView();
    }
}

// ---- provisional blocks ----

bool ModViewPorts::CanGrowOutputsFor(const TInPort* input) const {
    const TSModul* module = GetBoxModule();
    const GIOPModuleDefinition* definition = GrowingDefinition(module);
    if (input == nullptr || definition == nullptr || !module->HasGrowingOutputs()) return false;
    // For a module that isn't a structure, a block that is still free rules out another one, so
    // the wire goes to the existing ports. A structure skips this test and leaves the decision to
    // its definition.
    if (!module->IsStructure()) {
        const OPBlockDefinition& block = definition->GetOutBlock();
        const bool together = !definition->HasIndependentBlocks(*module);
        const int32_t blocks =
            GIOPModuleDefinition::BlockCount(OutputCountOf(*module), block.GetFirstIndex(), block.Count());
        for (int32_t k = 0; k < blocks; ++k) {
            // When input and output blocks belong together, a block counts as free only if both
            // halves are unconnected. A block with a free output side but a wired input side
            // therefore doesn't stop the growth.
            const bool free = definition->IsOutBlockUnconnected(*module, k) &&
                              (!together || definition->IsInBlockUnconnected(*module, k));
            if (free) return false;
        }
    }
    return definition->CanAddOutBlock(*module, WireKindForInput(*input));
}

// The mirror image of CanGrowOutputsFor, for an output dragged to the module's input side.
bool ModViewPorts::CanGrowInputsFor(const TOutPort* output) const {
    const TSModul* module = GetBoxModule();
    const GIOPModuleDefinition* definition = GrowingDefinition(module);
    if (output == nullptr || definition == nullptr || !module->HasGrowingInputs()) return false;
    if (!module->IsStructure()) {
        const IPBlockDefinition& block = definition->GetInBlock();
        const bool together = !definition->HasIndependentBlocks(*module);
        const int32_t blocks =
            GIOPModuleDefinition::BlockCount(InputCountOf(*module), block.GetFirstIndex(), block.Count());
        for (int32_t k = 0; k < blocks; ++k) {
            const bool free = definition->IsInBlockUnconnected(*module, k) &&
                              (!together || definition->IsOutBlockUnconnected(*module, k));
            if (free) return false;
        }
    }
    return definition->CanAddInBlock(*module, WireKindForOutput(*output));
}

// Inserts provisional boxes for one block at the block that contains index, on both sides if the
// blocks belong together. Only boxes are made and renumbered; the module's ports stay as they are
// until the commit.
void ModViewPorts::PreviewPortBlock(int32_t index, bool inputs) {
    const TSModul* module = GetBoxModule();
    const GIOPModuleDefinition* definition = GrowingDefinition(module);
    if (definition == nullptr) return;
    const IPBlockDefinition& inBlock = definition->GetInBlock();
    const OPBlockDefinition& outBlock = definition->GetOutBlock();
    const bool together = !definition->HasIndependentBlocks(*module);
    const int32_t block = inputs ? PortBlockNumber(index, inBlock.GetFirstIndex(), inBlock.Count())
                                 : PortBlockNumber(index, outBlock.GetFirstIndex(), outBlock.Count());
    // At most one block per side can be pending, so a side that already has one is left as it is.
    if ((inputs || together) && inBlock.Count() > 0 && mPendingInSize == 0) {
        const int32_t size = inBlock.Count();
        // For first = 1, size = 2 and index 4 the block number is 1 and the new block starts at 1
        // * 2 + 1 = 3. The boxes from 3 on move up to 5 and beyond, and the provisional ones take
        // 3 and 4.
        mPendingInFirst = block * size + inBlock.GetFirstIndex();
        mPendingInSize = size;
        // Make room before adding: done afterwards, the shift would also move the new boxes.
        for (InPortView* view : mInViews)
            if (view->GetIndex() >= mPendingInFirst) view->SetIndex(view->GetIndex() + size);
        for (int32_t j = 0; j < size; ++j) {
            // No port yet, so the box is described by the block's port definition alone.
            // CommitPendingPorts attaches the port later.
            InPortView* view = InPortView::Create(nullptr, *this, &inBlock.At(j));
            view->SetIndex(mPendingInFirst + j);
            AddInPortView(view);
        }
    }
    if ((!inputs || together) && outBlock.Count() > 0 && mPendingOutSize == 0) {
        const int32_t size = outBlock.Count();
        mPendingOutFirst = block * size + outBlock.GetFirstIndex();
        mPendingOutSize = size;
        for (OutPortView* view : mOutViews)
            if (view->GetIndex() >= mPendingOutFirst) view->SetIndex(view->GetIndex() + size);
        for (int32_t j = 0; j < size; ++j) {
            OutPortView* view = OutPortView::Create(nullptr, *this, &outBlock.At(j));
            view->SetIndex(mPendingOutFirst + j);
            AddOutPortView(view);
        }
    }
    PortViewsChanged();
}

// Expects to in the numbering that holds once the provisional boxes are taken out. Moving a block
// of 2 from 3 to 1 among real boxes 0, 1, 2, 5, 6: closing up gives 0 to 4, making room from 1 on
// gives 0, 3, 4, 5, 6, and the provisional boxes go from 3 and 4 to 1 and 2.
template <class View>
void ModViewPorts::MoveRange(std::vector<View*>& views, int32_t from, int32_t to, int32_t size) {
    // The provisional boxes leave their place (the boxes above close up), then the boxes from the
    // new place on make room for them there.
    std::vector<View*> moving;
    for (View* view : views)
        if (view->IsPlaceholder() && view->GetIndex() >= from && view->GetIndex() < from + size)
            moving.push_back(view);
    for (View* view : views)
        if (!view->IsPlaceholder() && view->GetIndex() >= from + size)
            view->SetIndex(view->GetIndex() - size);
    for (View* view : views)
        if (!view->IsPlaceholder() && view->GetIndex() >= to) view->SetIndex(view->GetIndex() + size);
    for (View* view : moving)
        view->SetIndex(view->GetIndex() - from + to);
}

void ModViewPorts::MovePendingBlock(int32_t index, bool inputs) {
    const TSModul* module = GetBoxModule();
    const GIOPModuleDefinition* definition = GrowingDefinition(module);
    if (definition == nullptr) return;
    const IPBlockDefinition& inBlock = definition->GetInBlock();
    const OPBlockDefinition& outBlock = definition->GetOutBlock();
    const int32_t inFirst = inBlock.GetFirstIndex(), inSize = inBlock.Count();
    const int32_t outFirst = outBlock.GetFirstIndex(), outSize = outBlock.Count();
    const int32_t block =
        inputs ? PortBlockNumber(index, inFirst, inSize) : PortBlockNumber(index, outFirst, outSize);
    // The block number the pending boxes have now, read from the same side as index, so the two
    // can be compared.
    const int32_t pending = inputs ? PortBlockNumber(mPendingInFirst, inFirst, inSize)
                                   : PortBlockNumber(mPendingOutFirst, outFirst, outSize);
    // Pointing at the provisional block itself gives the same block number, and nothing moves
    // while the mouse stays over it.
    if ((inputs ? mPendingInSize : mPendingOutSize) == 0 || block == pending) return;
    // Both sides take the same block number whichever side was pointed at, which keeps paired
    // blocks opposite each other. Each side computes its own start index from its own first index
    // and size.
    if (mPendingInSize > 0) {
        const int32_t to = block * inSize + inFirst;
        MoveRange(mInViews, mPendingInFirst, to, mPendingInSize);
        mPendingInFirst = to;
    }
    if (mPendingOutSize > 0) {
        const int32_t to = block * outSize + outFirst;
        MoveRange(mOutViews, mPendingOutFirst, to, mPendingOutSize);
        mPendingOutFirst = to;
    }
    // The number of boxes hasn't changed, so the module box keeps its size and the port boxes only
    // need placing.
    PlacePortViews();
}

// Gives the real boxes their old indices back through RemoveInPortViews. It doesn't place
// anything: callers follow it with PortViewsChanged, once for both sides.
void ModViewPorts::DropPendingInBlock() {
    if (mPendingInSize <= 0) return;
    RemoveInPortViews(mPendingInSize, mPendingInFirst);
    // A size of 0 is what marks the side as having no pending block; the first index keeps its old
    // value and means nothing from here on. The size must stay set until the removal above has
    // used it.
    mPendingInSize = 0;
    mpInDropTarget = nullptr;
    PurgeRemovedInPortViews();
    mView.GetControl().invalidate(0);
}

void ModViewPorts::DropPendingOutBlock() {
    if (mPendingOutSize <= 0) return;
    RemoveOutPortViews(mPendingOutSize, mPendingOutFirst);
    mPendingOutSize = 0;
    mpOutDropTarget = nullptr;
    PurgeRemovedOutPortViews();
    mView.GetControl().invalidate(0);
}

// The layout is redone only if a block was pending, but the drop targets are forgotten in either
// case.
void ModViewPorts::CancelPendingPorts() {
    if (mPendingInSize > 0 || mPendingOutSize > 0) {
        DropPendingInBlock();
        DropPendingOutBlock();
        PortViewsChanged();
    }
    mpInDropTarget = nullptr;
    mpOutDropTarget = nullptr;
}

// Turns the provisional boxes into real ports as one undo group. True means that the ports exist
// and the boxes are attached to them; on false nothing is pending any more, unless there was no
// ensemble to work with.
bool ModViewPorts::CommitPendingPorts() {
    TSModul* module = GetBoxModule();
    TEnsemble* ensemble = module != nullptr ? EnsembleOf(*module) : nullptr;
    if (ensemble == nullptr || (mPendingInSize <= 0 && mPendingOutSize <= 0)) return false;
    UndoManager& undo = ensemble->GetUndoManager();
    int made = 0;
    {
        // While the flag is set SyncPortViews does nothing. Otherwise a change notice for the new
        // ports would give them boxes of their own beside the provisional ones. The scope clears
        // the flag even if an exception leaves the block.
        const FlagScope committing(mCommitting);
        // Two levels: the inner one rolls back when adding the ports fails, and the group is then
        // still closed by EndGroup. The outer one catches a BadDoCmdException from the undo calls
        // themselves and also treats it as nothing made.
        try {
            undo.BeginGroup("Create Ports");
            try {
                // A side without a pending block passes position 0 and size 0.
                made = module->AddPortBlock(mPendingInSize > 0 ? mPendingInFirst : 0, mPendingInSize,
                                            mPendingOutSize > 0 ? mPendingOutFirst : 0, mPendingOutSize);
            } catch (const std::exception&) {
                // The commands' own failures (BadDoCmdException and the like) and out of memory.
                undo.RollbackGroup();
                made = 0;
            }
            undo.EndGroup();
        } catch (const BadDoCmdException&) {
            made = 0;
        }
    }
    if (made == 0) {
        // Refused (a side would pass 40 ports) or rolled back: the provisional boxes go at once.
        CancelPendingPorts();
        return false;
    }
    // The ports were inserted at the pending first index, so each provisional box already carries
    // the index of its new port and can fetch it directly.
    for (InPortView* view : mInViews)
        if (view->IsPlaceholder()) view->AttachPort(InputOf(*module, view->GetIndex()));
    for (OutPortView* view : mOutViews)
        if (view->IsPlaceholder()) view->AttachPort(OutputOf(*module, view->GetIndex()));
    // Cleared only after a successful commit, and needed there: with a size still set, the end of
    // the drag would remove boxes that now belong to real ports.
    mPendingInSize = 0;
    mPendingOutSize = 0;
    PortViewsChanged();
    return true;
}

// ---- the wire drag over the box ----

bool ModViewPorts::HandleWireDragEvent(int32_t event, void* data) {
    // The event code decides what data is cast to, so over and drop must come with a
    // DragDropEvent. Leave and end don't read it, but null is refused for them too.
    if (data == nullptr) return false;
    switch (event) {
    case QX::UIA::kEventDragOver:
        return DragOver(*static_cast<DragDropEvent*>(data));
    case QX::UIA::kEventDrop:
        return Drop(*static_cast<DragDropEvent*>(data));
    case QX::UIA::kEventDragLeave:
        mAcceptsDrag = false;
        CancelPendingPorts();
        return true;
    case QX::UIA::kEventDragEnd:
        mAcceptsDrag = false;
        // Takes away a block that is still provisional when the drag ends. A committed block has
        // its sizes at 0 and stays.
        if (mPendingInSize > 0 || mPendingOutSize > 0) {
            DropPendingInBlock();
            DropPendingOutBlock();
            PortViewsChanged();
        }
        return true;
    default:
        return false;
    }
}

// Runs for each move over the box. It chooses or creates the port box the wire would land on, and
// true means the box accepts the drag at this point.
bool ModViewPorts::DragOver(DragDropEvent& event) {
    const auto* payload = dynamic_cast<const DragDropWireData*>(event.data);
    PortView* dragged = payload != nullptr ? payload->GetSource() : nullptr;
    StructureView* structure = StructureViewOf(mView);
    const uint32_t format = PortView::GetWireDragFormat();
    // The format is compared only if one is registered, that is, not 0; the payload's type is
    // checked in any case.
    if (dragged == nullptr || structure == nullptr || (format != 0 && event.format != format)) return false;
    if ((structure->GetModifierKeys() & kCtrlKey) == 0 || dragged->GetModuleBox() == this) return false;
    // The box test above covers only this very box; this one also refuses a port of the same
    // module shown in another box.
    if (dragged->GetModule() == GetBoxModule()) return false;
    const int32_t y = event.y;
    PortView* target = nullptr;
    if (const TInPort* input = dragged->GetInPort()) {
        OutPortView* nearest = FindNearestOutPortView(y, input);
        // Only the first suitable move creates a block. From then on the pending size is set and
        // later moves take the branch below.
        if (CanGrowOutputsFor(input) && mPendingOutSize == 0) {
            const int32_t count = GetOutPortViewCount();
            int32_t index = nearest != nullptr ? nearest->GetIndex() : count;
            // Below the last box the block goes behind it instead of in front. With 3 boxes and y
            // under the last one, index becomes 3; with first = 1 and size = 2 that is block 1,
            // with new boxes at 3 and 4. Inside the last box, index 2 gives block 0, with new
            // boxes at 1 and 2.
            if (nearest != nullptr && nearest->GetIndex() + 1 == count && y >= nearest->GetRect().bottom)
                index = nearest->GetIndex() + 1;
            PreviewPortBlock(index, false);
            // Looked up again by index, because the preview has renumbered the boxes and nearest
            // may now have another index.
            mpOutDropTarget = FindOutPortView(index);
        } else if (nearest != nullptr) {
            if (mPendingOutSize > 0) {
                MovePendingBlock(nearest->GetIndex(), false);
                // The move changes which box lies at y, so the earlier result no longer holds.
                nearest = FindNearestOutPortView(y, input);
            }
            mpOutDropTarget = nearest;
        } else {
            mpOutDropTarget = nullptr;
        }
        target = mpOutDropTarget;
    } else if (const TOutPort* output = dragged->GetOutPort()) {
        // Same steps as for a dragged input, with the sides swapped.
        InPortView* nearest = FindNearestInPortView(y, output);
        if (CanGrowInputsFor(output) && mPendingInSize == 0) {
            const int32_t count = GetInPortViewCount();
            int32_t index = nearest != nullptr ? nearest->GetIndex() : count;
            if (nearest != nullptr && nearest->GetIndex() + 1 == count && y >= nearest->GetRect().bottom)
                index = nearest->GetIndex() + 1;
            PreviewPortBlock(index, true);
            mpInDropTarget = FindInPortView(index);
        } else if (nearest != nullptr) {
            if (mPendingInSize > 0) {
                MovePendingBlock(nearest->GetIndex(), true);
                nearest = FindNearestInPortView(y, output);
            }
            mpInDropTarget = nearest;
        } else {
            mpInDropTarget = nullptr;
        }
        target = mpInDropTarget;
    }
    if (target == nullptr) return false;
    mAcceptsDrag = true;
    event.target = &mView.GetControl();
    TPoint point;
    target->GetWirePoint(point);
    // The loose end of the wire jumps to the target's wire point, which shows the user which port
    // a drop would connect.
    structure->SetWireDragEnd(point);
    return true;
}

bool ModViewPorts::Drop(DragDropEvent& event) {
    // A drop counts only after a DragOver that was accepted, and the flag is used up by it.
    if (!mAcceptsDrag) return false;
    mAcceptsDrag = false;
    const auto* payload = dynamic_cast<const DragDropWireData*>(event.data);
    PortView* dragged = payload != nullptr ? payload->GetSource() : nullptr;
    if (dragged == nullptr) return false;
    PortView* target = nullptr;
    if (dragged->GetOutPort() != nullptr && mpInDropTarget != nullptr) {
        target = mpInDropTarget;
        // Taken out of the member before DragWire runs, so that no drop target is left behind if
        // that call changes the port boxes.
        mpInDropTarget = nullptr;
    } else if (mpOutDropTarget != nullptr) {
        target = mpOutDropTarget;
        mpOutDropTarget = nullptr;
    }
    // The result is DragWire's own, so a connection it refuses is reported as a drop not handled.
    return target != nullptr && PortView::DragWire(*target, *dragged);
}
