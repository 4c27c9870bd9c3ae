// The choice of the Ramp oscillator's and the XY control's routines when the module's routines
// are chosen: from the module's mode, its record's layout, its view parameters and its wires.
#include "ControlState.h"
#include "RampRoutines.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "ViewParams.h"
#include "XYPlot.h"

namespace {

// The ramp routines read inputs 0 to 3 and every slot of the layout.
bool HasRampLayout(const TSModul& module) {
    const TModuleMem* mem = module.mpMem;
    return mem != nullptr && mem->mNumInputs >= 4 && mem->mNumOut >= RampSlots::kCount;
}

bool AnyWired(const TSModul& module, int inputs) {
    for (int i = 0; i < inputs && i < module.mNumInPorts; ++i) {
        const TInPort* port = module.mppInPort[i];
        if (port != nullptr && port->mpWire != nullptr) return true;
    }
    return false;
}

AudioRoutine PickXY(const TSModul& module, bool poly) {
    if (module.mpXYViewParams == nullptr || module.mpCtrlData == nullptr) return nullptr;
    const int objectType = module.mpXYViewParams->GetObjectType();
    const int inputs = XYPlotInputs(objectType);
    return inputs > 0 && AnyWired(module, inputs) ? XYPlotRoutine(objectType, poly) : nullptr;
}

} // namespace

AudioRoutine PickMonoRamp(const TSModul& module) {
    return HasRampLayout(module) ? MonoRampRoutine(module.mFlags1 & TSModul::kF1ModeMask) : nullptr;
}

AudioRoutine PickPolyRamp(const TSModul& module) {
    return HasRampLayout(module) ? PolyRampRoutine(module.mFlags1 & TSModul::kF1ModeMask) : nullptr;
}

AudioRoutine PickMonoXY(const TSModul& module) {
    return PickXY(module, false);
}

AudioRoutine PickPolyXY(const TSModul& module) {
    return PickXY(module, true);
}
