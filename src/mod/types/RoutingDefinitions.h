// The definitions of the routing modules, growing modules that pass or mix signals by a control:
//
//   Stereo Pan (159): "Pan" (9058), per channel k the input "In" (9059 + k) and the outputs "L" 2k
//   and "R" 2k + 1. Crossfade (158): "X" (9000), per channel k "In0" 1 + 2k and "In1" 2 + 2k, the
//   output "Out" k. Both: mode 1 the Sine curve, any other the Linear one; at most 8 channels.
//   Selector (154): "Pos" (9017), the inputs "In" (9018 + k), one "Out". Distributor (155): "Pos"
//   (9053), "In" (9054), the outputs "Out". Both: mode 3 None, 0 Linear, 1 Sine, 2 no routine; the
//   variant bit is Wrap; at most 16 groups.
//   Router M->1 (160), Router 1->M (161): as the selector and distributor with events on their
//   signal ports; only Pos follows the module. Relay (162) and Router (163): "Ctl", an upper and an
//   optional lower "In", one "Out".
//
// Every port that follows the module switches with it between audio and events. The routines of
// the eight types are picked by their rows (RoutingPicks.h).
#pragma once

#include "GIOPModuleDefinition.h"

namespace MODDEFS {

// The voice memory's input and output counts that a module's state calls for.
struct RoutingMemorySizes {
    int inputs;
    int outputs;
};

// A routing module: its voice memory sizes come from MemorySizes, its groups are limited to
// MaxBlockCount, and a stored module record must fit both.
class RoutingDefinition : public GIOPModuleDefinition {
public:
    using GIOPModuleDefinition::GIOPModuleDefinition;

    bool HasVariableSignalKind() const override { return true; }
    void SetMemorySizes(TModuleMem& mem) const override;
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
    // Whole groups, and no more groups than MaxBlockCount on either side.
    bool AcceptsStoredPortCounts(const TSModul& module, int inputs, int outputs) const override;
    int MaxBlockCount(const TSModul&) const override { return mMaxBlocks; }
    // The event id of input i: the first input's record id + i while i is below `mIdCount`, else 0.
    std::int32_t GetInPortEventId(int index) const override;

protected:
    virtual RoutingMemorySizes MemorySizes(const TSModul& module) const = 0;
    // Records the most groups and the number of inputs that have an event id.
    void SetLimits(int maxBlocks, int idCount) {
        mMaxBlocks = maxBlocks;
        mIdCount = idCount;
    }

private:
    int mMaxBlocks = 0;
    int mIdCount = 0;
};

class AudioStereoPanDef : public RoutingDefinition {
public:
    AudioStereoPanDef();
    void InitModuleDefaults(TSModul& module) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

class AudioXFadeDef : public RoutingDefinition {
public:
    AudioXFadeDef();
    void InitModuleDefaults(TSModul& module) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

// Selector.
class RelayManyOneDef : public RoutingDefinition {
public:
    RelayManyOneDef();
    void InitModuleDefaults(TSModul& module) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

// Distributor.
class RelayOneManyDef : public RoutingDefinition {
public:
    RelayOneManyDef();
    void InitModuleDefaults(TSModul& module) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

// Router M->1, Router 1->M: Pos follows the module, the signal ports keep their kind; the voice
// memory has an input for Pos while Pos is audio.
class RouterManyOneDef : public RoutingDefinition {
public:
    RouterManyOneDef();
    void InitModuleDefaults(TSModul& module) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

class RouterOneManyDef : public RoutingDefinition {
public:
    RouterOneManyDef();
    void InitModuleDefaults(TSModul& module) const override;
    void OnOutPortChanged(TSModul& module, int index) const override;

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

// Relay (all ports follow the module) and Router (only Ctl does): "Ctl", the upper "In" and an
// optional lower "In".
class Relay21Def : public RoutingDefinition {
public:
    Relay21Def();

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

class Router21Def : public RoutingDefinition {
public:
    Router21Def();

protected:
    RoutingMemorySizes MemorySizes(const TSModul& module) const override;
};

} // namespace MODDEFS
