/*
 * Carries out the moving, showing and hiding of module views and the switch of automatic layout.
 * Work on windows goes largely through one shared table of hooks, each tested for null, so without
 * a hook that part is skipped. A move is a list of entries with start and target positions plus a
 * total scroll offset, and Apply plays it in either direction. The show and hide commands hold
 * three such moves, two for panels and one for the structure.
 */
#include "ViewCommands.h"

#include "CtrlData.h"
#include "ModViewData.h"
#include "TEnsemble.h"
#include "TSModul.h"
#include "DocumentObserver.h"

namespace {
// Shared by all commands here and read when they run, so replacing the hooks also affects commands
// that were created earlier.
ModuleViewHooks gViewHooks;

TPoint Minus(TPoint a, TPoint b) {
    return TPoint(a.x - b.x, a.y - b.y);
}
} // namespace

// Returns the hooks that were in force, so a caller can install its own for a while and put the
// old ones back with a second call.
ModuleViewHooks SetModuleViewHooks(const ModuleViewHooks& hooks) {
    const ModuleViewHooks before = gViewHooks;
    gViewHooks = hooks;
    return before;
}

const ModuleViewHooks& GetModuleViewHooks() {
    return gViewHooks;
}

// Yields null when no hook is installed, so callers must be ready to go without a view. The port
// counts are read from the module at the time of the call.
PortView* CreatePortView(StructureView& view, TSModul& module, bool input, int index) {
    if (gViewHooks.createPortView == nullptr) return nullptr;
    return gViewHooks.createPortView(view, module, input, index, module.mNumInPorts, module.mNumOutPorts);
}

// ---------------------------------------------------------------------------------------------
// Moves

ModulMoveCommand::ModulMoveCommand() {
    SetName("Move Module");
}

void ModulMoveCommand::AddEntry(TSModul* module, int32_t kind, int32_t panel, TPoint start) {
    ModuleMoveEntry entry;
    entry.module = module;
    entry.kind = kind;
    entry.panel = panel;
    entry.start = start;
    mEntries.push_back(entry);
}

// Fills in the first entry of the module, so AddEntry has to come first; a module without an entry
// is ignored.
void ModulMoveCommand::SetNewPosition(TSModul* module, TPoint position) {
    for (ModuleMoveEntry& entry : mEntries) {
        if (entry.module == module) {
            entry.target = position;
            entry.targetSet = true;
            return;
        }
    }
}

// Offsets add up over several calls: (5, 0) and then (3, 2) make (8, 2). A total that is not zero
// makes the next Apply scroll.
void ModulMoveCommand::AddOffset(TPoint offset) {
    mTotalOffset += offset;
    if (mTotalOffset != TPoint()) mOffsetApplied = false;
}

void ModulMoveCommand::Apply(bool toTarget) {
    const ModuleViewHooks& hooks = gViewHooks;
    // The way back scrolls by the negated total: (10, -4) on the way to the target becomes (-10,
    // 4).
    const TPoint offset = toTarget ? mTotalOffset : Minus(TPoint(), mTotalOffset);
    // Works on a copy. When the member is already true on entry, the scrolling counts as done and
    // this pass only places the views.
    bool offsetApplied = mOffsetApplied;
    for (std::size_t i = 0; i < mEntries.size(); ++i) {
        const ModuleMoveEntry& entry = mEntries[i];
        if (entry.module == nullptr) continue;
        if (entry.kind != ModuleViewHooks::kControlView && entry.kind != ModuleViewHooks::kStructureBox)
            continue; // kind 1: nothing to move
        // The views scroll by the offset once per pass, before the first view that moves.
        if (!offsetApplied && offset != TPoint()) {
            if (hooks.scroll != nullptr) hooks.scroll(*entry.module, entry.kind, entry.panel, offset);
            offsetApplied = true;
        }
        if (hooks.place != nullptr)
            hooks.place(*entry.module, entry.kind, entry.panel, toTarget ? entry.target : entry.start,
                        i + 1 == mEntries.size());
    }
    // The next pass (undo after redo, or redo after undo) scrolls again.
    mOffsetApplied = false;
}

// Takes copies of the entries and the offset, so later changes to the original move don't reach
// it. The scroll mark starts cleared, so its first Apply scrolls even if the original had already
// done so.
ModulMoveRedoCommand::ModulMoveRedoCommand(const ModulMoveCommand& move) {
    mEntries = move.GetEntries();
    mTotalOffset = move.GetTotalOffset();
    mOffsetApplied = false;
}

// ---------------------------------------------------------------------------------------------
// Showing and hiding

ShowInVisibleViewsCommand::ShowInVisibleViewsCommand(TSModul* module, bool place, bool visible)
    : mpModule(module), mPlace(place), mVisible(visible) {
    SetName("");
}

void ShowInVisibleViewsCommand::RecordPositions() {
    if (!mPlace || mpModule == nullptr) return;
    // The control's positions on the panels join with the panel data; the structure box:
    const ModuleViewHooks& hooks = gViewHooks;
    TPoint corner;
    TPoint offset;
    // The target is the corner less the offset: corner (120, 80) with offset (20, 30) gives (100,
    // 50). When the hook reports no position, no entry is added and the structure move has nothing
    // to do.
    if (hooks.boxPosition != nullptr && hooks.boxPosition(*mpModule, corner, offset)) {
        mStructureMove.AddEntry(mpModule, ModuleViewHooks::kStructureBox, 0, corner);
        mStructureMove.SetNewPosition(mpModule, Minus(corner, offset));
    }
}

void ShowInVisibleViewsCommand::Show() {
    if (mpModule == nullptr) return;
    if (mPlace) {
        // A panel's move is played only where its recorded shown state differs from mVisible; the
        // structure move has no such condition. Positions go back to the start before the controls
        // are made anew.
        if (mPanelAShown != mVisible) mPanelAMove.Apply(false);
        if (mPanelBShown != mVisible) mPanelBMove.Apply(false);
        mStructureMove.Apply(false);
    }
    // The controls are made anew in the boxes of the open panels that show their panel.
    if (mpModule->mpCtrlData != nullptr) {
        mpModule->mpCtrlData->HideBoth();
        mpModule->mpCtrlData->ShowBoth();
    }
    if (gViewHooks.releaseViews != nullptr) gViewHooks.releaseViews(*mpModule);
    if (mpModule->mpModViewData != nullptr) mpModule->mpModViewData->ShowInParentWindow();
}

// Mirrors Show: the moves run towards their targets, and then the controls and views are taken
// away.
void ShowInVisibleViewsCommand::Hide() {
    if (mpModule == nullptr) return;
    if (mPlace) {
        if (mPanelAShown != mVisible) mPanelAMove.Apply(true);
        if (mPanelBShown != mVisible) mPanelBMove.Apply(true);
        mStructureMove.Apply(true);
    }
    if (mpModule->mpCtrlData != nullptr) mpModule->mpCtrlData->HideBoth();
    if (gViewHooks.hideViews != nullptr) gViewHooks.hideViews(*mpModule);
    if (mpModule->mpModViewData != nullptr) mpModule->mpModViewData->RemoveView();
}

RemoveFromVisibleViewsCommand::RemoveFromVisibleViewsCommand(TSModul* module, bool place, bool visible)
    : ShowInVisibleViewsCommand(module, place, visible) {}

// ---------------------------------------------------------------------------------------------
// Automatic layout

AutomaticLayoutCommand::AutomaticLayoutCommand(TEnsemble* ensemble, bool on) : mpEnsemble(ensemble), mOn(on) {
    SetName("Automatic Layout");
}

void AutomaticLayoutCommand::Apply(bool on) {
    if (mpEnsemble == nullptr) return;
    // Set before the hook runs, because the hook receives only the ensemble and not the new value.
    // The properties are refreshed last, when setting and layout are both in place.
    mpEnsemble->SetAutomaticLayout(on);
    if (gViewHooks.applyLayout != nullptr && mpEnsemble->mpTopModule != nullptr)
        gViewHooks.applyLayout(*mpEnsemble);
    if (mpEnsemble->mpObserver != nullptr) mpEnsemble->mpObserver->RefreshProperties(nullptr);
}
