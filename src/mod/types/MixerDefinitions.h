// The definitions of the two mixers and of the growing-port test module:
//
//   Mixer (156): per group k the inputs "Lvl" (event id 10256 + k) and "In" (audio input slot k);
//   one output "Out" in value slot groups. Voice memory: groups inputs, groups + 1 outputs (the
//   gains, then the output).
//   Stereo Mixer (157): per group k "Lvl" (10288 + k), "Pan" (10309 + k) and "In" (slot k);
//   outputs "L" and "R" (values 0 and 1). Voice memory: groups inputs, 4 x groups + 2 outputs.
//   GIOPTest (502): fixed inputs "+", "-" (variable), "*"; the input block "0" to "3"; fixed outputs
//   "Out1", "Out2" (variable); the output block "0" to "2". It hands out no routines and exists to
//   exercise growing blocks on both sides with mixed flags.
//
// The mixers have no routine getters of their own: the type choosers serve them by input count and
// the event dispatchers by event id.
#pragma once

#include "GIOPModuleDefinition.h"

namespace MODDEFS {

class MixerDef : public GIOPModuleDefinition {
public:
    MixerDef();
    // The record's event id + index / 2: "Lvl" of group k is 10256 + k, "In" of group k gives k.
    std::int32_t GetInPortEventId(int index) const override;
    void OnInPortChanged(TSModul& module, int index) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};

class StereoMixerDef : public GIOPModuleDefinition {
public:
    StereoMixerDef();
    // The record's event id + index / 3.
    std::int32_t GetInPortEventId(int index) const override;
    void OnInPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};

class GIOPTestDef : public GIOPModuleDefinition {
public:
    GIOPTestDef();
    bool HasVariableSignalKind() const override { return true; }
};

} // namespace MODDEFS
