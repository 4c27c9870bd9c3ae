// What the panel and structure views ask of a module before they offer a command, and the few
// actions they call by name: the tape commands' enabled tests, the tape's overwrite, the module as
// the properties window's object; and the positions the waveform displays mark.
#include "CloudDelay.h"
#include "DocumentObserver.h"
#include "FloatToInt.h"
#include "ModuleTypeId.h"
#include "ModuleTypeTable.h"
#include "SampleFileCommands.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "SamplerVoices.h"
#include "TInstr.h"
#include "TRecordBuffer.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "TapeDeck.h"

#include <algorithm>

namespace {

// A deck's tape that is there and free: no recording, no disk job.
const TRecordBuffer* FreeTape(const TSModul& module) {
    if (module.mpRecordBuffer == nullptr || samplefiles::TapeJobPending(module)) return nullptr;
    return module.mpRecordBuffer;
}

// The Cloud Delay's last grain as fractions of its ring, from the row its graph shows (the last
// voice of several); false for other modules and without voice memory.
bool ReadLastGrain(const TSModul& module, double& delay, double& span) {
    delay = 0.0;
    span = 0.0;
    const TModuleMem* mem = module.mpMem;
    if (module.mType != MT_CloudDelay || mem == nullptr) return false;
    const std::int32_t row = mem->mpOut != nullptr ? 0 : std::max(mem->mNumVoices - 1, 0);
    GrainDelayState::ReadLastGrain(mem, row, delay, span);
    return true;
}

} // namespace

bool TSModul::HasSampleData() const {
    if (IsTapeDeckType(mType)) return mpRecordBuffer != nullptr && mpRecordBuffer->HasData();
    // Samplers and the other sample players: the map holds at least one entry.
    return IsSampler() && mpSampleMap != nullptr && !mpSampleMap->IsEmpty();
}

bool TSModul::CanEditTapeA() const {
    if (!IsTapeDeckType(mType)) return HasSampleData();
    return FreeTape(*this) != nullptr;
}

bool TSModul::CanEditTapeB() const {
    if (!IsTapeDeckType(mType)) return HasSampleData();
    const TRecordBuffer* tape = FreeTape(*this);
    return tape != nullptr && tape->HasData();
}

bool TSModul::CanEditTapeC() const {
    if (!IsTapeDeckType(mType)) return HasSampleData();
    // In disk mode the data lives in the file already; without data there is nothing to write.
    const TRecordBuffer* tape = FreeTape(*this);
    return tape != nullptr && !tape->IsDiskMode() && tape->HasFileName() && tape->HasData();
}

bool TSModul::CallDeckSlot5() {
    if (!IsTapeDeckType(mType) || !CanEditTapeC()) return false;
    return samplefiles::OverwriteTapeFile(*this);
}

void TSModul::SelectAsObject(bool show) {
    if (mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr)
        mpEnsemble->mpObserver->SelectObject(this, show);
}

namespace {

// The voice whose state the displays show: the instrument's last played one.
int DisplayedSamplerVoice(const TSModul& module) {
    return module.mpInstr != nullptr ? module.mpInstr->GetLastPlayedVoice() : 0;
}

} // namespace

bool TSModul::GetLoopRange(float& start, float& end) const {
    start = 0.0f;
    end = 0.0f;
    if (!HasSamplerVoices(mType)) return false;
    std::int32_t s = -1;
    std::int32_t e = -1;
    GetSamplerLoopMarkers(*this, DisplayedSamplerVoice(*this), s, e);
    if (s < 0 || e < 0) return false;
    start = static_cast<float>(s);
    end = static_cast<float>(e);
    return true;
}

float TSModul::GetReadPosition() const {
    if (IsTapeDeckType(mType)) return static_cast<float>(TapeDeck::PlayPosition(*this));
    if (HasSamplerVoices(mType)) return GetSamplerPlayPosition(*this, DisplayedSamplerVoice(*this));
    return -1.0f;
}

float TSModul::GetWritePosition() const {
    if (!IsTapeDeckType(mType) || !TapeDeck::IsRecording(*this)) return -1.0f;
    return static_cast<float>(TapeDeck::RecordPosition(*this));
}

void TSModul::GetPictureFrame(int32_t& frame, int32_t highest) const {
    frame = 0;
    if (mpSrcVar == nullptr || highest < 1) return;
    const double value = std::clamp(static_cast<double>(mpSrcVar->mValue), 0.0, 1.0);
    frame = std::clamp(TruncToInt(0.5 + value * static_cast<double>(highest)), 0, highest);
}

int32_t TSModul::StepPosition(int32_t step) const {
    return mpSrcVar != nullptr ? mpSrcVar->StepPosition(step) : 0;
}

int32_t TSModul::StepPosition2(int32_t step) const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->StepPosition(step) : 0;
}

float TSModul::GetPlayPosition() const {
    double delay = 0.0;
    double span = 0.0;
    ReadLastGrain(*this, delay, span);
    return static_cast<float>(std::clamp(delay, 0.0, 1.0));
}

void TSModul::GetPlayRange(float& end, float& span) const {
    double delay = 0.0;
    double length = 0.0;
    ReadLastGrain(*this, delay, length);
    end = static_cast<float>(std::clamp(delay - length, 0.0, 1.0));
    span = static_cast<float>(length);
}
