/*
 * Switches a wire's selection flag, consulting the modules at both ends before clearing it.
 */
#include "Wire.h"

#include "TInPort.h"
#include "TOutPort.h"
#include "TSModul.h"

void Wire::SetSelected(bool selected) {
    if (selected) {
        if (mSelected == 0) {
            mSelected = 1;
        }
        return;
    }
    if (mSelected == 0) {
        return;
    }
    // A null end counts as unselected. When a module is deselected, its own flag must be cleared
    // before this call.
    const bool inputModuleSelected = mpInput != nullptr && mpInput->mpMod->mSelected != 0;
    const bool outputModuleSelected = mpOutput != nullptr && mpOutput->mpMod->mSelected != 0;
    if (!inputModuleSelected && !outputModuleSelected) {
        mSelected = 0;
    }
}
