/*
 * Picks the routine a module runs from its type, voice count and available vector kernels, trying
 * the most specific source first and falling back while a source answers null. The chain and calc
 * choices first require output storage, then answer directly or end in ChooseProcessRoutine, which
 * makes no such check itself. The flag beside a routine is true just for kernels picked in
 * ChooseProcessRoutine. The module's memory must be attached before asking, since the voice count
 * is read from it.
 */
#include "ModuleRoutineChooser.h"

#include "AudioRoutineChooser.h"
#include "KernelSelection.h"
#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "NInputAudioRoutines.h"
#include "SampleMemoryKernels.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TickRoutineGetters.h"

namespace {

// A module without memory counts as 0 voices, which matches neither the one-voice nor the kernel
// branches below.
int VoicesOf(const TSModul& module) {
    return module.mpMem != nullptr ? module.mpMem->mNumVoices : 0;
}

// Several voices keep their outputs in per-voice arrays and one voice in a flat array, so only the
// pointer that fits the voice count is tested.
bool HasValues(const TSModul& module) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return false;
    return mem->mNumVoices > 1 ? mem->mppOut != nullptr : mem->mpOut != nullptr;
}

bool IsLadder(const TSModul& module) {
    return IsLadderFilterType(module.mType);
}

AudioRoutine LadderRoutine(const TSModul& module) {
    return VoicesOf(module) == 1 ? ChooseMonoLadderRoutine(module) : ChoosePolyLadderRoutine(module);
}

} // namespace

const ModuleRoutineChooser& ModuleRoutineChooser::Model() {
    static const ModuleRoutineChooser model;
    return model;
}

TickRoutine ModuleRoutineChooser::ChooseTick(const TSModul& module) const {
    return ChooseTickRoutine(module);
}

ClockRoutine ModuleRoutineChooser::ChooseClock(const TSModul& module) const {
    return ChooseClockRoutine(module);
}

EventRoutine ModuleRoutineChooser::ChooseTempo(const TSModul& module) const {
    return ChooseTempoRoutine(module);
}

AudioRoutine ModuleRoutineChooser::SelectPolyphonKernel(const TSModul& module, KernelForm form) const {
    switch (form) {
    case KernelForm::Calc:
        return kernels::SelectPolyphonCalcKernel(module);
    case KernelForm::UpTo4:
        return kernels::SelectPolyphon2thru4Kernel(module);
    case KernelForm::UpTo8:
        return kernels::SelectPolyphon5thru8Kernel(module);
    case KernelForm::Any:
        return kernels::SelectPolyphonKernel(module);
    }
    return nullptr;
}

AudioRoutine ModuleRoutineChooser::SelectSamplingKernel(const TSModul& module, KernelForm form) const {
    switch (form) {
    case KernelForm::Calc:
        return kernels::SelectSamplingCalcKernel(module);
    case KernelForm::UpTo4:
        return kernels::SelectSampling2thru4Kernel(module);
    case KernelForm::UpTo8:
        return kernels::SelectSampling5thru8Kernel(module);
    case KernelForm::Any:
        return kernels::SelectSamplingKernel(module);
    }
    return nullptr;
}

// Falls back from the form for the exact voice range to the general one, so null means that no
// sampling form fits.
AudioRoutine ModuleRoutineChooser::SamplingKernelFor(const TSModul& module, int voices) const {
    AudioRoutine kernel = nullptr;
    if (voices >= 2 && voices <= 4) kernel = SelectSamplingKernel(module, KernelForm::UpTo4);
    if (kernel == nullptr && voices >= 5 && voices <= 8)
        kernel = SelectSamplingKernel(module, KernelForm::UpTo8);
    if (kernel == nullptr) kernel = SelectSamplingKernel(module, KernelForm::Any);
    return kernel;
}

ChainRoutine ModuleRoutineChooser::ChooseProcessRoutine(const TSModul& module, bool vectorKernels) const {
    const int voices = VoicesOf(module);
    // Ladder filters leave before the kernel branch, so they get a scalar routine even with
    // vectorKernels set.
    if (IsLadder(module)) return {LadderRoutine(module), false};
    if (voices == 1) {
        if (AudioRoutine routine = ChooseMonoSamplingRoutine(module)) return {routine, false};
        return {ChooseMonoAudioRoutine(module), false};
    }
    if (voices > 1 && vectorKernels) {
        const bool upTo4 = voices >= 2 && voices <= 4;
        const bool upTo8 = voices >= 5 && voices <= 8;
        // Every sampling form goes before the general kernels: 6 voices try sampling UpTo8,
        // sampling Any, general UpTo8, general Any, then the scalar polyphonic routines.
        AudioRoutine kernel = SamplingKernelFor(module, voices);
        if (kernel == nullptr && upTo4) kernel = SelectPolyphonKernel(module, KernelForm::UpTo4);
        if (kernel == nullptr && upTo8) kernel = SelectPolyphonKernel(module, KernelForm::UpTo8);
        if (kernel == nullptr) kernel = SelectPolyphonKernel(module, KernelForm::Any);
        if (kernel != nullptr) return {kernel, true};
    }
    if (AudioRoutine routine = ChoosePolySamplingRoutine(module)) return {routine, false};
    return {ChoosePolyAudioRoutine(module), false};
}

// An empty result means nothing to run: the outputs have no storage, or the module does not run as
// audio.
ChainRoutine ModuleRoutineChooser::ChooseChainRoutine(const TSModul& module, bool vectorKernels) const {
    if (!HasValues(module)) return {};
    if (!RunsAsAudio(module, FindTypeRoutines(module.mType))) return {};
    return ChooseProcessRoutine(module, vectorKernels);
}

// Unlike the chain choice, a ladder or a calc kernel is answered without asking RunsAsAudio; that
// test applies only once both are ruled out.
ChainRoutine ModuleRoutineChooser::ChooseCalcRoutine(const TSModul& module, bool vectorKernels) const {
    if (!HasValues(module)) return {};
    if (IsLadder(module)) return {LadderRoutine(module), false};
    // The calc forms are called as they are, never through the kernel patcher.
    if (VoicesOf(module) > 1 && vectorKernels) {
        if (AudioRoutine kernel = SelectSamplingKernel(module, KernelForm::Calc)) return {kernel, false};
        if (AudioRoutine kernel = SelectPolyphonKernel(module, KernelForm::Calc)) return {kernel, false};
    }
    return ChooseChainRoutine(module, vectorKernels);
}

bool ModuleRoutineChooser::HasInputStep(const TSModul& module) {
    return module.mType == MT_UnitDelay;
}

// Does not check for output storage, unlike ChoosePassThroughRoutine, so without memory it still
// answers the polyphonic copy.
AudioRoutine ModuleRoutineChooser::ChooseInputStepRoutine(const TSModul& module) {
    return VoicesOf(module) == 1 ? &MonoCopy : &PolyCopy;
}

AudioRoutine ModuleRoutineChooser::ChoosePassThroughRoutine(const TSModul& module) {
    if (!HasValues(module)) return nullptr;
    return VoicesOf(module) == 1 ? &MonoCopy : &PolyCopy;
}

bool ModuleRoutineChooser::IsHiddenModule(const TSModul& module) {
    return IsAudioDeviceType(module.mType);
}
