/*
 * Holds two tables of function pointers that decide which audio, clock and tempo routine or vector
 * kernel a module gets. Both tables start out filled with the module model's choosers; a setter
 * replaces the entries it is given and hands back the earlier table, and the lookup functions
 * forward to whatever is installed at the time of the call. No slot ever becomes null through the
 * setters, so the lookups call through without a check.
 */
#include "EngineServices.h"

#include "KernelSelection.h"
#include "SampleMemoryKernels.h"
#include "TickRoutineGetters.h"

namespace {

// Built on the first call, so a library may install its lookups from its own static
// initialisation, whatever the order.
ControlRateRoutineTables& ControlRateTables() {
    // The module model's choosers: the routine of the module's library by its voice count, so
    // that a one-voice module never gets a polyphonic routine.
    static ControlRateRoutineTables tables{&ChooseTickRoutine, &ChooseClockRoutine, &ChooseTempoRoutine};
    return tables;
}

// The initialisers go by position and all eight slots share one type, so two swapped entries would
// still compile.
VectorKernelTables& KernelTables() {
    // The module model's polyphonic kernels (from each type's kernel column) and its sample-memory
    // kernels.
    static VectorKernelTables tables{
        &kernels::SelectPolyphonCalcKernel,   &kernels::SelectPolyphon2thru4Kernel,
        &kernels::SelectPolyphon5thru8Kernel, &kernels::SelectPolyphonKernel,
        &kernels::SelectSamplingCalcKernel,   &kernels::SelectSampling2thru4Kernel,
        &kernels::SelectSampling5thru8Kernel, &kernels::SelectSamplingKernel};
    return tables;
}

// Skipping null keeps the slot's present lookup, which may be one installed earlier and not the
// built-in one.
template <class T> void Install(T& slot, T value) {
    if (value != nullptr) slot = value;
}

} // namespace

ControlRateRoutineTables SetControlRateRoutineTables(const ControlRateRoutineTables& tables) {
    ControlRateRoutineTables& current = ControlRateTables();
    // Copied before the first Install, because current refers to the live table. The copy has no
    // null member, so passing it back to this function restores every slot.
    const ControlRateRoutineTables previous = current;
    Install(current.tick, tables.tick);
    Install(current.clock, tables.clock);
    Install(current.tempo, tables.tempo);
    return previous;
}

VectorKernelTables SetVectorKernelTables(const VectorKernelTables& tables) {
    VectorKernelTables& current = KernelTables();
    const VectorKernelTables previous = current;
    Install(current.polyphonCalc, tables.polyphonCalc);
    Install(current.polyphon2thru4, tables.polyphon2thru4);
    Install(current.polyphon5thru8, tables.polyphon5thru8);
    Install(current.polyphonAny, tables.polyphonAny);
    Install(current.samplingCalc, tables.samplingCalc);
    Install(current.sampling2thru4, tables.sampling2thru4);
    Install(current.sampling5thru8, tables.sampling5thru8);
    Install(current.samplingAny, tables.samplingAny);
    return previous;
}

// Forwards to the table, whose default is the function of the same name in kernels. Installing
// this global function as the entry would make it call itself without end.
AudioRoutine SelectPolyphonCalcKernel(const TSModul& module) {
    return KernelTables().polyphonCalc(module);
}

AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module) {
    return KernelTables().polyphon2thru4(module);
}

AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module) {
    return KernelTables().polyphon5thru8(module);
}

AudioRoutine SelectPolyphonKernel(const TSModul& module) {
    return KernelTables().polyphonAny(module);
}

AudioRoutine SelectSamplingCalcKernel(const TSModul& module) {
    return KernelTables().samplingCalc(module);
}

AudioRoutine SelectSampling2thru4Kernel(const TSModul& module) {
    return KernelTables().sampling2thru4(module);
}

AudioRoutine SelectSampling5thru8Kernel(const TSModul& module) {
    return KernelTables().sampling5thru8(module);
}

AudioRoutine SelectSamplingKernel(const TSModul& module) {
    return KernelTables().samplingAny(module);
}

// The control-rate getters are the controller's (TAudioIO::GetTickRoutine and its kin, in
// TAudioIO.cpp); they ask the tables through these.
AudioRoutine LookUpTickRoutine(const TSModul& module) {
    return ControlRateTables().tick(module);
}

AudioRoutine LookUpClockRoutine(const TSModul& module) {
    return ControlRateTables().clock(module);
}

EventRoutine LookUpTempoRoutine(const TSModul& module) {
    return ControlRateTables().tempo(module);
}
