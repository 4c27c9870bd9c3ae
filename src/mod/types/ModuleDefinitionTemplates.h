// The definition templates of the namespace MODDEFS and the definitions built from them: the
// arithmetic and function modules, Merge, Snap Value, Quantize, To Voice and From Voice, the four
// terminals, Macro and Instrument, OSC Send and OSC Receive, and Switch. A template's argument is
// the type id; each concrete class derives from its template instance and adds ports or overrides.
// None of them hands out routines: their modules are served by the general routine choosers.
//
// Ports are made from the records of the type's data by position; the flags are (variable,
// follows the module's signal kind).
#pragma once

#include "GIOPModuleDefinition.h"
#include "PortKind.h"
#include "TInPort.h"
#include "TModuleMem.h"
#include "TOutPort.h"
#include "TSModul.h"

namespace MODDEFS {

// Whether the module of a memory has resolved to audio.
inline bool IsAudioModule(const TSModul& module) {
    return module.IsAudio();
}

// ---------------------------------------------------------------------------------------------
// Family 1: one input, one output.

template <int T> class OneInPortOneOutPortAndNotGrowing : public ModuleDefinition {
public:
    OneInPortOneOutPortAndNotGrowing() : ModuleDefinition(static_cast<ModuleTypeId>(T)) {
        AddFixedOut(0, true, true);
        AddFixedIn(0, true, true);
    }
    bool HasVariableSignalKind() const override { return true; }
    // An audio module reads its input from the input table; an event module takes it as events.
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule != nullptr) mem.mNumInputs = IsAudioModule(*mem.mpModule) ? 1 : 0;
    }
    bool InputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumInputs != (IsAudioModule(module) ? 1 : 0);
    }
};

// ---------------------------------------------------------------------------------------------
// Family 2: two (or three) inputs. The output value count is one per output for an audio module;
// an event module keeps its input values beside them.

template <int T> class TwoInPortOneOutPortAndNotGrowing : public OneInPortOneOutPortAndNotGrowing<T> {
public:
    TwoInPortOneOutPortAndNotGrowing() { this->AddFixedIn(1, true, true); }
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule == nullptr) return;
        const TSModul& module = *mem.mpModule;
        if (IsAudioModule(module)) {
            mem.mNumOut = OutputCount();
            mem.mNumInputs = module.mNumInPorts;
        } else {
            mem.mNumInputs = 0;
            mem.mNumOut = module.mNumInPorts + OutputCount();
        }
    }
    bool InputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr &&
               module.mpMem->mNumInputs != (IsAudioModule(module) ? module.mNumInPorts : 0);
    }

protected:
    // Output values of an audio module.
    virtual int OutputCount() const { return 1; }
};

// ---------------------------------------------------------------------------------------------
// Family 3: one growing input block. Input k of a module is block k, served under the template's
// event id + k.

template <int T> class OneInPortOneOutPortAndGrowing : public GIOPModuleDefinition {
public:
    OneInPortOneOutPortAndGrowing() : GIOPModuleDefinition(static_cast<ModuleTypeId>(T)) {
        AddFixedOut(0, true, true);
        AddInBlockPort(0, true, true);
        FinishConstruction();
    }
    bool HasVariableSignalKind() const override { return true; }
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule == nullptr) return;
        const TSModul& module = *mem.mpModule;
        if (IsAudioModule(module)) {
            mem.mNumOut = 1;
            mem.mNumInputs = module.mNumInPorts;
        } else {
            mem.mNumInputs = 0;
            mem.mNumOut = module.mNumInPorts + 1;
        }
    }
    bool InputCountChanged(const TSModul& module) const override {
        if (module.mpMem == nullptr) return false;
        return IsAudioModule(module) ? module.mpMem->mNumInputs != module.mNumInPorts
                                     : module.mpMem->mNumInputs != 0;
    }
    bool OutputCountChanged(const TSModul& module) const override {
        if (module.mpMem == nullptr) return false;
        return IsAudioModule(module) ? module.mpMem->mNumOut != 1
                                     : module.mpMem->mNumOut != module.mNumInPorts + 1;
    }
};

// ---------------------------------------------------------------------------------------------
// Family 4: terminals, one port whose kind follows what the terminal stands for.

template <int T> class OneInPort : public ModuleDefinition {
public:
    OneInPort() : ModuleDefinition(static_cast<ModuleTypeId>(T)) { AddFixedIn(0, true, true); }
    bool HasVariableSignalKind() const override { return true; }
    bool EventOutputsChanged(const TSModul&) const override { return false; }
};

template <int T> class OneOutPort : public ModuleDefinition {
public:
    OneOutPort() : ModuleDefinition(static_cast<ModuleTypeId>(T)) { AddFixedOut(0, true, true); }
    bool HasVariableSignalKind() const override { return true; }
    bool EventOutputsChanged(const TSModul&) const override { return false; }
};

// ---------------------------------------------------------------------------------------------
// Family 5: voice transfer. Input 0 "V" is the voice number (mono audio); input 1 "In" follows.

template <int T> class ToAndFromVoice : public ModuleDefinition {
public:
    ToAndFromVoice() : ModuleDefinition(static_cast<ModuleTypeId>(T)) {
        AddFixedOut(0, true, true);
        AddFixedIn(0, false, false);
        AddFixedIn(1, true, true);
    }
    bool HasVariableSignalKind() const override { return true; }
    void OnInPortChanged(TSModul& module, int index) const override {
        if (index < 0 || index >= module.mNumInPorts || module.mppInPort[index] == nullptr) return;
        if (index == 0)
            module.mppInPort[0]->mSlot = 0;
        else if (index == 1)
            module.mppInPort[1]->mSlot = IsAudioModule(module) ? 1 : GetInPortEventId(1);
    }
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule == nullptr) return;
        mem.mNumOut = 1;
        mem.mNumInputs = IsAudioModule(*mem.mpModule) ? 2 : 1;
    }
    bool InputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumInputs != (IsAudioModule(module) ? 2 : 1);
    }
};

// ---------------------------------------------------------------------------------------------
// Family 6: structures. Every port is a block port of one port, following the terminal inside.

template <int T> class StructFatherDef : public GIOPModuleDefinition {
public:
    StructFatherDef() : GIOPModuleDefinition(static_cast<ModuleTypeId>(T)) {
        FinishConstruction();
        AddInBlockPort(0, true, false);
        AddOutBlockPort(0, true, false);
    }
    void OnInPortChanged(TSModul&, int) const override {}
    bool EventOutputsChanged(const TSModul&) const override { return false; }
    bool HasIndependentBlocks(const TSModul&) const override { return true; }
    int MinInBlocks(const TSModul&) const override { return 0; }
    int MinOutBlocks(const TSModul&) const override { return 0; }
};

// ---------------------------------------------------------------------------------------------
// Family 7: OSC, one growing block of mono event ports.

template <int T> class OneInPortAndGrowing : public GIOPModuleDefinition {
public:
    OneInPortAndGrowing() : GIOPModuleDefinition(static_cast<ModuleTypeId>(T)) {
        AddInBlockPort(0, false, false);
        FinishConstruction();
    }
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule == nullptr) return;
        mem.mNumInputs = 0;
        mem.mNumOut = mem.mpModule->mNumInPorts;
    }
    bool InputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumInputs != 0;
    }
    bool OutputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumOut != module.mNumInPorts;
    }
};

template <int T> class OneOutPortAndGrowing : public GIOPModuleDefinition {
public:
    OneOutPortAndGrowing() : GIOPModuleDefinition(static_cast<ModuleTypeId>(T)) {
        AddOutBlockPort(0, false, false);
        FinishConstruction();
    }
    void OnOutPortChanged(TSModul& module, int index) const override {
        if (index >= 0 && index < module.mNumOutPorts && module.mppOutPort[index] != nullptr)
            module.mppOutPort[index]->mSlot = index;
    }
    void SetMemorySizes(TModuleMem& mem) const override {
        if (mem.mpModule == nullptr) return;
        mem.mNumInputs = 0;
        mem.mNumOut = mem.mpModule->mNumOutPorts;
    }
    bool InputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumInputs != 0;
    }
    bool OutputCountChanged(const TSModul& module) const override {
        return module.mpMem != nullptr && module.mpMem->mNumOut != module.mNumOutPorts;
    }
};

// ---------------------------------------------------------------------------------------------
// Concrete definitions

// Family 1
class InvertDef : public OneInPortOneOutPortAndNotGrowing<MT_Invert> {};
class ReciprocalDef : public OneInPortOneOutPortAndNotGrowing<MT_Reciprocal> {};
class ExponFDef : public OneInPortOneOutPortAndNotGrowing<MT_ExpF> {};
class ExponADef : public OneInPortOneOutPortAndNotGrowing<MT_ExpA> {};
class LogADef : public OneInPortOneOutPortAndNotGrowing<MT_LogA> {};
class LogFDef : public OneInPortOneOutPortAndNotGrowing<MT_LogF> {};
class RectifyDef : public OneInPortOneOutPortAndNotGrowing<MT_Rectify> {};
class RectifySignDef : public OneInPortOneOutPortAndNotGrowing<MT_RectifySign> {
public:
    RectifySignDef() { AddFixedOut(1, true, true); }
};
class SquareRootDef : public OneInPortOneOutPortAndNotGrowing<MT_SquareRoot> {};
class DivSquareDef : public OneInPortOneOutPortAndNotGrowing<MT_InvSquareRoot> {};
class SineDef : public OneInPortOneOutPortAndNotGrowing<MT_MathSine> {};
class SineCosineDef : public OneInPortOneOutPortAndNotGrowing<MT_SineCosine> {
public:
    SineCosineDef() { AddFixedOut(1, true, true); }
};
class ArcSinDef : public OneInPortOneOutPortAndNotGrowing<MT_ArcSin> {};
class ArcCosDef : public OneInPortOneOutPortAndNotGrowing<MT_ArcCos> {};
class ArcTanDef : public OneInPortOneOutPortAndNotGrowing<MT_ArcTan> {};
class VsDef : public OneInPortOneOutPortAndNotGrowing<MT_VoiceSpreader> {};

// Family 2
class DivideDef : public TwoInPortOneOutPortAndNotGrowing<MT_Divide> {};
class SubtractDef : public TwoInPortOneOutPortAndNotGrowing<MT_Subtract> {};
class MultaddDef : public TwoInPortOneOutPortAndNotGrowing<MT_MultAdd> {
public:
    MultaddDef() { AddFixedIn(2, true, true); }
};
class ModuloDef : public TwoInPortOneOutPortAndNotGrowing<MT_Modulo> {
public:
    ModuloDef() { AddFixedOut(1, true, true); }
    // "Mod" is event list 1, "Div" and every other index list 0.
    int CountPortsOfKind(int index) const override { return index == 1 ? 1 : 0; }

protected:
    int OutputCount() const override { return 2; }
};
class CompareDef : public TwoInPortOneOutPortAndNotGrowing<MT_Compare> {
public:
    CompareDef() { AddFixedOut(1, true, true); }

protected:
    int OutputCount() const override { return 2; }
};
class CompareEqualDef : public TwoInPortOneOutPortAndNotGrowing<MT_CompareEqual> {
public:
    CompareEqualDef() {
        AddFixedOut(1, true, true);
        AddFixedOut(2, true, true);
        AddFixedOut(3, true, true);
    }

protected:
    int OutputCount() const override { return 4; }
};
class PowerDef : public TwoInPortOneOutPortAndNotGrowing<MT_Power> {};

// Family 3
class AdderDef : public OneInPortOneOutPortAndGrowing<MT_Adder> {
public:
    int MinInBlocks(const TSModul&) const override { return 2; }
};
class MultDef : public OneInPortOneOutPortAndGrowing<MT_Multiply> {
public:
    int MinInBlocks(const TSModul&) const override { return 2; }
};
// Always polyphonic events, whatever feeds it.
class MergeDef : public OneInPortOneOutPortAndGrowing<MT_Merge> {
public:
    MergeDef();
    bool HasVariableSignalKind() const override { return false; }
};

// Family 4 and the terminals' port-kind propagation.
class InTerminalDef : public OneOutPort<MT_In> {
public:
    bool UpdatePortStates(TSModul& module, bool toAudio) const override;
};
class OutTerminalDef : public OneInPort<MT_Out> {
public:
    bool UpdatePortStates(TSModul& module, bool toAudio) const override;
};
class SendTerminalDef : public OneInPort<MT_Send> {
public:
    // The input keeps the slot it was created with.
    void OnInPortChanged(TSModul&, int) const override {}
    bool UpdatePortStates(TSModul& module, bool toAudio) const override;
};
class ReceiveTerminalDef : public OneOutPort<MT_Receive> {
public:
    bool UpdatePortStates(TSModul& module, bool toAudio) const override;
};

// Family 5
class ToVoiceDef : public ToAndFromVoice<MT_ToVoice> {};
class FromVoiceDef : public ToAndFromVoice<MT_FromVoice> {};

// Family 6
class MacroDefDef : public StructFatherDef<MT_Macro> {};
class InstrumentDef : public StructFatherDef<MT_Instrument> {};

// Family 7
class OscSendDef : public OneInPortAndGrowing<MT_OscSend> {
public:
    std::int32_t GetInPortEventId(int index) const override;
    void OnInPortChanged(TSModul& module, int index) const override;
    int MaxBlockCount(const TSModul&) const override { return 10; }
};
class OscReceiveDef : public OneOutPortAndGrowing<MT_OscReceive> {
public:
    int MaxBlockCount(const TSModul&) const override { return 10; }
};

// Single classes
class QuantizeDef : public ModuleDefinition {
public:
    QuantizeDef();
    bool HasVariableSignalKind() const override { return true; }
    void OnInPortChanged(TSModul& module, int index) const override;
    void SetMemorySizes(TModuleMem& mem) const override;
    bool InputCountChanged(const TSModul& module) const override;
};
class SnapValDef : public ModuleDefinition {
public:
    SnapValDef();
    bool HasVariableSignalKind() const override { return true; }
    void SetMemorySizes(TModuleMem& mem) const override;
    bool InputCountChanged(const TSModul& module) const override;
    bool OutputCountChanged(const TSModul& module) const override;
};
class SwitchDef : public GIOPModuleDefinition {
public:
    SwitchDef();
    bool HasVariableSignalKind() const override { return true; }
    std::int32_t GetInPortEventId(int) const override { return -1; }
    void OnInPortChanged(TSModul&, int) const override {}
    bool EventOutputsChanged(const TSModul&) const override { return false; }
};

} // namespace MODDEFS

// Records the kind of the port a terminal relays in the terminal's kind bits (TSModul::SetKindBits).
void RecordTerminalKind(TSModul& terminal, PortKind kind);
