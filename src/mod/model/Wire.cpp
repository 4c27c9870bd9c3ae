/*
 * Keeps a wire's selection flag and its link to the drawn view, and reaches that view through the
 * functions GetModuleViewHooks supplies. Each hook is tested for null before its call, so the
 * model also works when none are installed and then draws nothing.
 */
#include "Wire.h"

#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "ViewCommands.h"

Wire::~Wire() {
    RemoveView();
}

void Wire::SetSelected(bool selected) {
    if (selected) {
        if (mSelected != 0) return;
        mSelected = 1;
    } else {
        if (mSelected == 0) return;
        // A module that is being deselected has to clear its own mSelected before it deselects its
        // wires, or the wire keeps its flag here.
        const bool inputModuleSelected = mpInput != nullptr && mpInput->mpMod->mSelected != 0;
        const bool outputModuleSelected = mpOutput != nullptr && mpOutput->mpMod->mSelected != 0;
        if (inputModuleSelected || outputModuleSelected) return;
        mSelected = 0;
    }
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr && hooks.drawWireSelected != nullptr) hooks.drawWireSelected(*mpView, selected);
}

void Wire::CreateView(StructureView& view) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr || hooks.createWireView == nullptr) return;
    // If the hook answers null, the wire still counts as undrawn and a later call tries again.
    mpView = hooks.createWireView(view, *this);
}

void Wire::CreateViewInParent() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr || mpInput == nullptr || hooks.shownStructureView == nullptr) return;
    TSModul* structure = mpInput->mpMod->mpParent;
    if (structure == nullptr) return;
    if (StructureView* view = hooks.shownStructureView(*structure)) CreateView(*view);
}

int Wire::UpdateView(int32_t a, int32_t b) {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView == nullptr || hooks.updateWireView == nullptr) return 0;
    return hooks.updateWireView(*mpView, a, b);
}

void Wire::PlaceView() {
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (mpView != nullptr && hooks.placeWireView != nullptr) hooks.placeWireView(*mpView);
}

void Wire::RemoveView() {
    WireView* view = mpView;
    if (view == nullptr) return;
    // The view's destruction may clear the link itself.
    mpView = nullptr;
    // Without a remove hook the link is dropped all the same.
    const ModuleViewHooks& hooks = GetModuleViewHooks();
    if (hooks.removeWireView != nullptr) hooks.removeWireView(*view);
}
