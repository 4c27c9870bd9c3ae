// The services of later libraries that the audio engine asks for: the control-rate, clock and
// tempo routines of a module, the vector kernels of a polyphonic module, and the ensemble's MIDI
// handling. Each library installs its lookups when it starts; until then the stand-ins answer: the
// control-rate routines from the module model's choosers (ChooseTickRoutine and its kin,
// TickRoutineGetters.h, which read the module routine table), the polyphonic vector kernels from the
// module model's selectors (KernelSelection.h, the kernel column of the same table), no
// sample-memory kernel, and MIDI input goes nowhere but to the clock.
//
// Lookups are installed on the UI thread before audio runs; the kernel and routine lookups are
// asked on the UI thread only (while the process lists are edited), the MIDI handler on the audio
// thread.
#pragma once

#include "EnsembleMidiDispatch.h"
#include "RoutineTypes.h"

#include <cstdint>

class TEnsemble;
class TSModul;

using ModuleRoutineLookup = AudioRoutine (*)(const TSModul& module);
using ModuleEventRoutineLookup = EventRoutine (*)(const TSModul& module);

// The routine getters of the control-rate and graph routines.
struct ControlRateRoutineTables {
    ModuleRoutineLookup tick;       // runs at every control-rate tick
    ModuleRoutineLookup clock;      // runs at every whole tick of the ensemble clock
    ModuleEventRoutineLookup tempo; // receives the tempo in beats per second (voice 0)
};
// Installs the lookups (a null member keeps the stand-in); answers the tables installed before.
ControlRateRoutineTables SetControlRateRoutineTables(const ControlRateRoutineTables& tables);
// The installed lookups (TAudioIO::GetTickRoutine, GetClockRoutine and GetTempoRoutine ask these).
AudioRoutine LookUpTickRoutine(const TSModul& module);
AudioRoutine LookUpClockRoutine(const TSModul& module);
EventRoutine LookUpTempoRoutine(const TSModul& module);

// The selectors of the vector kernels. "Calc" kernels are the plain forms that may be called
// outside the processing chain (CPU measurement); the others are the forms the chain calls, for 2 to
// 4 voices, 5 to 8 voices, or any count.
struct VectorKernelTables {
    ModuleRoutineLookup polyphonCalc;
    ModuleRoutineLookup polyphon2thru4;
    ModuleRoutineLookup polyphon5thru8;
    ModuleRoutineLookup polyphonAny;
    ModuleRoutineLookup samplingCalc;
    ModuleRoutineLookup sampling2thru4;
    ModuleRoutineLookup sampling5thru8;
    ModuleRoutineLookup samplingAny;
};
VectorKernelTables SetVectorKernelTables(const VectorKernelTables& tables);

AudioRoutine SelectPolyphonCalcKernel(const TSModul& module);
AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module);
AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module);
AudioRoutine SelectPolyphonKernel(const TSModul& module);
AudioRoutine SelectSamplingCalcKernel(const TSModul& module);
AudioRoutine SelectSampling2thru4Kernel(const TSModul& module);
AudioRoutine SelectSampling5thru8Kernel(const TSModul& module);
AudioRoutine SelectSamplingKernel(const TSModul& module);
