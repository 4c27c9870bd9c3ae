// The sampler family's sample map: the module as the map's owner, and the map part of its record.
#include "TSModul.h"

#include "ModuleTreeStream.h"
#include "TAudioFileMap.h"
#include "TEnsemble.h"
#include "TFileName.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "DocumentObserver.h"

namespace {

// Sampler records older than this hold the single-sample part in place of the map stream.
constexpr int32_t kFirstMapStreamVersion = 161;

// The owner's answer to the sample routines' entry report (see TSampleCopy).
void ReportEntryOfRecord(TModuleMem& mem, TAudioFileMapEntry* entry) {
    if (mem.mpModule != nullptr) mem.mpModule->NotifyMapEditorSampleChanged(entry);
}

} // namespace

// Builds a fresh TSampleCopy each time, so a record without an owner ends up with every field
// cleared. The map pointer is copied by value, while the suspended flag, last entry and redraw
// flag are passed as addresses and follow the owner's later changes. Call this again whenever
// mpSampleMap is replaced, or the record keeps the old pointer.
void TModuleMem::CopySampleValues() {
    TSampleCopy copy{};
    if (TSModul* owner = mpModule) {
        copy.map = owner->mpSampleMap;
        copy.suspended = &owner->mSamplesSuspended;
        copy.lastEntry = &owner->mpSampleEntry;
        copy.traceRedrawPending = &owner->mTraceRedrawPending;
        copy.reportEntry = &ReportEntryOfRecord;
    }
    mSamples = copy;
}

double TSModul::GetSystemSampleRate() const {
    // Without an ensemble the rate is 0.0, so check it before dividing by it.
    return mpEnsemble != nullptr ? static_cast<double>(mpEnsemble->GetSampleRate()) : 0.0;
}

int32_t TSModul::GetRecordSampleSource() const {
    // An ensemble load takes precedence over the module's place: the result is 2 even inside an
    // instrument.
    if (GetFileJob() == FileJob::LoadEnsemble) return 2;
    const bool inInstrument =
        mpInstr != nullptr && mpInstr->mpModule != nullptr && mpInstr->mpModule->mType == MT_Instrument;
    return inInstrument ? 3 : 4;
}

// True means the batch observer has taken the line; on false nothing was reported and the caller
// still has the warning in hand.
bool TSModul::LogBatchWarning(const std::string& line) {
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (controller == nullptr || !controller->IsBatchMode()) return false;
    controller->ReportBatchError(line.c_str());
    return true;
}

// A null structure counts as containing every module. The walk starts at the parent, so a module
// does not lie inside itself.
bool TSModul::LiesInside(const TSModul* structure) const {
    if (structure == nullptr) return true;
    for (const TSModul* parent = mpParent; parent != nullptr; parent = parent->mpParent)
        if (parent == structure) return true;
    return false;
}

void TSModul::UpdateMapEditor() {
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (controller != nullptr) controller->UpdateMapEditor(this);
}

bool TSModul::LocateApplication(const std::string& title, QX::GP::FileName& picked) {
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    return ShowOpenFileDialog(controller, title.c_str(), picked, kFileKindExe);
}

std::vector<TAudioFileBuf*>* TSModul::GetAudioFileRegistry() const {
    return mpEnsemble != nullptr ? &mpEnsemble->GetAudioFileBufs() : nullptr;
}

void TSModul::CreateSampleMap() {
    if (!IsSampler() || mpSampleMap != nullptr) return;
    mpSampleMap = new TAudioFileMap(this, IsMultiSampler() ? 1 : 0, GetAudioFileRegistry());
    // The record holds its own copy of the map pointer, so it must be refreshed after the map is
    // created.
    if (mpMem != nullptr) mpMem->CopySampleValues();
}

void TSModul::WriteSampleMap(TInOut& stream) {
    if (mpSampleMap == nullptr) CreateSampleMap();
    // The samples go with the record unless the record only serves an undo step or the clipboard.
    const bool undoOrCopy =
        mpEnsemble != nullptr && (mpEnsemble->IsUndoRedoRunning() || mpEnsemble->IsCopyInProgress());
    // The conditional applies to the whole && expression: with backup on during a copy, true &&
    // !true gives 0.
    mpSampleMap->WriteMapStream(stream, GetBackupSamples() && !undoOrCopy ? 1 : 0);
}

void TSModul::ReadSampleMap(TInOut& stream, int32_t version) {
    if (mpSampleMap == nullptr) CreateSampleMap();
    // Both conditions must hold: version 160 of such a type takes the older reader, 161 the map
    // stream, and other types use the map stream at any version.
    if (HasOlderSampleMap(mType) && version < kFirstMapStreamVersion)
        mpSampleMap->ReadOlderMapFile(stream, GetBackupSamples());
    else
        mpSampleMap->ReadMapStream(stream, 0);
}

int32_t TSModul::GetSamplerStateFlag() const {
    return mpSampleMap != nullptr ? mpSampleMap->GetStereoAsMono() : 0;
}
