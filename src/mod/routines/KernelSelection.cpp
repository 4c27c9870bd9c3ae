// The kernel picks: which vector kernel a module gets, from its type, mode, input count and record
// layout, at set-up. The kernels themselves are in the kernels folder and read the record only.
#include "KernelSelection.h"

#include "ArithmeticKernels.h"
#include "DelayLine.h"
#include "FilterKernels.h"
#include "GrainDelay.h"
#include "MixKernels.h"
#include "ModuleTypeId.h"
#include "SampleMemoryKernels.h"
#include "SamplerVoices.h"
#include "ShaperKernels.h"
#include "TSModul.h"
#include "VoiceToolKernels.h"

namespace kernels {

bool HasKernelLayout(const TSModul& module) {
    return module.mpMem == nullptr || module.mpMem->GroupWidth() == kVoiceGroupSize;
}

const KernelForms* KernelFormsOf(const TSModul& module) {
    const int type = module.mType;
    if (type < kFirstKernelType || type > kLastKernelType) return nullptr;
    const TypeRoutines* row = FindTypeRoutines(type);
    if (row == nullptr) return nullptr;
    return row->kernel.pick != nullptr ? row->kernel.pick(module) : row->kernel.forms;
}

AudioRoutine SelectPolyphonCalcKernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::calc>(module);
}

AudioRoutine SelectPolyphon2thru4Kernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::upTo4>(module);
}

AudioRoutine SelectPolyphon5thru8Kernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::upTo8>(module);
}

AudioRoutine SelectPolyphonKernel(const TSModul& module) {
    return SelectKernelForm<&KernelFormsOf, &KernelForms::any>(module);
}

// --- Sample memory

const KernelForms* SamplingKernelFormsOf(const TSModul& module) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return nullptr;
    const int quality = module.GetMode() & 3;
    switch (module.mType) {
    case MT_SingleDelay:
        if (!module.IsAudio() || !DelayLine::IsDlyAudio(module) || mem->mNumInputs < 2 ||
            mem->mNumOut < DelayLineState::Audio::kSlots)
            return nullptr;
        return SingleDelayKernelForms(quality);
    case MT_GrainDelay:
        if (mem->mNumOut < GrainDelayLineState::kSlots || mem->mNumInputs < GrainDelay::kInputs)
            return nullptr;
        return GrainDelay::GrainDelayKernelForms(quality);
    case MT_Lookup: {
        if (mem->mNumOut < SamplerState::kSlots || mem->mNumInputs < 2) return nullptr;
        return SampleLookupKernelForms(quality, module.mpSampleMap == nullptr || StereoMap(module));
    }
    default:
        return nullptr;
    }
}

AudioRoutine SelectSamplingCalcKernel(const TSModul& module) {
    return SelectKernelForm<&SamplingKernelFormsOf, &KernelForms::calc>(module);
}

AudioRoutine SelectSampling2thru4Kernel(const TSModul& module) {
    return SelectKernelForm<&SamplingKernelFormsOf, &KernelForms::upTo4>(module);
}

AudioRoutine SelectSampling5thru8Kernel(const TSModul& module) {
    return SelectKernelForm<&SamplingKernelFormsOf, &KernelForms::upTo8>(module);
}

AudioRoutine SelectSamplingKernel(const TSModul& module) {
    return SelectKernelForm<&SamplingKernelFormsOf, &KernelForms::any>(module);
}

} // namespace kernels

// --- The kernel columns of the routine rows

const KernelForms* PickArithmeticKernel(const TSModul& module) {
    return ArithmeticKernelForms(module.mType);
}

const KernelForms* PickFilterKernel(const TSModul& module) {
    return FilterKernelForms(module.mType);
}

const KernelForms* PickShaperKernel(const TSModul& module) {
    return ShaperKernelForms(module.mType);
}

const KernelForms* PickAddKernel(const TSModul& module) {
    return AddKernelForms(module.mNumInPorts);
}
const KernelForms* PickMultiplyKernel(const TSModul& module) {
    return MultiplyKernelForms(module.mNumInPorts);
}
// Two inputs per channel ("Lvl", "In"); an odd count has none.
const KernelForms* PickMixerKernel(const TSModul& module) {
    const int inputs = module.mNumInPorts;
    return inputs % 2 == 0 ? MixerKernelForms(inputs / 2) : nullptr;
}
// Three inputs per channel ("Lvl", "Pan", "In").
const KernelForms* PickStereoMixerKernel(const TSModul& module) {
    const int inputs = module.mNumInPorts;
    return inputs % 3 == 0 ? StereoMixerKernelForms(inputs / 3) : nullptr;
}

namespace {

// The voice count of a module whose memory has the inputs and per-voice arrays a voice-tool kernel
// reads, else 0 (no kernel).
int VoiceToolVoicesOf(const TSModul& module, int inputs, int arrays) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr || mem->mNumVoices < 2 || mem->mNumInputs < inputs || mem->mNumOut < arrays ||
        (inputs > 0 && mem->mppInputs == nullptr) || mem->mppOut == nullptr)
        return 0;
    return mem->mNumVoices;
}

} // namespace

const KernelForms* PickVoiceCombinerKernel(const TSModul& module) {
    const int voices = VoiceToolVoicesOf(module, 1, 1);
    return voices > 0 ? VoiceCombinerKernelForms(voices) : nullptr;
}
// The spreader reads the entry of its audio input, which the module gives it when it runs at audio
// rate.
const KernelForms* PickVoiceSpreaderKernel(const TSModul& module) {
    const int voices = VoiceToolVoicesOf(module, 1, 1);
    return voices > 0 ? VoiceSpreaderKernelForms(voices) : nullptr;
}
const KernelForms* PickEventKernel(const TSModul& module) {
    const bool timer = module.mType == MT_Timer;
    return VoiceToolVoicesOf(module, timer ? 0 : 2, timer ? 3 : 2) > 0 ? EventKernelForms(module.mType)
                                                                       : nullptr;
}
