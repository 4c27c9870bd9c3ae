// The choice of every routine the engine runs for a module, made by the module model: the routine
// of the processing chain and its plain twin, the Unit Delay's second entry, and the control-rate,
// clock and tempo routines. Every case by module type lives here; the engine asks an object of
// this class and holds none of its own.
//
// The chain routine is chosen in this order (ChooseChainRoutine):
//
//   1. a module without value slots gets none;
//   2. a module of variable signal kind that is an event module gets none, unless its type's row
//      serves event modules too (the Single and Diffuser Delay);
//   3. Ladder and Ladder FM: the ladder choosers alone;
//   4. one voice: ChooseMonoSamplingRoutine, then ChooseMonoAudioRoutine;
//   5. several voices with vector kernels on: the sample-memory kernel, then the polyphonic
//      kernel, each in the form for the voice count (2 to 4, 5 to 8, any);
//   6. several voices: ChoosePolySamplingRoutine, then ChoosePolyAudioRoutine.
//
// The kernel selectors and the control-rate choosers are virtual: the model's own object
// (ModuleRoutineChooser::Model()) answers from the module routine table (KernelSelection.h,
// SampleMemoryKernels.h, TickRoutineGetters.h); an engine may be handed another. The choice never
// changes any state, and runs on the UI thread.
#pragma once

#include "RoutineTypes.h"

class TSModul;

// The four forms of a vector kernel (KernelForms).
enum class KernelForm { Calc, UpTo4, UpTo8, Any };

// A chain routine and whether it is a vector kernel (which the engine passes through its kernel
// patcher before the chain calls it).
struct ChainRoutine {
    AudioRoutine routine = nullptr;
    bool kernel = false;
};

class ModuleRoutineChooser {
public:
    virtual ~ModuleRoutineChooser() = default;

    // The model's choosers; every engine asks this object unless it is handed another.
    static const ModuleRoutineChooser& Model();

    // The control-rate routines: once per control tick, once per whole tick of the ensemble clock,
    // and the tempo in beats per second (voice 0). Null: none.
    virtual TickRoutine ChooseTick(const TSModul& module) const;
    virtual ClockRoutine ChooseClock(const TSModul& module) const;
    virtual EventRoutine ChooseTempo(const TSModul& module) const;

    // One form of the module's polyphonic or sample-memory kernel, or null.
    virtual AudioRoutine SelectPolyphonKernel(const TSModul& module, KernelForm form) const;
    virtual AudioRoutine SelectSamplingKernel(const TSModul& module, KernelForm form) const;

    // The routine the chain calls for the module (null: no chain entry); vector kernels only when
    // vectorKernels is set.
    ChainRoutine ChooseChainRoutine(const TSModul& module, bool vectorKernels) const;
    // The choice by voice count (steps 3 to 6).
    ChainRoutine ChooseProcessRoutine(const TSModul& module, bool vectorKernels) const;
    // The plain twin of the chain routine, callable outside the chain (CPU measurement): the calc
    // form of a vector kernel, else the chain routine.
    ChainRoutine ChooseCalcRoutine(const TSModul& module, bool vectorKernels) const;

    // Whether the module has a second chain entry, which copies its current input into its state
    // after the producers of that input (the Unit Delay), and that entry's copy routine.
    static bool HasInputStep(const TSModul& module);
    static AudioRoutine ChooseInputStepRoutine(const TSModul& module);
    // The value copy by voice count (null without value slots).
    static AudioRoutine ChoosePassThroughRoutine(const TSModul& module);
    // Audio In and Audio Out: the engine reads and writes them around the chain, and they keep
    // their place while the chain is rebuilt.
    static bool IsHiddenModule(const TSModul& module);

private:
    // The sample-memory kernel in the form for the voice count, or null.
    AudioRoutine SamplingKernelFor(const TSModul& module, int voices) const;
};
