// The definitions of the Single Delay (340), the Diffuser Delay (342) and the Iteration (413), fixed
// port layouts without growing blocks.
//
//   Single Delay: "Dly" (60) takes the kind of its own connection, "In" (61) and "Out" follow the
//   module. Voice memory: one input for "In" in an audio module and one for an audio "Dly"; 13
//   output values in an audio module, 20 in an event module. "Out" is value 4 of an audio module.
//   Diffuser Delay: "Dly" (60) as above, "Dffs" (62), "In" (slot 0), "Out" (value 4); one input for
//   an event "Dly", else 2; 14 output values.
//   Iteration: "In" (362, or 375 with Limited Speed), "Inc", "N", "Brk", "Out"; 6 output values
//   with Limited Speed, else 1.
// The routines of the three types are picked by their rows (DelayPicks.h, IterationPicks.h).
#pragma once

#include "ModuleDefinition.h"

namespace MODDEFS {

class DelayDef : public ModuleDefinition {
public:
    DelayDef();
    bool HasVariableSignalKind() const override { return true; }
    std::int32_t GetInPortEventId(int index) const override;
    void OnInPortChanged(TSModul& module, int index) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool EventOutputsChanged(const TSModul&) const override { return false; }
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};

class DelayAllPassDef : public ModuleDefinition {
public:
    DelayAllPassDef();
    bool HasVariableSignalKind() const override { return true; }
    std::int32_t GetInPortEventId(int index) const override;
    void OnInPortChanged(TSModul& module, int index) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool EventOutputsChanged(const TSModul&) const override { return false; }
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};

class IterationDef : public ModuleDefinition {
public:
    IterationDef();
    void OnInPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};

} // namespace MODDEFS
