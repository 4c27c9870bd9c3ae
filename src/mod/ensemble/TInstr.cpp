/*
 * Keeps the state of one instrument in an ensemble and passes changes on to the modules, views and
 * audio engine that depend on it. Most setters limit or compare the new value, store it and then
 * notify one of the listener lists, which runs a single update function shared by all instruments.
 * Tune flows downward: an instrument's effective tune includes the one around it, so a change
 * walks the whole tree below. Automation ids and Send ids live twice, in a map here and in the
 * module's source variable, and the registering methods keep the two in step. The constructor and
 * destructor pair the MIDI registration, which is filed under the current receive channel.
 */
#include "TInstr.h"

#include "AudioProcessingLink.h"
#include "ChangeAutomationIdCmd.h"
#include "CtrlData.h"
#include "FloatToInt.h"
#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "SharedBmp.h"
#include "SharedTables.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TModuleMem.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <vector>
#include <cmath>
#include <cstring>

namespace {

// One function for all instruments. While it is null, NotifyListeners drops its notices; they are
// not kept for later.
TInstr::ListenerUpdate gListenerUpdate = nullptr;

// Master level to pitch-table position: 3 / log10(2) entries per dB, 0 dB at the unity entry.
constexpr float kEntriesPerDb = 9.965784f;

// Null for a missing ensemble as well as for an ensemble without an observer, so callers need one
// test for both.
DocumentObserver* ControllerOf(const TEnsemble* ensemble) {
    return ensemble != nullptr ? ensemble->mpObserver : nullptr;
}

} // namespace

void TInstr::SetListenerUpdate(ListenerUpdate update) {
    gListenerUpdate = update;
}

// ---------------------------------------------------------------------------------------------
// Construction

TInstr::TInstr(TEnsemble* ensemble, TSModul* module)
    : mpEnsemble(ensemble != nullptr ? ensemble : (module != nullptr ? module->mpEnsemble : nullptr)),
      mpModule(module), mNotifier(TStr("")) {
    mMidiTables.SetEnsemble(mpEnsemble);
    // The first bank; the ensemble's top structure (the module without a parent) keeps tempos.
    mBanks[0] = std::make_unique<TSnapBank>(0, module != nullptr && module->mpParent == nullptr);
    AllNotesOff(false);
    if (mpEnsemble != nullptr) {
        // Filed under mReceiveChannel. The destructor and SetReceiveChannel remove it under the
        // same value, so that field must not change without moving the registration.
        mpEnsemble->AddMidiListener(this, mReceiveChannel);
    }
    std::array<uint32_t, 9> colours{};
    if (DocumentObserver* controller = ControllerOf(mpEnsemble);
        controller != nullptr && controller->GetDefaultInstrumentColours(colours)) {
        // Colour i belongs to cell i of the list, so the observer has to fill the array in the
        // list's order, and the list can't have more than the nine entries of the array.
        for (std::size_t i = 0; i < kChosenPanelColourCells.size(); ++i) {
            mColours.Set(kChosenPanelColourCells[i], colours[i]);
        }
    }
    // Runs after the chosen cells have their values, and also when no default colours were given.
    DerivePanelColors();
}

TInstr::~TInstr() {
    // The picture manager forgets the module as a client of the background picture.
    if (mpBackgroundPicture != nullptr) TBmpManager::UnregisterClient(mpBackgroundPicture, mpModule);
    // Its panels' tinted knob and button pictures go with their last instrument.
    TBmpManager::ReleaseTintedPictures(this);
    // What follows needs the ensemble; the picture clean-up above does not, so it comes before
    // this return.
    if (mpEnsemble == nullptr) {
        return;
    }
    mpEnsemble->RemoveMidiListener(this, mReceiveChannel);
    DocumentObserver* controller = mpEnsemble->mpObserver;
    TSModul* top = mpEnsemble->mpTopModule;
    if (controller != nullptr && top != nullptr && controller->GetCurrentInstrument() == this) {
        // The top instrument becomes the current one. When the top instrument is itself the one
        // going away, there is none to fall back on and null is set, so the observer keeps no
        // pointer to this object.
        controller->SetCurrentInstrument(top->mpInstr != this ? top->mpInstr : nullptr);
    }
    if (controller != nullptr) controller->ForgetTargetInstrument(this);
}

void TInstr::UpdatePanelViews(int32_t code) {
    if (mpModule != nullptr) {
        mpModule->UpdatePanelViews(code);
    }
}

TInstr* TInstr::ParentInstrument() const {
    // The top structure has no parent module and so gives null. Callers have to allow for that.
    if (mpModule == nullptr || mpModule->mpParent == nullptr) {
        return nullptr;
    }
    return mpModule->mpParent->mpInstr;
}

// ---------------------------------------------------------------------------------------------
// Voices

void TInstr::SetVoiceNumbers(int32_t voices, int32_t maxUnison, int32_t minUnison) {
    // A negative argument means "keep the present value", while 0 is raised to 1. The three
    // numbers are settled in the order voices, most, least, because each is the upper limit of the
    // next. With 8 voices and unison 2 to 4, a call with (3, -1, -1) gives 3 voices, lowers the
    // most to 3 and leaves the least at 2.
    if (voices >= 0) {
        const int32_t count = std::clamp(voices, 1, kMaxVoices);
        if (count != mVoices) {
            // The voice assignment runs on the audio thread.
            TBlockHold hold(mpEnsemble);
            // The hold lasts to the end of this block, so the count, the voice memory and the
            // processing update change together with no audio block in between.
            mVoices = count;
            AllNotesOff(false);
            // Every module of the instrument gets voice memory for the new count; the processing
            // update takes it over.
            if (mpModule != nullptr) {
                mpModule->RecreateVoiceMemoryInTree(mVoices, this);
            }
            if (mpEnsemble != nullptr && mpEnsemble->GetEngine() != nullptr) {
                mpEnsemble->GetEngine()->UpdateProcessing(mpModule);
            }
            NotifyListeners(Listeners::Voice);
        }
    }
    // A kept count is still limited by the new ones.
    int32_t most = maxUnison < 0 ? mMaxUnison : std::max(maxUnison, 1);
    // On return 1 <= mMinUnison <= mMaxUnison <= mVoices holds. std::clamp itself requires that
    // the lower limit is not above the upper, so mVoices must be at least 1 here.
    most = std::clamp(most, 1, mVoices);
    if (most != mMaxUnison) {
        mMaxUnison = most;
        NotifyListeners(Listeners::Voice);
    }
    int32_t least = minUnison < 0 ? mMinUnison : std::max(minUnison, 1);
    least = std::clamp(least, 1, mMaxUnison);
    if (least != mMinUnison) {
        mMinUnison = least;
        NotifyListeners(Listeners::Voice);
    }
    UpdatePanelViews(kPanelUpdateSettings);
}

void TInstr::ApplyStoredVoiceNumbers(bool apply) {
    int32_t voices;
    int32_t most;
    int32_t least;
    // Two stored forms: separate numbers in elements 1 to 3 when element 1 is positive, otherwise
    // all three packed into element 0.
    if (mStoredVoiceCounts[1] > 0) {
        voices = mStoredVoiceCounts[1];
        most = mStoredVoiceCounts[2];
        least = mStoredVoiceCounts[3];
    } else {
        const uint32_t packed = static_cast<uint32_t>(mStoredVoiceCounts[0]);
        // The low byte is the voices, the next byte the most unison and the upper 16 bits the
        // least. 0x00020408 gives 8 voices, most 4, least 2. A voice count of 0 is raised to 1 by
        // the limits further down.
        voices = static_cast<int32_t>(packed & 0xFFu);
        most = static_cast<int32_t>((packed >> 8) & 0xFFu);
        least = static_cast<int32_t>(packed >> 16);
        most = most == 0 ? 1 : most;
        least = least == 0 ? 1 : least;
    }
    if (apply) {
        SetVoiceNumbers(voices, most, least);
    } else {
        // Takes over just the voice count. Voice memory, unison numbers and listeners are left as
        // they are, unlike in SetVoiceNumbers.
        TBlockHold hold(mpEnsemble);
        mVoices = std::clamp(voices, 1, kMaxVoices);
        AllNotesOff(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Tuning, channels and ranges

void TInstr::SetTune(float tune, bool recomputeOnly) {
    // With recomputeOnly the own tune stays and the argument is ignored; the call then just picks
    // up a changed tune from the instrument around.
    if (!recomputeOnly) {
        mTune = tune;
    }
    // The effective tune adds the one of the instrument around: recomputed for this instrument
    // and every instrument inside it (in its macros and nested instruments), parents before
    // children in one walk, each module record copying its instrument's values as it is passed.
    const auto recompute = [](TInstr& instr) {
        const float old = instr.mEffectiveTune;
        const TInstr* parent = instr.ParentInstrument();
        // An instrument that finds itself as its parent must not add its own effective tune again,
        // or the value would grow with each call. For example, a tune of 0.5 outside and 1.0
        // inside gives 1.5 inside; setting the outer one to 2.0 makes it 3.0.
        instr.mEffectiveTune =
            instr.mTune + (parent != nullptr && parent != &instr ? parent->mEffectiveTune : 0.0f);
        return instr.mEffectiveTune != old;
    };
    // Listeners hear of the instruments inside before the ones around them. The walk allocates
    // nothing: the Tuning module sets the tune on the audio thread.
    const auto notify = [](TInstr& instr) {
        instr.NotifyListeners(Listeners::Tuning);
        // Master listeners are told just for an instrument whose module is missing or has no
        // parent.
        if (instr.mpModule == nullptr || instr.mpModule->mpParent == nullptr) {
            instr.NotifyListeners(Listeners::Master);
        }
    };
    // Done before the walk, because the instruments inside read this effective tune as their
    // parent's.
    const bool changedHere = recompute(*this);
    treewalk::Walk(
        mpModule,
        [&](TSModul& module) {
            TInstr* inner = module.mType == MT_Instrument ? module.mpInstr : nullptr;
            // This instrument was recomputed above. A second pass would report no change, so it is
            // left out here and in the second callback.
            if (&module != mpModule && inner != nullptr && inner != this) {
                // The flag carries the result from the way down to the way back up, where it is
                // cleared. Keeping it in the instrument spares the walk a list of changed ones.
                inner->mTuneChanged = recompute(*inner);
            }
            if (module.mpMem != nullptr && module.mpMem->mpInstr != nullptr) {
                // Comes after the recompute, so a record inside a nested instrument copies the new
                // value. Records of all instruments below are refreshed, as their effective tunes
                // may have moved too.
                module.mpMem->CopyInstrumentValues();
            }
            return true;
        },
        [&](TSModul& module) {
            TInstr* inner = module.mType == MT_Instrument ? module.mpInstr : nullptr;
            if (&module != mpModule && inner != nullptr && inner != this && inner->mTuneChanged) {
                inner->mTuneChanged = false;
                notify(*inner);
            }
        });
    if (changedHere) {
        // This instrument is the outermost one concerned, so its listeners hear last.
        notify(*this);
    }
}

void TInstr::SetReceiveChannel(int32_t channel) {
    // Limited before the step down, so that no channel overflows.
    const int32_t index = std::clamp(channel, 1, 16) - 1;
    if (index != mReceiveChannel) {
        if (mpEnsemble != nullptr) {
            // Has to run while mReceiveChannel still holds the old channel; the registration is
            // then added again under the new one. Callers count channels from 1 to 16, the field
            // from 0 to 15, so 17 is limited to 16 and stored as 15.
            mpEnsemble->RemoveMidiListener(this, mReceiveChannel);
        }
        mReceiveChannel = index;
        if (DocumentObserver* controller = ControllerOf(mpEnsemble)) {
            controller->UpdateToolbox();
        }
        if (mpEnsemble != nullptr) {
            mpEnsemble->AddMidiListener(this, mReceiveChannel);
        }
        NotifyListeners(Listeners::Channel);
    }
    // The view is refreshed even when the channel stayed the same, for instance after an entry
    // that was limited back to the old value.
    UpdatePanelViews(kPanelUpdateSettings);
}

void TInstr::SetSendChannel(int32_t channel) {
    // Limited before the step down, so that no channel overflows.
    const int32_t index = std::clamp(channel, 1, 16) - 1;
    // The send channel has no registration with the ensemble to move, so storing it and telling
    // the listeners is enough.
    if (index != mSendChannel) {
        mSendChannel = index;
        NotifyListeners(Listeners::Channel);
    }
}

void TInstr::SetNoteRangeLow(int32_t key) {
    if (key != mNoteRangeLow) {
        mNoteRangeLow = key;
        NotifyListeners(Listeners::NoteRange);
    }
}

void TInstr::SetNoteRangeHigh(int32_t key) {
    if (key != mNoteRangeHigh) {
        mNoteRangeHigh = key;
        NotifyListeners(Listeners::NoteRange);
    }
}

void TInstr::CopyIntoModuleRecords() {
    treewalk::Walk(mpModule, [this](TSModul& module) {
        // Records of nested instruments are passed over, because the values copied here are not
        // inherited as the effective tune is.
        if (module.mpMem != nullptr && module.mpMem->mpInstr == this) module.mpMem->CopyInstrumentValues();
    });
}

void TInstr::SetNoteShift(int32_t semitones) {
    if (semitones != mNoteShift) {
        mNoteShift = semitones;
        NotifyListeners(Listeners::Tuning);
    }
}

void TInstr::SetUnisonSpread(float semitones) {
    if (semitones != mUnisonSpread) {
        mUnisonSpread = semitones;
        // The records are refreshed first, so a module that reads its record during the notice
        // finds the new spread.
        CopyIntoModuleRecords();
        NotifyListeners(Listeners::Tuning);
    }
}

float TInstr::MasterGainOfLevel(float levelDb) {
    // The table has 60 entries to a doubling. A level of 6.0206 dB lies 60 entries above unity,
    // which gives a gain of 2; 0 dB falls exactly on the unity entry and gives 1.
    const float x = levelDb * kEntriesPerDb + static_cast<float>(kPitchRatioUnityIndex);
    // Rounded to the nearest entry; NaN and values far out give INT_MIN, which counts as below.
    const int32_t i = TruncToInt(std::nearbyint(x));
    const int32_t last = kPitchRatioTableSize - 1;
    // Levels below the start of the table are silence, not the table's smallest gain.
    if (i < 0) {
        return 0.0f;
    }
    if (PitchRatioTable == nullptr || PitchSlopeTable == nullptr) {
        // Without the shared tables (the platform library not started): the value they hold.
        const int32_t k = std::min(i, last);
        const float entry = static_cast<float>(std::exp2((k - kPitchRatioUnityIndex) / 60.0));
        if (i >= last) {
            return entry;
        }
        const float next = static_cast<float>(std::exp2((k + 1 - kPitchRatioUnityIndex) / 60.0));
        // A straight line between two entries. As i is the nearest entry, the offset runs from
        // -0.5 to 0.5 and may be negative. At 0.03 dB the offset is about 0.299 and the step to
        // the next entry about 0.0116, so the gain is about 1.0035.
        return entry + (x - static_cast<float>(i)) * (next - entry);
    }
    // Levels at or above the last entry are held at its value; there is no further segment to
    // follow.
    if (i >= last) {
        return PitchRatioTable[last];
    }
    return PitchRatioTable[i] + (x - static_cast<float>(i)) * PitchSlopeTable[i];
}

void TInstr::SetMasterLevel(float levelDb) {
    IAudioProcessing* audio = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr;
    if (audio != nullptr) {
        // The level is kept by the engine, not here. Both the dB value and the gain are handed
        // over, and GetMasterLevel reads the dB value back, or 0 dB when there is no engine.
        audio->SetMasterLevel(levelDb, MasterGainOfLevel(levelDb));
    }
    NotifyListeners(Listeners::Master);
}

float TInstr::GetMasterLevel() const {
    const IAudioProcessing* audio = mpEnsemble != nullptr ? mpEnsemble->GetEngine() : nullptr;
    return audio != nullptr ? audio->GetMasterLevelDb() : 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Panel

void TInstr::SetPanelLocked(bool locked) {
    // The ensemble's lock wins over the argument: SetPanelLocked(false) under a locked ensemble
    // still stores 1. While it is on, the views are refreshed even if the stored value stays the
    // same.
    const bool forced = mpEnsemble != nullptr && mpEnsemble->IsPanelLocked();
    const uint8_t value = forced || locked ? 1 : 0;
    if (value != mPanelLocked || forced) {
        mPanelLocked = value;
        UpdatePanelViews(kPanelUpdateSettings);
        if (mpModule != nullptr) mpModule->UpdatePanelViewsInInstrument();
    }
}

// ---------------------------------------------------------------------------------------------
// Random

float TInstr::NextRandom() {
    uint32_t s = mRandomState;
    // A shift register: the state moves down one bit and the new top bit is the exclusive-or of
    // bits 0, 5 and 13. A state of 0 would stay 0 for good, so mRandomState must start with
    // another value.
    s = (s >> 1) | (((s >> 5) ^ s ^ (s >> 13)) << 31);
    mRandomState = s;
    // The low 16 bits are scaled by about 1/65536, so 0 gives 0.0 and 65535 gives just under 1.0.
    const float value = static_cast<float>(s & 0xFFFFu) * 0.000030518f * 0.5f;
    return std::clamp(value, 0.0f, 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Listeners

void TInstr::AddListener(Listeners list, TSModul* module) {
    auto& published = mListeners[static_cast<std::size_t>(list)];
    const std::vector<TSModul*>& modules = published.Get();
    // Null and modules already in the list are ignored, so a module stands in a list at most once
    // and is updated once for each notice.
    if (module != nullptr && std::find(modules.begin(), modules.end(), module) == modules.end()) {
        // The published list is not edited in place. A changed copy replaces it, so a loop over
        // the old list does not have its elements moved underneath it.
        auto next = std::make_unique<std::vector<TSModul*>>(modules);
        next->push_back(module);
        published.Publish(std::move(next), mpEnsemble);
    }
}

void TInstr::RemoveListener(Listeners list, const TSModul* module) {
    auto& published = mListeners[static_cast<std::size_t>(list)];
    const std::vector<TSModul*>& modules = published.Get();
    // Without this test an unknown module would cause a copy and a publication of an unchanged
    // list.
    if (std::find(modules.begin(), modules.end(), module) != modules.end()) {
        auto next = std::make_unique<std::vector<TSModul*>>(modules);
        std::erase(*next, module);
        published.Publish(std::move(next), mpEnsemble);
    }
}

const std::vector<TSModul*>& TInstr::GetListeners(Listeners list) const {
    return mListeners[static_cast<std::size_t>(list)].Get();
}

void TInstr::NotifyListeners(Listeners list) {
    if (gListenerUpdate == nullptr) {
        return;
    }
    for (TSModul* module : GetListeners(list)) {
        if (module != nullptr) {
            gListenerUpdate(module);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Snapshots and morph

bool TInstr::HasNoParentRecalls(int32_t bank) const {
    // A bank outside the range or without a table counts as having no recalls, just like a table
    // in which all entries are -1.
    if (bank < 0 || bank >= kMaxBanks || mParentRecalls[bank] == nullptr) {
        return true;
    }
    const auto& table = *mParentRecalls[bank];
    return std::all_of(table.begin(), table.end(), [](int32_t entry) { return entry == -1; });
}

int32_t TInstr::CountParentRecallTables() const {
    return static_cast<int32_t>(std::count_if(mParentRecalls.begin(), mParentRecalls.end(),
                                              [](const auto& table) { return table != nullptr; }));
}

std::array<int32_t, TInstr::kSnapshotSlots>* TInstr::GetParentRecallTable(int32_t bank, bool create) {
    if (bank < 0 || bank >= kMaxBanks) {
        return nullptr;
    }
    if (mParentRecalls[bank] == nullptr && create) {
        mParentRecalls[bank] = std::make_unique<std::array<int32_t, kSnapshotSlots>>();
        // -1 marks a slot without a recall, so a newly made table still passes HasNoParentRecalls,
        // though CountParentRecallTables already counts it.
        mParentRecalls[bank]->fill(-1);
    }
    return mParentRecalls[bank].get();
}

// ---------------------------------------------------------------------------------------------
// MIDI

int32_t TInstr::GetMidiOutPort() const {
    // Returns -1 for all outputs, -2 for none chosen, otherwise the port number. The setting for
    // all outputs goes before a chosen port.
    if (mAllMidiOutputs != 0) {
        return -1;
    }
    return mMidiOutPort >= 0 ? mMidiOutPort : -2;
}

// ---------------------------------------------------------------------------------------------
// Automation ids

bool TInstr::SetMaxAutomationParameters(int32_t count) {
    mMaxAutomationParameters = count;
    if (mpEnsemble != nullptr) mpEnsemble->RenumberAutomationRanges(this, false);
    // Read after the renumbering, which may have changed the ids. The answer is true as soon as
    // the highest id reaches the count: 100 against a count of 100 is true.
    return GetHighestAutomationId() >= count;
}

int32_t TInstr::GetHighestAutomationId() const {
    // The map is sorted by id, so its last entry has the highest one.
    return mAutomationIds.empty() ? 0 : mAutomationIds.rbegin()->first;
}

int32_t TInstr::TakeFreeAutomationId() {
    // The last id is the highest seen, but it may have been cleared: skip ids in use.
    do {
        // The counter moves on even if the caller doesn't use the id. With the counter at 4 and
        // ids 5 and 6 in use, the result is 7. Entering it in the map is left to the caller.
        ++mLastAutomationId;
    } while (mAutomationIds.count(mLastAutomationId) != 0);
    return mLastAutomationId;
}

void TInstr::RegisterAutomationSource(TSModul* module, bool second) {
    TSrcVar* source = second ? module->mpSrcVar2 : module->mpSrcVar;
    if (source == nullptr) {
        return;
    }
    int32_t id = source->mAutomationId;
    if (id <= 0) {
        id = TakeFreeAutomationId();
        source->mAutomationId = id;
    } else {
        // Keeps later free ids above the ones brought along: after an id of 12 with the counter at
        // 5, the next free one is searched from 13.
        mLastAutomationId = std::max(mLastAutomationId, id);
    }
    const auto it = mAutomationIds.find(id);
    if (it == mAutomationIds.end()) {
        // A source registered again under its own id changes nothing. If another source holds the
        // id, the holder keeps it and the newcomer gets a free one, written to its source variable
        // as well.
        mAutomationIds[id] = TAutomationEntry{id, module, second};
    } else if (it->second.module != module || it->second.second != second) {
        id = TakeFreeAutomationId();
        source->mAutomationId = id;
        mAutomationIds[id] = TAutomationEntry{id, module, second};
    }
}

void TInstr::RegisterAutomationControl(TSModul* module) {
    if (module == nullptr || !module->IsPanelValueType()) {
        return;
    }
    RegisterAutomationSource(module, false);
    // An XY control has two source variables and so takes two ids, told apart by the entry's
    // second flag.
    if (module->mType == MT_XY) {
        RegisterAutomationSource(module, true);
    }
}

void TInstr::UnregisterAutomationControl(const TSModul* module) {
    // Goes by module, not by id, so both entries of an XY control are removed.
    std::erase_if(mAutomationIds, [module](const auto& entry) { return entry.second.module == module; });
}

void TInstr::SetAutomationId(TSModul* module, int32_t newId, bool second) {
    if (module == nullptr || module->mpSrcVar == nullptr || !module->IsPanelValueType() || newId <= 0) {
        return;
    }
    TSrcVar* source = second ? module->mpSrcVar2 : module->mpSrcVar;
    if (source == nullptr) {
        return;
    }
    const int32_t old = source->mAutomationId;
    const auto from = mAutomationIds.find(old);
    // The control must be registered under its present id; otherwise there is no entry to move and
    // the call has no effect.
    if (from == mAutomationIds.end() || old == newId) {
        return;
    }
    const auto to = mAutomationIds.find(newId);
    if (to == mAutomationIds.end()) {
        source->mAutomationId = newId;
        mAutomationIds.erase(from);
        mAutomationIds[newId] = TAutomationEntry{newId, module, second};
        mLastAutomationId = std::max(mLastAutomationId, newId);
        return;
    }
    // Another control holds the new id: the two exchange their ids.
    const TAutomationEntry other = to->second;
    // The holder's entry was copied because the map's own is overwritten below. If A with id 3
    // asks for 7 and B holds 7, A ends with 7 and B with 3. This also works between the two
    // sources of one XY control.
    TSrcVar* otherSource = other.second ? other.module->mpSrcVar2 : other.module->mpSrcVar;
    from->second = TAutomationEntry{old, other.module, other.second};
    to->second = TAutomationEntry{newId, module, second};
    source->mAutomationId = newId;
    if (otherSource != nullptr) {
        otherSource->mAutomationId = old;
    }
}

namespace {

void NumberControl(TSModul* structure, TSModul* control, int32_t& counter, bool undoable) {
    const bool xy = control->mType == MT_XY;
    TEnsemble* ensemble = control->mpEnsemble;
    if (undoable && ensemble != nullptr) {
        ensemble->GetUndoManager().Execute(std::make_unique<ChangeAutomationIdCmd>(control, counter, false));
        // Moves on by the same amount as the direct way below, so numbering with and without undo
        // gives the same ids.
        counter += xy ? 2 : 1;
        return;
    }
    TInstr* instrument = structure->mpInstr;
    if (instrument != nullptr) {
        // An XY control at counter 5 gets 5 and 6, and the next control starts at 7. The counter
        // also moves on when the structure has no instrument.
        instrument->SetAutomationId(control, counter, false);
        if (xy) {
            instrument->SetAutomationId(control, counter + 1, true);
        }
    }
    counter += xy ? 2 : 1;
}

// The children of a structure that take numbers, in the order they take them: panel values and
// macros, in slot order or by name.
std::vector<TSModul*> ChildrenToNumber(const TSModul& structure, bool byName) {
    std::vector<TSModul*> children;
    for (int i = 0; i < structure.mNumChildren; ++i) {
        TSModul* child = structure.mppChild[i];
        // Empty slots and other kinds of module are left out, along with whatever they contain.
        if (child != nullptr && (child->IsPanelValueType() || child->mType == MT_Macro)) {
            children.push_back(child);
        }
    }
    if (byName) {
        // Byte-wise; equal names keep their order.
        std::stable_sort(children.begin(), children.end(), [](const TSModul* a, const TSModul* b) {
            return std::strcmp(a->mName.GetText(), b->mName.GetText()) < 0;
        });
    }
    return children;
}

// Numbers the controls below the structure, each macro's controls where the macro stands in its
// structure's order. The order by name is not the slots' order, so this walk keeps its own path.
void NumberChildren(TSModul* structure, int32_t& counter, bool undoable, bool byName) {
    // One structure on the way down: its children in numbering order and the index of the next one
    // to take.
    struct Level {
        TSModul* structure;
        std::vector<TSModul*> children;
        std::size_t next;
    };
    std::vector<Level> path;
    if (structure != nullptr && structure->mppChild != nullptr)
        path.push_back({structure, ChildrenToNumber(*structure, byName), 0});
    while (!path.empty()) {
        Level& level = path.back();
        if (level.next == level.children.size()) {
            path.pop_back();
            continue;
        }
        // The index moves on before a macro's level is pushed, as the push may move the vector's
        // elements and leave the reference dangling. For a knob A, a macro holding B and C, then a
        // knob D, the order is A, B, C, D.
        TSModul* child = level.children[level.next++];
        if (child->mType != MT_Macro) {
            NumberControl(level.structure, child, counter, undoable);
        } else if (child->mppChild != nullptr) {
            path.push_back({child, ChildrenToNumber(*child, byName), 0});
        }
    }
}

} // namespace

// The counter enters with the first number to give and leaves with the next unused one, so a
// caller can carry it on to another structure.
void NumberAutomationIds(TSModul* structure, int32_t& counter, bool undoable) {
    NumberChildren(structure, counter, undoable, false);
}

void NumberAutomationIdsByName(TSModul* structure, int32_t& counter, bool undoable) {
    NumberChildren(structure, counter, undoable, true);
}

// ---------------------------------------------------------------------------------------------
// Sends and receive terminals

bool TInstr::IsNoSendName(const TStr& name) {
    // Three ways to say "no Send": an empty name, kNoSendName and "None". RegisterSend replaces
    // such names, and the searches by name refuse them.
    return name.IsEmpty() || std::strcmp(name.GetText(), kNoSendName) == 0 ||
           std::strcmp(name.GetText(), "None") == 0;
}

int32_t TInstr::SendIdOf(const TSModul* send) {
    // The id is kept in the source variable, and 0 means none. For a Send without that variable
    // SetSendIdOf does nothing, so its id stands in the map alone.
    return send->mpSrcVar != nullptr ? send->mpSrcVar->mAutomationAux : 0;
}

void TInstr::SetSendIdOf(TSModul* send, int32_t id) {
    if (send->mpSrcVar != nullptr) {
        send->mpSrcVar->mAutomationAux = id;
    }
}

bool TInstr::IsRegisteredSend(const TSModul* send) const {
    // By value: the entry is found even when the Send's id was changed behind the map's back.
    return send != nullptr && std::any_of(mSends.begin(), mSends.end(),
                                          [send](const auto& entry) { return entry.second == send; });
}

bool TInstr::SendNameExists(const TStr& name) const {
    return std::any_of(mSends.begin(), mSends.end(), [&name](const auto& entry) {
        const TStr& other = entry.second->mName;
        // Equal lengths are checked first, so the byte comparison stays within both texts. Upper
        // and lower case count as different.
        return other.GetLength() == name.GetLength() &&
               std::memcmp(other.GetText(), name.GetText(), static_cast<size_t>(name.GetLength())) == 0;
    });
}

TStr TInstr::NewSendName(const TStr& base) const {
    const TStr stem = IsNoSendName(base) ? TStr(kNewSendName) : base;
    if (!SendNameExists(stem)) {
        return stem;
    }
    // A free stem is returned unchanged above. If "Out" and "Out 1" are taken, the result is "Out
    // 2". The loop ends because the map holds a finite number of names.
    for (int32_t i = 1;; ++i) {
        const TStr candidate("%s %d", stem.GetText(), i);
        if (!SendNameExists(candidate)) {
            return candidate;
        }
    }
}

void TInstr::RegisterSend(TSModul* send) {
    if (send == nullptr || IsRegisteredSend(send)) {
        return;
    }
    // Must come before the Send enters the map, or it would find its own name there and be
    // renamed.
    if (IsNoSendName(send->mName) || SendNameExists(send->mName)) {
        send->mName = NewSendName(send->mName);
    }
    int32_t id = SendIdOf(send);
    // The counter is raised first, so a replacement id lies above the one brought along. With ids
    // 1 to 4 held and the counter at 4, a pasted Send carrying 3 gets 5.
    if (id > 0) {
        mLastSendId = std::max(mLastSendId, id);
    }
    // A Send without an id, or with one that another Send holds (pasted from elsewhere), gets the
    // next free id: every registered Send must be in the map, or Receives would not find it.
    if (id <= 0 || mSends.count(id) != 0) {
        do {
            ++mLastSendId;
        } while (mSends.count(mLastSendId) != 0);
        id = mLastSendId;
        SetSendIdOf(send, id);
    }
    mSends[id] = send;
}

void TInstr::UnregisterSend(const TSModul* send) {
    std::erase_if(mSends, [send](const auto& entry) { return entry.second == send; });
}

TSModul* TInstr::FindSendByName(const TStr& name) const {
    if (IsNoSendName(name)) {
        return nullptr;
    }
    // Runs in id order, so among equal names the Send with the lowest id is found.
    for (const auto& [id, send] : mSends) {
        if (!IsNoSendName(send->mName) && send->mName == name) {
            return send;
        }
    }
    return nullptr;
}

TSModul* TInstr::GetSendByIndex(int32_t n) const {
    if (n < 0 || n >= static_cast<int32_t>(mSends.size())) {
        return nullptr;
    }
    // Position n counts in id order, not in the order of registration, so removing a Send moves
    // the later ones down by one.
    return std::next(mSends.begin(), n)->second;
}

int32_t TInstr::CountSends(bool eventOnly) const {
    if (!eventOnly) {
        return static_cast<int32_t>(mSends.size());
    }
    return static_cast<int32_t>(std::count_if(mSends.begin(), mSends.end(),
                                              [](const auto& entry) { return !entry.second->IsAudio(); }));
}

void TInstr::OfferSendsToReceiveTerminal(TSModul* receive, bool select) {
    // The Receive must already have been added with AddReceiveTerminal, and nothing is offered
    // while mReading is 1.
    if (receive == nullptr || !IsReceiveTerminal(receive) || mReading == 1) {
        return;
    }
    const ReceiveTerminalCtrlData* list = receive->GetReceiveList();
    if (list == nullptr) {
        return;
    }
    int32_t position = 0;
    for (const auto& entry : mSends) {
        // The Send's place in id order, or the end of a list that holds fewer entries.
        const int index = std::min(position++, static_cast<int32_t>(list->mEntries.size()));
        // The list's size is read again for each Send, since an insertion can lengthen the list
        // and so let the next index go further.
        receive->InsertReceiveEntry(entry.second, index, select ? 1 : 0);
    }
}

void TInstr::ListSendsForOldReceives() {
    for (TSModul* receive : mReceives) {
        ReceiveTerminalCtrlData* list = receive->GetReceiveList();
        // A Receive made here (version 0) or read with its list keeps what it has.
        if (list == nullptr || receive->mFileVersion <= 0 ||
            receive->mFileVersion > ReceiveTerminalCtrlData::kLastVersionWithout || !list->mEntries.empty()) {
            continue;
        }
        for (const auto& entry : mSends) {
            // Appended in id order, the same order GetSendByIndex uses, so a position in this list
            // and an index there name the same Send.
            list->AppendEntry(1, entry.second->mName);
        }
        // Has to wait until the list is filled, because the position refers to its entries.
        receive->SelectSendOfPosition();
    }
}

void TInstr::AddReceiveTerminal(TSModul* receive) {
    if (receive == nullptr || IsReceiveTerminal(receive)) {
        return;
    }
    if (receive->mSendName.IsEmpty()) {
        // An empty name would not match the label kNoSendName, so unconnected Receives are given
        // that one spelling.
        receive->mSendName = kNoSendName;
    }
    mReceives.push_back(receive);
}

void TInstr::RemoveReceiveTerminal(const TSModul* receive) {
    std::erase(mReceives, receive);
}

bool TInstr::IsReceiveTerminal(const TSModul* receive) const {
    return std::find(mReceives.begin(), mReceives.end(), receive) != mReceives.end();
}

TSModul* TInstr::FindReceiveTerminal(const TStr& label, int32_t n) const {
    if (n < 0) {
        return nullptr;
    }
    for (TSModul* receive : mReceives) {
        // n counts matches, not places: it is lowered just when the label fits. With the names A,
        // B, A, the label A and n = 1 give the third Receive.
        if (receive->mSendName == label && n-- == 0) {
            return receive;
        }
    }
    return nullptr;
}

TSModul* TInstr::FindTerminalByLabel(const TStr& name, int n) const {
    // Refuses the names that mean no Send, so it does not return unconnected Receives, which
    // FindReceiveTerminal does find under kNoSendName.
    return IsNoSendName(name) ? nullptr : FindReceiveTerminal(name, n);
}

TSModul* TInstr::GetReceiveTerminal(int32_t n) const {
    return n >= 0 && n < static_cast<int32_t>(mReceives.size()) ? mReceives[static_cast<std::size_t>(n)]
                                                                : nullptr;
}

void TInstr::RefreshReceiveTerminals() {
    for (TSModul* receive : mReceives) {
        receive->UpdatePanelViews(0x7FFFFFFF);
    }
}

// ---------------------------------------------------------------------------------------------
// Control ids and the rest

int32_t TInstr::TakeNextControlId(bool advance) {
    const int32_t id = mNextControlId;
    // Without advance this is a look ahead: the next call returns the same id again.
    if (advance) {
        ++mNextControlId;
    }
    return id;
}

void TInstr::AddStartStopModule(TModuleMem* record) {
    // Without an engine the record is not noted anywhere here, so the call has to come once the
    // engine exists.
    if (mpEnsemble != nullptr && mpEnsemble->GetEngine() != nullptr) {
        mpEnsemble->GetEngine()->AddStartStopModule(record);
    }
}
