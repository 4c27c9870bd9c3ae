// The audio-routine picks of the filter and mix families: the routine a module's row answers by
// its mode byte or its input port count, at set-up. The routines themselves read the record only.
#include "Filters.h"
#include "NInputAudioRoutines.h"
#include "TSModul.h"

// --- Ladder filters

namespace {

// Quality (bits 0-1) and the distortion switch (bit 2) of the module's mode byte.
std::uint32_t LadderMode(const TSModul& module) {
    return module.mFlags1 & (TSModul::kF1ModeMask | TSModul::kF1Variant);
}

} // namespace

AudioRoutine PickMonoLadder(const TSModul& module) {
    return MonoLadderRoutine(module.mType, LadderMode(module));
}

AudioRoutine PickPolyLadder(const TSModul& module) {
    return PolyLadderRoutine(module.mType, LadderMode(module));
}

// --- Add, Multiply and the mixers, by input port count

AudioRoutine PickPolyAdd(const TSModul& m) {
    return PolyAddRoutine(m.mNumInPorts);
}
AudioRoutine PickMonoAdd(const TSModul& m) {
    return MonoAddRoutine(m.mNumInPorts);
}
AudioRoutine PickPolyMultiply(const TSModul& m) {
    return PolyMultiplyRoutine(m.mNumInPorts);
}
AudioRoutine PickMonoMultiply(const TSModul& m) {
    return MonoMultiplyRoutine(m.mNumInPorts);
}
// Amp/Mixer: two inputs per channel; an odd count has no routine.
AudioRoutine PickPolyMixer(const TSModul& m) {
    return m.mNumInPorts % 2 == 0 ? PolyMixerRoutine(m.mNumInPorts / 2) : nullptr;
}
AudioRoutine PickMonoMixer(const TSModul& m) {
    return m.mNumInPorts % 2 == 0 ? MonoMixerRoutine(m.mNumInPorts / 2) : nullptr;
}
// Stereo Amp/Mixer: three inputs per channel.
AudioRoutine PickPolyStereoMixer(const TSModul& m) {
    return m.mNumInPorts % 3 == 0 ? PolyStereoMixerRoutine(m.mNumInPorts / 3) : nullptr;
}
AudioRoutine PickMonoStereoMixer(const TSModul& m) {
    return m.mNumInPorts % 3 == 0 ? MonoStereoMixerRoutine(m.mNumInPorts / 3) : nullptr;
}
