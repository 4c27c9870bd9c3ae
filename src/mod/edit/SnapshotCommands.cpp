/*
 * Undoable edits of snapshots on two levels: the values a module's sources keep per bank and slot,
 * and the used flag, name and settings that an instrument's banks keep per slot. Other commands
 * here change parent recalls, the snapshot master, the set of banks and the sources' value arrays.
 * The undo history calls Do for the first run and again for a redo, so Do usually reads the old
 * state afresh just before it writes, and Undo works from what the last Do left in the members.
 * StoreInstrSnapCommand and SnapMasterCommand instead capture the old state in their constructors,
 * so they must be built before the state they replace changes.
 */
#include "SnapshotCommands.h"

#include "ModuleTypeId.h"
#include "AudioProcessingLink.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TSModul.h"
#include "TSnapBank.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"
#include "UndoManager.h"

#include <algorithm>

// SaveAndClearRecalls and RestoreRecalls walk the saved copy and the live table with the same row
// and slot indices, and the restore assigns whole rows, so both must have 16 rows of 128 entries.
static_assert(TInstr::kSnapshotSlots == 128 && TInstr::kMaxBanks == 16,
              "SavedParentRecalls has the shape of the parent-recall table");

namespace {

constexpr uint32_t kSnapshotFlags = UpdateFlag::Snapshots | UpdateFlag::Browser;

// Every slot that indexes a value array or a bank's per-slot arrays passes this test first; the
// casts to size_t further down rely on it, since a negative slot would turn into a huge index.
bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < TSrcVar::kSlots;
}

// The sources a module snapshot command treats alike: the given one and, for the XY control, its
// second source.
std::array<TSrcVar*, 2> SourcesOf(TSrcVar* source) {
    TSModul* module = source != nullptr ? source->mpModule : nullptr;
    // The second source is found only from the first one. If the given source is already the
    // module's second, the result holds just that one, and a null source gives two nulls. The
    // position in the result matters: the commands use it as the index into their saved values, so
    // index 0 is the given source in both Do and Undo.
    TSrcVar* second = module != nullptr && module->mType == MT_XY && module->mpSrcVar == source
                          ? module->mpSrcVar2
                          : nullptr;
    return {source, second};
}

// The gate for storing a module snapshot. Deleting and copying use IsPanelControlSource instead,
// which asks for a panel control type and a first source on the module.
bool TakesPartInSnapshots(const TSrcVar* source) {
    return source != nullptr && source->mpModule != nullptr && source->mpModule->IsSnapshotCandidate();
}

bool IsPanelControlSource(const TSrcVar* source) {
    return source != nullptr && source->mpModule != nullptr && source->mpModule->IsPanelControlType() &&
           source->mpModule->mpSrcVar != nullptr;
}

// Lets a Do tell its redo from its first run. On a redo the live values may have changed since, so
// the commands must bring back what they stored the first time rather than read the live state.
bool IsRedoing(TEnsemble* ensemble) {
    return ensemble != nullptr && ensemble->GetUndoManager().IsRedoing();
}

TEnsemble* EnsembleOf(const TSrcVar* source) {
    return source != nullptr && source->mpModule != nullptr ? source->mpModule->mpEnsemble : nullptr;
}

// The five per-slot settings of an instrument are its max unison voices (the bank's unison voices),
// min unison voices (the third voice count, the third argument of SetVoiceNumbers), unison
// spread, note shift (the instrument word) and its own tune, as a recall applies them.
SnapSlotSettings InstrumentSettings(const TInstr& instrument, const TSnapBank& bank, int32_t slot) {
    SnapSlotSettings settings;
    settings.unisonVoices = instrument.mMaxUnison;
    settings.thirdVoiceCount = instrument.mMinUnison;
    settings.unisonSpread = instrument.mUnisonSpread;
    settings.instrWord = instrument.mNoteShift;
    settings.tune = instrument.mTune;
    // The banks of the ensemble root's instrument keep the audio controller's tempo.
    if (bank.HasTempo()) {
        const IAudioProcessing* controller = GetAudioProcessing(instrument.mpEnsemble);
        // Without an audio controller the slot's own stored tempo is taken, so that writing these
        // settings back leaves the slot's tempo as it was.
        settings.tempo =
            controller != nullptr ? controller->GetTempo() : (*bank.mpTempo)[static_cast<size_t>(slot)];
    }
    return settings;
}

void ApplyInstrumentSettings(TInstr& instrument, const SnapSlotSettings& settings) {
    instrument.SetVoiceNumbers(-1, settings.unisonVoices, settings.thirdVoiceCount);
    instrument.mUnisonSpread = settings.unisonSpread;
    instrument.mNoteShift = settings.instrWord;
    // SetTune is called only for a tune that differs, so applying settings with an unchanged tune
    // doesn't trigger it.
    if (settings.tune != instrument.mTune) instrument.SetTune(settings.tune, false);
}

SnapSlotSettings ReadSlot(const TSnapBank& bank, int32_t slot) {
    const auto i = static_cast<size_t>(slot);
    SnapSlotSettings settings;
    settings.unisonVoices = bank.mUnisonVoices[i];
    settings.thirdVoiceCount = bank.mThirdVoiceCount[i];
    settings.unisonSpread = bank.mUnisonSpread[i];
    settings.instrWord = bank.mInstrWord[i];
    settings.tune = bank.mTune[i];
    // For a bank without tempos the field stays as SnapSlotSettings initialises it, and WriteSlot
    // skips it again for such a bank.
    if (bank.HasTempo()) settings.tempo = (*bank.mpTempo)[i];
    return settings;
}

// A stored tempo becomes the audio controller's when it is set and the ensemble takes its tempo
// from snapshots; the toolbox shows it.
void ApplyStoredTempo(TInstr& instrument, const TSnapBank& bank, float tempo) {
    TEnsemble* ensemble = instrument.mpEnsemble;
    IAudioProcessing* controller = GetAudioProcessing(ensemble);
    // A tempo of 0 or less counts as not set, so a slot that never got one leaves the running
    // tempo alone. The ensemble is read last, after the controller test has passed.
    if (!bank.HasTempo() || tempo <= 0.0f || controller == nullptr || ensemble->GetBpmBySnapshot() == 0)
        return;
    controller->SetTempo(tempo);
    if (ensemble->mpObserver != nullptr) ensemble->mpObserver->UpdateToolbox();
}

// The settings into the slot; the tempo only into a bank that keeps tempos.
void WriteSlot(TSnapBank& bank, int32_t slot, const SnapSlotSettings& settings) {
    const auto i = static_cast<size_t>(slot);
    bank.mUnisonVoices[i] = settings.unisonVoices;
    bank.mThirdVoiceCount[i] = settings.thirdVoiceCount;
    bank.mUnisonSpread[i] = settings.unisonSpread;
    bank.mInstrWord[i] = settings.instrWord;
    bank.mTune[i] = settings.tune;
    if (bank.HasTempo()) (*bank.mpTempo)[i] = settings.tempo;
}

// The used flag, name and settings of one slot into another (of the same or another bank).
void CopySlot(const TSnapBank& from, int32_t fromSlot, TSnapBank& to, int32_t toSlot) {
    to.mUsed[static_cast<size_t>(toSlot)] = from.mUsed[static_cast<size_t>(fromSlot)];
    to.mSnapName[static_cast<size_t>(toSlot)] = from.mSnapName[static_cast<size_t>(fromSlot)];
    // ReadSlot returns a copy of the settings before WriteSlot starts, so both slots may lie in
    // the same bank.
    WriteSlot(to, toSlot, ReadSlot(from, fromSlot));
}

DocumentObserver* ControllerOf(const TInstr* instrument) {
    return instrument != nullptr && instrument->mpEnsemble != nullptr ? instrument->mpEnsemble->mpObserver
                                                                      : nullptr;
}

// The host parameter of the instrument's send channel, when it has one; with readBack the host's
// value is asked for afterwards.
void TellHost(const TInstr* instrument, int32_t value, bool readBack) {
    DocumentObserver* controller = ControllerOf(instrument);
    // A negative channel means that the instrument has no host parameter, and -1 stands in for a
    // missing instrument, so one test covers both cases.
    const int32_t channel = instrument != nullptr ? instrument->GetSendChannel() : -1;
    if (controller == nullptr || channel < 0) return;
    controller->SetHostParameter(value, channel);
    if (readBack) controller->GetHostParameter(channel);
}

// Keeps the table sparse: a row exists only while it holds a recall. Code that clears entries
// calls this afterwards, and code that writes entries asks for the row with true to have it made.
void FreeEmptyRecallRow(TInstr& instrument, int32_t row) {
    if (instrument.HasNoParentRecalls(row)) instrument.FreeParentRecallTable(row);
}

// Saves every row of the parent-recall table (entries below 0 as -1), sets the matching entries
// to -1 and frees the rows left without recalls.
template <class Matches>
void SaveAndClearRecalls(TInstr& instrument, std::unique_ptr<SavedParentRecalls>& saved, Matches matches) {
    // Each run starts a new copy, so a redo saves the table as it is then. Rows without a table
    // stay null in the copy, which tells the restore to leave them alone.
    saved = std::make_unique<SavedParentRecalls>();
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row) {
        auto* table = instrument.GetParentRecallTable(row, false);
        if (table == nullptr) continue;
        auto& copy = (*saved)[static_cast<size_t>(row)];
        copy = std::make_unique<std::array<int32_t, TInstr::kSnapshotSlots>>();
        for (size_t i = 0; i < table->size(); ++i) {
            const int32_t entry = (*table)[i];
            (*copy)[i] = entry < 0 ? -1 : entry;
            // The test for negative entries must come before the match: -1 / 256 is 0 in integer
            // division, so an empty entry would otherwise pass for a recall of bank 0.
            if (entry >= 0 && matches(entry)) (*table)[i] = -1;
        }
        // This comes after the whole row has been copied and scanned, because it may free the
        // table that the loop was reading.
        FreeEmptyRecallRow(instrument, row);
    }
}

void RestoreRecalls(TInstr& instrument, std::unique_ptr<SavedParentRecalls>& saved) {
    if (saved == nullptr) return;
    for (int32_t row = 0; row < TInstr::kMaxBanks; ++row) {
        const auto& copy = (*saved)[static_cast<size_t>(row)];
        // Asking with true makes the row again if clearing had freed it. The whole row is
        // overwritten, not just the cleared entries, so the table must be as the clearing left it
        // when the undo runs.
        if (copy != nullptr) *instrument.GetParentRecallTable(row, true) = *copy;
    }
    // The copy is spent after one restore, so a second undo without a Do in between does nothing.
    saved.reset();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Module snapshot commands

StoreSnapCommand::StoreSnapCommand(TSrcVar* source, int32_t bank, int32_t slot)
    : mpSource(source), mSlot(slot), mBank(bank) {
    SetName("Store Snap");
    AddUpdateFlags(kSnapshotFlags);
}

// Makes sure that each source has an array for the bank before Do writes to it. The array is added
// through a command of its own, so that the history can take it away again with the step; without
// an ensemble there is no history and it is added directly. For an XY control up to two such
// commands are recorded.
void StoreSnapCommand::OnRecord() {
    if (!TakesPartInSnapshots(mpSource) || mBank < 0 || mBank >= TSrcVar::kRows) return;
    TEnsemble* ensemble = EnsembleOf(mpSource);
    for (TSrcVar* source : SourcesOf(mpSource)) {
        if (source == nullptr || source->HasSnapshotArray(mBank)) continue;
        if (ensemble != nullptr)
            ensemble->GetUndoManager().Execute(std::make_unique<AddSnapArrayCommand>(source, mBank));
        else
            source->AddSnapshotArray(mBank);
    }
}

void StoreSnapCommand::Do() {
    if (!TakesPartInSnapshots(mpSource) || !ValidSlot(mSlot)) return;
    const bool redoing = IsRedoing(EnsembleOf(mpSource));
    const TInstr* instrument = mpSource->mpModule->mpInstr;
    const auto sources = SourcesOf(mpSource);
    for (size_t k = 0; k < sources.size(); ++k) {
        TSrcVar* source = sources[k];
        if (source == nullptr) continue;
        // The array is looked up each time: an undo of the step may have freed an earlier one. In
        // a redo the array that OnRecord added is made again here (the history redoes the
        // commands recorded by OnRecord through this Do).
        if (redoing && !source->HasSnapshotArray(mBank)) source->AddSnapshotArray(mBank);
        // A source that still has no array is skipped, which leaves its saved values untouched.
        float* values = source->GetSnapshotArray(mBank);
        if (values == nullptr) continue;
        // On the first run the live value is what gets stored. On a redo the value from the
        // earlier run is first put back into the source. Except for MT_SnapValue it goes through
        // the MIDI conversion and back, so it ends up as the value that its MIDI step stands for,
        // and that result is what is stored below.
        if (redoing) {
            const float stored = mStored[k];
            source->mValue = mpSource->mpModule->mType == MT_SnapValue
                                 ? stored
                                 : source->MidiToValue(source->ValueToMidi(stored));
        }
        // When the instrument is on this bank, the source must use the array that is about to be
        // written, or its current snapshot values would come from another one. The pointer
        // comparison avoids selecting an array that is already in use.
        if (instrument != nullptr && instrument->mCurrentBankRow == mBank &&
            source->GetCurrentSnapValues() != values)
            source->SelectSnapshotArray(mBank);
        // The old value has to be read before the slot is overwritten; it is read anew on each
        // run, so it also fits a redo.
        mPrevious[k] = values[mSlot];
        values[mSlot] = source->mValue;
        mStored[k] = source->mValue;
    }
}

// Puts back only the slot's contents; the source's live value stays as it is. Sources whose array
// is gone by now are skipped.
void StoreSnapCommand::Undo() {
    if (!TakesPartInSnapshots(mpSource) || !ValidSlot(mSlot)) return;
    const auto sources = SourcesOf(mpSource);
    for (size_t k = 0; k < sources.size(); ++k) {
        float* values = sources[k] != nullptr ? sources[k]->GetSnapshotArray(mBank) : nullptr;
        if (values != nullptr) values[mSlot] = mPrevious[k];
    }
}

DeleteModSnapCommand::DeleteModSnapCommand(TSrcVar* source, int32_t bank, int32_t slot)
    : mpSource(source), mSlot(slot), mBank(bank) {
    SetName("Delete Module Snap");
    AddUpdateFlags(UpdateFlag::Snapshots);
}

void DeleteModSnapCommand::Do() {
    if (!IsPanelControlSource(mpSource) || !ValidSlot(mSlot)) return;
    const auto sources = SourcesOf(mpSource);
    for (size_t k = 0; k < sources.size(); ++k) {
        float* values = sources[k] != nullptr ? sources[k]->GetSnapshotArray(mBank) : nullptr;
        // Remembers per source whether a value was saved in this run. Undo checks it, so that an
        // array which turned up later doesn't receive a saved value that was never read from it.
        mMarked[k] = values != nullptr;
        if (values == nullptr) continue;
        mPrevious[k] = values[mSlot];
        // A module slot has no used flag as an instrument slot does. Deleting therefore writes the
        // source's own marker value, which is asked of each source separately.
        values[mSlot] = sources[k]->UnsetMarker();
    }
}

void DeleteModSnapCommand::Undo() {
    if (!IsPanelControlSource(mpSource) || !ValidSlot(mSlot)) return;
    const auto sources = SourcesOf(mpSource);
    for (size_t k = 0; k < sources.size(); ++k) {
        float* values = sources[k] != nullptr ? sources[k]->GetSnapshotArray(mBank) : nullptr;
        if (values != nullptr && mMarked[k]) values[mSlot] = mPrevious[k];
    }
}

CopySnapCommand::CopySnapCommand(TSrcVar* source, int32_t sourceBank, int32_t sourceSlot, int32_t targetBank,
                                 int32_t targetSlot)
    : mpSource(source), mSourceSlot(sourceSlot), mTargetSlot(targetSlot), mSourceBank(sourceBank),
      mTargetBank(targetBank) {
    SetName("Copy Module Snapshot");
    AddUpdateFlags(kSnapshotFlags);
}

namespace {
// Each source's value of (fromBank, fromSlot) into (toBank, toSlot).
void CopySnapValue(TSrcVar* first, int32_t fromBank, int32_t fromSlot, int32_t toBank, int32_t toSlot) {
    if (!IsPanelControlSource(first) || !ValidSlot(fromSlot) || !ValidSlot(toSlot)) return;
    for (TSrcVar* source : SourcesOf(first)) {
        if (source == nullptr) continue;
        // Both arrays are looked up for each source, and a source lacking either one is skipped
        // while the other source is still copied. The copy never adds an array.
        const float* from = source->GetSnapshotArray(fromBank);
        float* to = source->GetSnapshotArray(toBank);
        if (from != nullptr && to != nullptr) to[toSlot] = from[fromSlot];
    }
}
} // namespace

void CopySnapCommand::Do() {
    CopySnapValue(mpSource, mSourceBank, mSourceSlot, mTargetBank, mTargetSlot);
}

void CopySnapCommand::Undo() {
    CopySnapValue(mpSource, mTargetBank, mTargetSlot, mSourceBank, mSourceSlot);
}

// ---------------------------------------------------------------------------------------------
// Instrument snapshot commands

StoreInstrSnapCommand::StoreInstrSnapCommand(TInstr* instrument, int32_t slot, const TStr& name)
    : mpInstrument(instrument), mSlot(slot), mBank(instrument != nullptr ? instrument->mCurrentBankRow : -1),
      mName(name) {
    SetName("Store Instrument Snap");
    AddUpdateFlags(kSnapshotFlags);
    // Old and new contents are both captured here, not in Do. Do therefore writes the settings the
    // instrument had when the command was built, and later runs write the same ones. With no bank
    // or a slot out of range nothing is captured, and Do and Undo make the same checks before
    // using the members.
    const TSnapBank* bank = instrument != nullptr ? instrument->GetBank(mBank) : nullptr;
    if (bank == nullptr || !ValidSlot(slot)) return;
    mPreviousUsed = bank->mUsed[static_cast<size_t>(slot)] != 0;
    mPreviousName = bank->mSnapName[static_cast<size_t>(slot)];
    mPrevious = ReadSlot(*bank, slot);
    mNew = InstrumentSettings(*instrument, *bank, slot);
}

void StoreInstrSnapCommand::Do() {
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetBank(mBank) : nullptr;
    if (bank == nullptr || !ValidSlot(mSlot)) return;
    bank->mUsed[static_cast<size_t>(mSlot)] = 1;
    bank->mSnapName[static_cast<size_t>(mSlot)] = mName;
    // On the first run the instrument already has the captured settings. On a redo it may have
    // moved on, so they are applied to it as well, along with the tempo, to make the live
    // instrument agree with the slot that becomes current below.
    if (mpInstrument->mpEnsemble != nullptr && mpInstrument->mpEnsemble->GetUndoManager().IsRedoing()) {
        ApplyInstrumentSettings(*mpInstrument, mNew);
        ApplyStoredTempo(*mpInstrument, *bank, mNew.tempo);
    }
    WriteSlot(*bank, mSlot, mNew);
    mpInstrument->mCurrentBankRow = bank->mRow;
    // Storing makes this the current snapshot, so the row of the shown bank and the row of the
    // current snapshot are set together. Selecting a bank changes only the first of the two.
    mpInstrument->mCurrentSnapshotBankRow = bank->mRow;
    mpInstrument->SetCurrentSnapshotSlot(mSlot);
    mpInstrument->mCurrentSnapshotName = mName;
    TellHost(mpInstrument, mSlot, true);
    // The views are told last, once the bank, the current slot and the name are all in place.
    mpInstrument->NotifySnapshotViews();
}

void StoreInstrSnapCommand::Undo() {
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetBank(mBank) : nullptr;
    if (bank == nullptr || !ValidSlot(mSlot)) return;
    bank->mUsed[static_cast<size_t>(mSlot)] = mPreviousUsed ? 1 : 0;
    bank->mSnapName[static_cast<size_t>(mSlot)] = mPreviousName;
    WriteSlot(*bank, mSlot, mPrevious);
    // Of the old settings only the tempo goes to the running system; the others return to the slot
    // alone. If the old slot had no tempo set, the controller keeps the one it has.
    ApplyStoredTempo(*mpInstrument, *bank, mPrevious.tempo);
    TellHost(mpInstrument, mSlot, true);
    mpInstrument->NotifySnapshotViews();
}

RenameSnapCommand::RenameSnapCommand(TInstr* instrument, int32_t slot, const TStr& name)
    : mpInstrument(instrument), mSlot(slot), mName(name) {
    SetName("Rename Snap");
    AddUpdateFlags(kSnapshotFlags);
}

void RenameSnapCommand::Do() {
    // The bank isn't kept in the command: Do and Undo both work on the bank that is current when
    // they run, so the same bank has to be current for the undo.
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetCurrentBank() : nullptr;
    if (bank == nullptr || !ValidSlot(mSlot)) return;
    mPreviousName = bank->mSnapName[static_cast<size_t>(mSlot)];
    bank->mSnapName[static_cast<size_t>(mSlot)] = mName;
    if (mpInstrument->mpModule != nullptr)
        mpInstrument->mpModule->UpdatePanelViews(TInstr::kPanelUpdateSettings);
    TellHost(mpInstrument, mSlot, false);
    mpInstrument->NotifySnapshotViews();
}

void RenameSnapCommand::Undo() {
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetCurrentBank() : nullptr;
    if (bank == nullptr || !ValidSlot(mSlot)) return;
    bank->mSnapName[static_cast<size_t>(mSlot)] = mPreviousName;
    if (mpInstrument->mpModule != nullptr)
        mpInstrument->mpModule->UpdatePanelViews(TInstr::kPanelUpdateSettings);
    TellHost(mpInstrument, mSlot, false);
    mpInstrument->NotifySnapshotViews();
}

CopyInstrSnapCommand::CopyInstrSnapCommand(TInstr* instrument, int32_t sourceBank, int32_t sourceSlot,
                                           int32_t targetBank, int32_t targetSlot)
    : mpInstrument(instrument), mSourceBank(sourceBank), mTargetBank(targetBank), mSourceSlot(sourceSlot),
      mTargetSlot(targetSlot) {
    SetName("Copy Instrument Snap");
    AddUpdateFlags(kSnapshotFlags);
}

namespace {
void CopyInstrumentSlot(TInstr* instrument, int32_t fromBank, int32_t fromSlot, int32_t toBank,
                        int32_t toSlot) {
    const TSnapBank* from = instrument != nullptr ? instrument->GetBank(fromBank) : nullptr;
    TSnapBank* to = instrument != nullptr ? instrument->GetBank(toBank) : nullptr;
    // Either bank missing or either slot out of range stops the copy before anything is written or
    // the host is told.
    if (from == nullptr || to == nullptr || !ValidSlot(fromSlot) || !ValidSlot(toSlot)) return;
    CopySlot(*from, fromSlot, *to, toSlot);
    TellHost(instrument, toBank, true);
    instrument->NotifySnapshotViews();
}
} // namespace

void CopyInstrSnapCommand::Do() {
    CopyInstrumentSlot(mpInstrument, mSourceBank, mSourceSlot, mTargetBank, mTargetSlot);
}

void CopyInstrSnapCommand::Undo() {
    CopyInstrumentSlot(mpInstrument, mTargetBank, mTargetSlot, mSourceBank, mSourceSlot);
}

DeleteSnapCommand::DeleteSnapCommand(TInstr* instrument, int32_t bank, int32_t slot)
    : mpInstrument(instrument), mSlot(slot), mBank(bank) {
    SetName("Delete Instr Snap");
    AddUpdateFlags(kSnapshotFlags);
}

void DeleteSnapCommand::Do() {
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetBank(mBank) : nullptr;
    if (bank == nullptr || !ValidSlot(mSlot)) return;
    // Set only after the bank and slot checks have passed. Undo can therefore rely on this flag
    // instead of checking the slot again, and it does nothing after a Do that was refused.
    mSaved = true;
    mPreviousUsed = bank->mUsed[static_cast<size_t>(mSlot)] != 0;
    mPreviousName = bank->mSnapName[static_cast<size_t>(mSlot)];
    mPrevious = ReadSlot(*bank, mSlot);
    // Clearing the flag is the whole deletion; name and settings stay in the bank's arrays. They
    // are saved all the same, so the undo brings back the full slot even if they have been
    // overwritten since.
    bank->mUsed[static_cast<size_t>(mSlot)] = 0;
    TellHost(mpInstrument, mBank, true);
    mpInstrument->NotifySnapshotViews();
}

void DeleteSnapCommand::Undo() {
    TSnapBank* bank = mpInstrument != nullptr ? mpInstrument->GetBank(mBank) : nullptr;
    if (bank == nullptr || !mSaved) return;
    bank->mUsed[static_cast<size_t>(mSlot)] = mPreviousUsed ? 1 : 0;
    bank->mSnapName[static_cast<size_t>(mSlot)] = mPreviousName;
    WriteSlot(*bank, mSlot, mPrevious);
    TellHost(mpInstrument, mBank, true);
    mpInstrument->NotifySnapshotViews();
}

// ---------------------------------------------------------------------------------------------
// Parent recalls

ParentRecallsCommand::ParentRecallsCommand(TInstr* instrument, int32_t parentBank, int32_t recalledBank,
                                           int32_t parentSlot, int32_t recalledSlot)
    : mpInstrument(instrument), mRecalledSlot(recalledSlot), mParentBank(parentBank),
      mRecalledBank(recalledBank), mParentSlot(parentSlot) {
    SetName("Store ParentRecalls");
    AddUpdateFlags(kSnapshotFlags);
}

void ParentRecallsCommand::Do() {
    if (mpInstrument == nullptr || mParentSlot < 0 || mParentSlot >= TInstr::kSnapshotSlots) return;
    auto* row = mpInstrument->GetParentRecallTable(mParentBank, true);
    if (row == nullptr) return;
    // A recall packs bank and slot into one number as bank * 256 + slot: bank 3, slot 10 becomes 3
    // * 256 + 10 = 778. Dividing by 256 gives the bank back, which holds as long as the slot is
    // below 256. The old entry may be -1, for no recall.
    mPreviousEntry = (*row)[static_cast<size_t>(mParentSlot)];
    (*row)[static_cast<size_t>(mParentSlot)] = mRecalledBank * 256 + mRecalledSlot;
}

void ParentRecallsCommand::Undo() {
    if (mpInstrument == nullptr || mParentSlot < 0 || mParentSlot >= TInstr::kSnapshotSlots) return;
    auto* row = mpInstrument->GetParentRecallTable(mParentBank, false);
    if (row == nullptr) return;
    (*row)[static_cast<size_t>(mParentSlot)] = mPreviousEntry;
    // If the restored entry leaves the row without recalls, the row goes too, so a row that Do had
    // to make doesn't stay behind empty.
    FreeEmptyRecallRow(*mpInstrument, mParentBank);
}

DeleteParentRecallsCommand::DeleteParentRecallsCommand(TInstr* instrument, int32_t bank, int32_t slot)
    : mpInstrument(instrument), mSlot(slot), mBank(bank) {
    SetName("Delete ParentRecalls for Snap");
    AddUpdateFlags(kSnapshotFlags);
}

DeleteParentRecallsCommand::~DeleteParentRecallsCommand() = default;

void DeleteParentRecallsCommand::Do() {
    if (mpInstrument == nullptr) return;
    // Packed the same way as ParentRecallsCommand stores it, so one comparison finds the snapshot:
    // bank 2, slot 5 is 517. Every entry in all rows that recalls it is cleared, whichever parent
    // slot holds it.
    const int32_t recall = mBank * 256 + mSlot;
    SaveAndClearRecalls(*mpInstrument, mpSaved, [recall](int32_t entry) { return entry == recall; });
}

void DeleteParentRecallsCommand::Undo() {
    if (mpInstrument != nullptr) RestoreRecalls(*mpInstrument, mpSaved);
}

DeleteParentBankRecallsCommand::DeleteParentBankRecallsCommand(TInstr* instrument, int32_t bank)
    : mpInstrument(instrument), mBank(bank) {
    SetName("Delete ParentRecalls for Bank");
    AddUpdateFlags(kSnapshotFlags);
}

DeleteParentBankRecallsCommand::~DeleteParentBankRecallsCommand() = default;

void DeleteParentBankRecallsCommand::Do() {
    if (mpInstrument == nullptr) return;
    const int32_t bank = mBank;
    // Matches all recalls into the bank whatever their slot: for bank 2 these are the entries from
    // 512 to 767. The bank is the recalled one, not the table row that holds the entry.
    SaveAndClearRecalls(*mpInstrument, mpSaved, [bank](int32_t entry) { return entry / 256 == bank; });
}

void DeleteParentBankRecallsCommand::Undo() {
    if (mpInstrument != nullptr) RestoreRecalls(*mpInstrument, mpSaved);
}

// ---------------------------------------------------------------------------------------------
// Snapshot master

SnapMasterCommand::SnapMasterCommand(TInstr* instrument)
    : mpEnsemble(instrument != nullptr ? instrument->mpEnsemble : nullptr), mpInstrument(instrument),
      mpPrevious(nullptr) {
    SetName("Set Snapshot Master");
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    // Read at construction, before Do changes the target. Without an observer it stays null, and
    // SetMaster then does nothing in either direction.
    if (controller != nullptr) mpPrevious = controller->GetTargetInstrument();
}

void SnapMasterCommand::SetMaster(TInstr* instrument) {
    DocumentObserver* controller = mpEnsemble != nullptr ? mpEnsemble->mpObserver : nullptr;
    if (controller == nullptr) return;
    // The old target has to be fetched before it is replaced, as the comparison below needs both.
    const TInstr* current = controller->GetTargetInstrument();
    controller->SetTargetInstrument(instrument);
    const TSModul* was = current != nullptr ? current->mpModule : nullptr;
    const TSModul* now = instrument != nullptr ? instrument->mpModule : nullptr;
    // The host's program list is announced as changed only when the target moves to another
    // module. Modules are compared rather than instruments, so two targets without a module count
    // as the same.
    if (was != now) controller->NotifyHostProgramsChanged();
}

void SnapMasterCommand::Do() {
    SetMaster(mpInstrument);
}

void SnapMasterCommand::Undo() {
    SetMaster(mpPrevious);
}

// ---------------------------------------------------------------------------------------------
// Banks

CreateSnapBankCommand::CreateSnapBankCommand(TInstr* instrument, int32_t bank)
    : mpInstrument(instrument), mBank(bank) {
    SetName("Create Snap Bank");
    AddUpdateFlags(kSnapshotFlags);
}

void CreateSnapBankCommand::Do() {
    if (mpInstrument == nullptr || mBank < 0 || mBank >= TInstr::kMaxBanks) return;
    // The new bank starts without any earlier contents, and nothing of the row is saved. The
    // command is therefore meant for a row that has no bank, since Undo leaves the row empty.
    mpInstrument->PutBank(mBank, std::make_unique<TSnapBank>(mBank, mpInstrument->IsRootInstrument()));
}

void CreateSnapBankCommand::Undo() {
    if (mpInstrument != nullptr && mpInstrument->GetBank(mBank) != nullptr)
        mpInstrument->PutBank(mBank, nullptr);
}

DeleteSnapBankCommand::DeleteSnapBankCommand(TInstr* instrument, int32_t bank)
    : mpInstrument(instrument), mBank(bank) {
    SetName("Delete Snap Bank");
    AddUpdateFlags(kSnapshotFlags);
}

// Defined here, where TSnapBank is a complete type, because a bank still held in mpSaved is
// deleted with the command.
DeleteSnapBankCommand::~DeleteSnapBankCommand() = default;

void DeleteSnapBankCommand::Do() {
    // An instrument keeps at least one bank, so deleting the last one is refused. mpSaved then
    // stays empty and Undo has nothing to do.
    if (mpInstrument == nullptr || mpInstrument->GetBankCount() <= 1 ||
        mpInstrument->GetBank(mBank) == nullptr)
        return;
    // The bank object itself is kept: its number, name and every slot come back with the undo.
    mpSaved = mpInstrument->TakeBank(mBank);
}

void DeleteSnapBankCommand::Undo() {
    if (mpInstrument == nullptr || mpSaved == nullptr) return;
    // Ownership goes back to the instrument and mpSaved becomes null; a redo takes the same bank
    // out again.
    mpInstrument->PutBank(mBank, std::move(mpSaved));
}

SelectBankCommand::SelectBankCommand(TInstr* instrument, int32_t bank)
    : mpInstrument(instrument), mBank(bank) {
    SetName("Select Snap Bank");
    AddUpdateFlags(kSnapshotFlags);
}

namespace {
void MakeCurrentBank(TInstr* instrument, int32_t row) {
    // A row without a bank is refused, so neither Do nor Undo can make a missing bank current; the
    // selection then stays as it is.
    if (instrument == nullptr || instrument->GetBank(row) == nullptr) return;
    instrument->mCurrentBankRow = row;
    if (instrument->mpModule != nullptr) instrument->mpModule->UpdatePanelViews(TInstr::kPanelUpdateSettings);
    instrument->NotifySnapshotViews();
}
} // namespace

void SelectBankCommand::Do() {
    if (mpInstrument == nullptr) return;
    const TSnapBank* current = mpInstrument->GetCurrentBank();
    // Taken before the switch. The row comes from the current bank itself and falls back to the
    // instrument's stored row when there is no such bank.
    mPreviousBank = current != nullptr ? current->mRow : mpInstrument->mCurrentBankRow;
    MakeCurrentBank(mpInstrument, mBank);
}

void SelectBankCommand::Undo() {
    MakeCurrentBank(mpInstrument, mPreviousBank);
}

// ---------------------------------------------------------------------------------------------
// Value-source arrays

AddSnapArrayCommand::AddSnapArrayCommand(TSrcVar* source, int32_t bank) : mpSource(source), mBank(bank) {
    SetName("Add Snap Array");
    AddUpdateFlags(kSnapshotFlags);
}

void AddSnapArrayCommand::Do() {
    if (mpSource != nullptr) mpSource->AddSnapshotArray(mBank);
}

void AddSnapArrayCommand::Undo() {
    // The array's values aren't saved here, so a redo adds the array anew; values stored in it
    // later come back through the redo of their own commands.
    if (mpSource != nullptr) mpSource->DeleteSnapshotArray(mBank);
}

DelSnapArrayCommand::DelSnapArrayCommand(TSrcVar* source, int32_t bank) : mpSource(source), mBank(bank) {
    SetName("Delete Snap Array");
    AddUpdateFlags(kSnapshotFlags);
}

DelSnapArrayCommand::~DelSnapArrayCommand() = default;

void DelSnapArrayCommand::Do() {
    if (mpSource == nullptr || !mpSource->HasSnapshotArray(mBank)) return;
    // The comparison must come before the array is taken, since afterwards the source no longer
    // has it to compare with. Undo passes the result on, so that an array that was in use is put
    // back in use.
    mWasCurrent = mpSource->GetCurrentSnapValues() == mpSource->GetSnapshotArray(mBank);
    mpSaved = mpSource->TakeSnapshotArray(mBank);
}

void DelSnapArrayCommand::Undo() {
    // An array that has been added for this bank in the meantime is kept, and the saved one isn't
    // put over it.
    if (mpSource == nullptr || mpSaved == nullptr || mpSource->HasSnapshotArray(mBank)) return;
    mpSource->PutSnapshotArray(mBank, std::move(mpSaved), mWasCurrent);
}

// The bank to go back to is given by the caller rather than read in Do, so it must be the one that
// was selected before the change.
SelectSnapArrayCommand::SelectSnapArrayCommand(TSrcVar* source, int32_t bank, int32_t previousBank)
    : mpSource(source), mBank(bank), mPreviousBank(previousBank) {
    SetName("Select Snap Array");
    AddUpdateFlags(kSnapshotFlags);
}

void SelectSnapArrayCommand::Do() {
    if (mpSource != nullptr) mpSource->SelectSnapshotArray(mBank);
}

void SelectSnapArrayCommand::Undo() {
    if (mpSource != nullptr) mpSource->SelectSnapshotArray(mPreviousBank);
}
