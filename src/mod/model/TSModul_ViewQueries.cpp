// What the panel and structure views ask of a module before they offer a command, and the few
// actions they call by name: the tape commands' enabled tests, the tape's overwrite, the module as
// the properties window's object.
#include "DocumentObserver.h"
#include "SampleFileCommands.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TRecordBuffer.h"
#include "TSModul.h"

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
