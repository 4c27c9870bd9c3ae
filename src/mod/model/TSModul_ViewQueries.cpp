// What the panel and structure views ask of a module before they offer a command, and the few
// actions they call by name: the tape commands' enabled tests, the tape's overwrite, the module as
// the properties window's object; and the positions the waveform displays mark.
#include "DocumentObserver.h"
#include "ModuleTypeTable.h"
#include "SampleFileCommands.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "SamplerVoices.h"
#include "TInstr.h"
#include "TRecordBuffer.h"
#include "TSModul.h"
#include "TapeDeck.h"

namespace {

// Samplers and the other sample players: the map holds at least one entry.
bool HasSampleData(const TSModul& module) {
    return module.IsSampler() && module.mpSampleMap != nullptr && !module.mpSampleMap->IsEmpty();
}

// A deck's tape that is there and free: no recording, no disk job.
const TRecordBuffer* FreeTape(const TSModul& module) {
    if (module.mpRecordBuffer == nullptr || samplefiles::TapeJobPending(module)) return nullptr;
    return module.mpRecordBuffer;
}

} // namespace

bool TSModul::CanEditTapeA() const {
    if (!IsTapeDeckType(mType)) return HasSampleData(*this);
    return FreeTape(*this) != nullptr;
}

bool TSModul::CanEditTapeB() const {
    if (!IsTapeDeckType(mType)) return HasSampleData(*this);
    const TRecordBuffer* tape = FreeTape(*this);
    return tape != nullptr && tape->HasData();
}

bool TSModul::CanEditTapeC() const {
    if (!IsTapeDeckType(mType)) return HasSampleData(*this);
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
