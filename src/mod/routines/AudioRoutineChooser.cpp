#include "AudioRoutineChooser.h"

#include "ModuleRoutineTable.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "TModuleMem.h"
#include "TSModul.h"

namespace {

// Whether the module's voice memory has the layout of the library: several voices with per-voice
// output arrays for the polyphonic one, one voice with its own values for the monophonic one.
bool HasLibraryLayout(const TSModul& module, bool poly) {
    const TModuleMem* mem = module.mpMem;
    if (mem == nullptr) return false;
    return poly ? mem->mNumVoices > 1 && mem->mppOut != nullptr
                : mem->mNumVoices <= 1 && mem->mpOut != nullptr;
}

AudioRoutine FromRow(const TypeRoutines* row, const TSModul& module, bool poly) {
    if (row == nullptr) return nullptr;
    if (row->audio != nullptr) return row->audio(module, module.mpMem->mNumVoices);
    const AudioChoice& choice = poly ? row->poly : row->mono;
    return choice.pick != nullptr ? choice.pick(module) : choice.routine;
}

AudioRoutine ChooseByType(const TSModul& module, bool poly) {
    if (!HasLibraryLayout(module, poly)) return nullptr;
    const TypeRoutines* row = FindTypeRoutines(module.mType);
    // The sampling choosers serve the sample-memory rows.
    if (row != nullptr && row->sampleMemory) return nullptr;
    if (!RunsAsAudio(module, row)) return nullptr;
    const int type = module.mType;
    if (type < MT_XY || type > MT_VoiceSpreader || IsLadderFilterType(type)) return nullptr;
    return FromRow(row, module, poly);
}

// The row of one type, for the choosers that serve a single type.
AudioRoutine ChooseForType(const TSModul& module, bool poly, int type) {
    if (module.mType != type || !HasLibraryLayout(module, poly)) return nullptr;
    return FromRow(FindTypeRoutines(type), module, poly);
}

} // namespace

bool RunsAsAudio(const TSModul& module, const TypeRoutines* row) {
    if (!module.HasVariableSignalKind() || module.IsAudio()) return true;
    return row != nullptr && row->servesEventModules;
}

AudioRoutine ChoosePolyAudioRoutine(const TSModul& module) {
    return ChooseByType(module, true);
}

AudioRoutine ChooseMonoAudioRoutine(const TSModul& module) {
    return ChooseByType(module, false);
}

AudioRoutine ChoosePolyLadderRoutine(const TSModul& module) {
    return module.mType == MT_LadderFilterFM ? ChooseForType(module, true, MT_LadderFilterFM)
                                             : ChooseForType(module, true, MT_LadderFilter);
}

AudioRoutine ChooseMonoLadderRoutine(const TSModul& module) {
    return module.mType == MT_LadderFilterFM ? ChooseForType(module, false, MT_LadderFilterFM)
                                             : ChooseForType(module, false, MT_LadderFilter);
}

AudioRoutine ChoosePolyTableRoutine(const TSModul& module) {
    return ChooseForType(module, true, MT_AudioTable);
}

AudioRoutine ChooseMonoTableRoutine(const TSModul& module) {
    return ChooseForType(module, false, MT_AudioTable);
}

namespace {

// The routine of a sample-memory type's row; none for any other type.
AudioRoutine ChooseSampling(const TSModul& module, bool poly) {
    if (!HasLibraryLayout(module, poly)) return nullptr;
    const TypeRoutines* row = FindTypeRoutines(module.mType);
    if (row == nullptr || !row->sampleMemory) return nullptr;
    return FromRow(row, module, poly);
}

} // namespace

AudioRoutine ChoosePolySamplingRoutine(const TSModul& module) {
    return ChooseSampling(module, true);
}

AudioRoutine ChooseMonoSamplingRoutine(const TSModul& module) {
    return ChooseSampling(module, false);
}
