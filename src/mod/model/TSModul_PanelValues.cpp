// Panel control values and the property accessors of the properties pages.
#include "TSModul.h"

#include "AudioProcessingLink.h"
#include "CtrlData.h"
#include "GrainSettings.h"
#include "TreeWalk.h"
#include "MonoModifierRoutines.h"
#include "PanelValues.h"
#include "RealtimeScope.h"
#include "TEnsemble.h"
#include "TInPort.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSrcVar.h"
#include "DocumentObserver.h"

#include <algorithm>

namespace {
constexpr int kButtonToggle = 3;
constexpr int kButtonTrigger = 1;
constexpr int kButtonGate = 2;
// The grain resolution of the Grain Cloud page.
constexpr int32_t kMinGrainResolution = 1;
constexpr int32_t kMaxGrainResolution = 128;
// Panel view update codes: a new value, and changed list entries or settings.
constexpr int32_t kViewValue = 2;
// Only bit 31 is set. The constant is written unsigned and then cast because the value does not
// fit a positive int32_t.
constexpr int32_t kViewSettings = static_cast<int32_t>(0x80000000u);
constexpr float kRangeUnset = 0.0f;

// The value to store: the Snap Value keeps any float, every other type its quantised form.
float Quantised(const TSrcVar& source, float value) {
    if (source.mpModule->mType == MT_SnapValue) return value;
    // The trip to a position and back puts the value on one of the positions the control can take,
    // so a value between two of them is not stored as given.
    return source.MidiToValue(source.ValueToMidi(value));
}

// The level that Mtr and Lvl keep in output 1 (voice 0); 0.0 without output storage.
float StoredLevel(const TSModul& module) {
    if (module.mpMem == nullptr) return 0.0f;
    const float* level = module.mpMem->OutputValue(1);
    return level != nullptr ? *level : 0.0f;
}

// A panel-control change that snapshots take part in marks the instrument's current snapshot changed.
void MarkInstrumentChanged(TSModul& module, const TSrcVar& source) {
    // All three conditions must hold: the module is a panel control, its source is not isolated
    // from snapshots, and there is an instrument to mark.
    if (module.IsPanelControlType() && !source.mSnapIsolate && module.mpInstr != nullptr)
        module.mpInstr->mChanged = 1;
}

// Whether a 7-bit position is the one the control stands at (a toggle Button only reacts to
// the press, 64 and above; a trigger Button to every position).
bool IsPositionCurrent(const TSModul& module, const TSrcVar& source, int32_t position) {
    // The result decides whether SetControlStep ignores a position. A gate Button drops repeats of
    // its current position, a toggle Button drops everything below 64, and a trigger Button drops
    // nothing. An unknown mode is handled like a trigger.
    if (module.mType == MT_Button) {
        switch (module.mButtonMode) {
        case kButtonGate:
            return position == source.ValueToMidi(source.mValue);
        case kButtonToggle:
            return position < 64;
        case kButtonTrigger:
        default:
            return false;
        }
    }
    return position == source.ValueToMidi(source.mValue);
}

// The update is asked for from the ensemble's top module, and from the given module only when
// there is no top module. Without an ensemble or an audio processing controller nothing happens.
void RequestProcessingUpdate(TSModul& module) {
    TEnsemble* ensemble = module.mpEnsemble;
    if (ensemble == nullptr) return;
    if (IAudioProcessing* controller = GetAudioProcessing(ensemble))
        controller->UpdateProcessing(ensemble->mpTopModule != nullptr ? ensemble->mpTopModule : &module);
}

} // namespace

// The common path for a new value of the first value source. It stores the quantised value,
// updates the MIDI record and the source, then either reselects a route or writes output 0,
// depending on the type, and last redraws the views and marks the instrument changed. Missing
// memory, module or source makes it do nothing.
void SetModuleSourceValue(TModuleMem* mem, float value, uint32_t flags, bool force) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mpModule->mpSrcVar == nullptr) return;
    TSModul& module = *mem->mpModule;
    TSrcVar& source = *module.mpSrcVar;
    // Without force a value at the position already held ends here, so no output is written and
    // the snapshot is not marked changed.
    if (!force && source.IsSamePosition(value)) return;
    // The value has to be stored before the calls below, because they are not handed it and work
    // from the source.
    source.mValue = Quantised(source, value);
    module.CopyMidiValueToRecord();
    source.UpdateAfterChange(flags);
    switch (module.mType) {
    case MT_Receive:
    case MT_Switch:
        // These two types write no output here. Their position chooses which Send or input is
        // heard, so the connection changes instead.
        module.SelectRouteOfPosition();
        break;
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_XY:
    case MT_MultiPicture:
    case MT_Controller:
    case MT_SelPolyAT:
        // The output gets the value as the source gives it after quantising, not the argument,
        // which may lie between two positions.
        mem->SetOutput(0, source.GetModuleValue());
        break;
    default:
        break;
    }
    module.UpdatePanelViews(kViewValue);
    MarkInstrumentChanged(module, source);
}

// The counterpart for the second value source, which feeds output 1. There is no force argument;
// instead a MultiPicture takes every value, even one at its present position.
void SetModuleSourceValue2(TModuleMem* mem, float value, uint32_t flags) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mpModule->mpSrcVar2 == nullptr) return;
    TSModul& module = *mem->mpModule;
    TSrcVar& source = *module.mpSrcVar2;
    if (module.mType != MT_MultiPicture && source.IsSamePosition(value)) return;
    source.mValue = Quantised(source, value);
    source.UpdateAfterChange(flags);
    mem->SetOutput(1, source.GetModuleValue());
    module.UpdatePanelViews(kViewValue);
    MarkInstrumentChanged(module, source);
}

void TSModul::SelectSendOfPosition() {
    // Position p counts from the end of the list of Sends; without a value source it is 0.
    const int32_t p = mpSrcVar != nullptr ? mpSrcVar->ValueToMidi(mpSrcVar->mValue) : 0;
    const int32_t count = mpSrcVar != nullptr ? mpSrcVar->GetNumEntries() : 0;
    // A negative index means that the position names no entry. It then leads to the same result as
    // a missing list, a missing instrument or a label without a Send: the module gets the name
    // kNoSendName.
    const int index = ReceiveListIndex(p, count);
    const ReceiveTerminalCtrlData* list = GetReceiveList();
    const TSModul* send = index >= 0 && list != nullptr && mpInstr != nullptr
                              ? mpInstr->FindSendByName(list->ShownLabel(index))
                              : nullptr;
    mSendName = send != nullptr ? send->mName : TStr(kNoSendName);
}

void TSModul::SelectRouteOfPosition() {
    // Inside a realtime scope the route is not changed, only noted as pending, and
    // ApplyPendingRoute does the work later. The flag carries no position, so several changes
    // before that call end in one selection for the latest value.
    if (TRealtimeScope::Active()) {
        mRoutePending.store(1, std::memory_order_release);
        if (mpEnsemble != nullptr) mpEnsemble->NoteRouteUpdates();
        return;
    }
    if (mType == MT_Receive)
        SelectSendOfPosition();
    else if (mType == MT_Switch)
        SelectInputOfPosition();
    else
        return;
    // Only a Receive or a Switch gets this far. The mark comes after the selection, so that it
    // covers the new route.
    MarkOutputTargetsChanged();
}

bool TSModul::ApplyPendingRoute() {
    // The flag is cleared before the work starts, so a request arriving meanwhile sets it again
    // and is met by the next call instead of being lost. The exchange pairs with the release store
    // in SelectRouteOfPosition. Call this outside a realtime scope, otherwise the selection below
    // would only set the flag again.
    if (mRoutePending.exchange(0, std::memory_order_acq_rel) == 0) return false;
    SelectRouteOfPosition();
    // The properties page shows the Send a Receive listens to.
    if (mType == MT_Receive && mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr)
        mpEnsemble->mpObserver->RefreshProperties(this);
    return true;
}

void TSModul::SelectInputOfPosition() {
    if (mpSrcVar == nullptr) return;
    // Positions count from the last input. With 4 inputs, position 4 selects input 0 and position
    // 1 selects input 3, while position 0 or 5 matches none and deselects them all.
    const int32_t p = mpSrcVar->ValueToMidi(mpSrcVar->mValue);
    for (int i = 0; i < mNumInPorts; ++i) {
        TInPort* input = mppInPort[i];
        if (input == nullptr) continue;
        if (p == mNumInPorts - i)
            input->Select();
        else
            input->Deselect();
    }
}

// ---------------------------------------------------------------------------------------------
// Setting values

int TSModul::SetControlStep(int32_t position, bool rebuild, bool force) {
    // Sets the first value source from a position and returns 0 when the position is ignored,
    // otherwise 1. With force the test for the current position is skipped, and force is passed on
    // so that SetModuleSourceValue does not drop the value either.
    TSrcVar* source = mpSrcVar;
    if (mpMem == nullptr || source == nullptr) return 0;
    // The ensemble's OSC connection learn is offered the value source with the OSC networking.
    if (!force && IsPositionCurrent(*this, *source, position)) return 0;
    // The instrument captures its current values first with the snapshot part of the document.
    float value = source->MidiToValue(position);
    if (mType == MT_Button && mButtonMode == kButtonToggle) {
        // Only position 64 flips the toggle. The check is also needed with force, which skips the
        // earlier filter for positions below 64.
        if (position != 64) return 0;
        // The new value comes from the stored one and not from the position: 0.5 or more goes to
        // 0.0, anything lower goes to 0.5.
        value = source->mValue >= 0.5f ? 0.0f : 0.5f;
    }
    SetModuleSourceValue(mpMem, value, kSourceUpdateAll, force);
    // Only types that select a route change the processing structure, and the caller can hold the
    // update back with rebuild set to false.
    if (IsRouteSelectorType(mType) && rebuild) RequestProcessingUpdate(*this);
    if (mType == MT_Receive && mpEnsemble != nullptr && mpEnsemble->mpObserver != nullptr)
        mpEnsemble->mpObserver->RefreshProperties(this);
    // A Snapshot module recalls the snapshot of its new position: the positions count the used
    // slots of the current bank from the last one (the top entry is the highest position).
    if (mType == MT_Snapshot && mpInstr != nullptr) {
        const int32_t row = mpInstr->GetCurrentBankRow();
        const int32_t used = mpInstr->CountUsedSnapshots(row);
        // With 3 used slots, position 3 gives index 0 and position 1 gives index 2. Positions 0
        // and 4 recall nothing.
        if (position >= 1 && position <= used) {
            const int32_t slot = mpInstr->GetSlotOfUsedIndex(row, used - position);
            if (slot >= 0) mpInstr->RecallSnapshot(slot);
        }
    }
    UpdatePanelViews(kViewValue);
    return 1;
}

void TSModul::SetControlStep2(int32_t position) {
    TSrcVar* source = mpSrcVar2;
    if (mpMem == nullptr || source == nullptr) return;
    // A MultiPicture is let through at an unchanged position, matching the exception in
    // SetModuleSourceValue2.
    if (mType != MT_MultiPicture && position == source->ValueToMidi(source->mValue)) return;
    SetModuleSourceValue2(mpMem, source->MidiToValue(position), kSourceUpdateAll);
    UpdatePanelViews(kViewValue);
}

// Applies a value left pending in the value sources and returns whether one was sent. A Snapshot
// returns before the marker is put back, so its pending value is left untouched.
bool TSModul::ResendSourceValues() {
    TSrcVar* source = mpSrcVar;
    if (source == nullptr || mpMem == nullptr) return false;
    bool sent = false;
    switch (mType) {
    case MT_Receive:
    case MT_List:
    case MT_Switch:
        // For these list types a pending value equal to the current one is not sent; the end of
        // the method just clears it.
        if (source->HasPendingValue() && source->mPendingValue != source->mValue) {
            SetModuleSourceValue(mpMem, source->mPendingValue, kSourceUpdateAll, false);
            sent = true;
        }
        break;
    case MT_XY:
        if (source->HasPendingValue()) {
            SetModuleSourceValue(mpMem, source->mPendingValue, kSourceUpdateAll, false);
            sent = true;
        }
        if (mpSrcVar2 != nullptr && mpSrcVar2->HasPendingValue()) {
            SetModuleSourceValue2(mpMem, mpSrcVar2->mPendingValue, kSourceUpdateAll);
            // The second source needs its own reset here, because the one at the end of the method
            // covers only the first.
            mpSrcVar2->mPendingValue = mpSrcVar2->PendingMarker();
            sent = true;
        }
        break;
    case MT_Snapshot:
        return false;
    case MT_SnapValue:
        if (source->HasPendingValue()) {
            // The pending value is stored directly, without a quantising step, since a Snap Value
            // keeps any float. It then goes to output 0 and to all voices.
            source->mValue = source->mPendingValue;
            CopyMidiValuesToRecord();
            mpMem->SetOutput(0, source->mValue);
            mpMem->SendToAllVoices(0, source->mValue);
            sent = true;
        }
        break;
    default:
        if (source->HasPendingValue()) {
            SetModuleSourceValue(mpMem, source->mPendingValue, kSourceUpdateAll, false);
            sent = true;
        }
        break;
    }
    // Putting the marker back takes the value out of the pending state, so that the next call does
    // not send it again.
    source->mPendingValue = source->PendingMarker();
    return sent;
}

void TSModul::ResendSourceValuesInTree() {
    treewalk::Walk(this, [](TSModul& module) {
        // The walk covers the whole tree, but only selected modules resend; an unselected one
        // keeps its pending value.
        if (module.mSelected != 0) module.ResendSourceValues();
    });
}

void TSModul::SetSnapIsolate(bool isolate) {
    if (!IsSnapIsolateType(mType) || mpSrcVar == nullptr) return;
    // The instrument's list of snapshot participants follows with the snapshot part.
    mpSrcVar->mSnapIsolate = isolate;
    CopyMidiValuesToRecord();
}

bool TSModul::GetSnapIsolate() const {
    return mpSrcVar != nullptr && mpSrcVar->mSnapIsolate;
}

void TSModul::SetButtonMode(int32_t mode) {
    // The mode is stored as given. IsPositionCurrent treats anything other than gate and toggle as
    // a trigger.
    mButtonMode = mode;
    UpdatePanelViews(kViewSettings);
}

// ---------------------------------------------------------------------------------------------
// Properties

namespace {

bool UsesRangeSetters(int32_t type) {
    return HasValueRange(type);
}

// Shared by the four range setters. Types with a value range go through the source's own setters,
// the others have the field written directly, and in both cases the MIDI record is brought up to
// date afterwards.
void SetRangeEnd(TSModul& module, TSrcVar* source, float value, bool high) {
    if (source == nullptr) return;
    if (UsesRangeSetters(module.mType)) {
        if (high)
            source->SetRangeHigh(value);
        else
            source->SetRangeLow(value);
    } else if (high) {
        source->mRangeHigh = value;
    } else {
        source->mRangeLow = value;
    }
    module.CopyMidiValuesToRecord();
}

void Refresh(TSModul& module) {
    // The derived values come first so that the views redraw from the new ones.
    module.UpdateDerivedValues();
    module.UpdatePanelViews(kViewSettings);
}

} // namespace

void TSModul::SetRangeMax(float value) {
    // Without a value source SetRangeEnd does nothing, yet the refresh still runs.
    SetRangeEnd(*this, mpSrcVar, value, true);
    Refresh(*this);
}

float TSModul::GetRangeMax() const {
    return mpSrcVar != nullptr ? mpSrcVar->mRangeHigh : kRangeUnset;
}

void TSModul::SetRangeMin(float value) {
    SetRangeEnd(*this, mpSrcVar, value, false);
    // A Constant is named after the value it holds.
    if (mType == MT_Constant && mpSrcVar != nullptr) {
        // The name is made from the stored low end, so it has to follow SetRangeEnd. With %G a
        // value of 3.0 gives "3" and 0.5 gives "0.5".
        Rename(TStr("%G", static_cast<double>(mpSrcVar->mRangeLow)));
    }
    Refresh(*this);
}

float TSModul::GetRangeMin() const {
    return mpSrcVar != nullptr ? mpSrcVar->mRangeLow : kRangeUnset;
}

void TSModul::SetRangeMax2(float value) {
    // The same path as for the first source, with a null second source again leaving only the
    // refresh.
    SetRangeEnd(*this, mpSrcVar2, value, true);
    Refresh(*this);
}

float TSModul::GetRangeMax2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mRangeHigh : kRangeUnset;
}

void TSModul::SetRangeMin2(float value) {
    SetRangeEnd(*this, mpSrcVar2, value, false);
    Refresh(*this);
}

float TSModul::GetRangeMin2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mRangeLow : kRangeUnset;
}

void TSModul::SetMouseResolution(int32_t value) {
    // The resolution shares the field mMidiHigh with the MIDI upper limit, so setting one
    // overwrites the other. It is kept at 1 or more: a request for 0 stores 1.
    if (mpSrcVar != nullptr) mpSrcVar->mMidiHigh = std::max<int32_t>(value, 1);
    Refresh(*this);
}

int32_t TSModul::GetMouseResolution() const {
    // Without a value source the answer is 0, a number that SetMouseResolution never stores.
    return mpSrcVar != nullptr ? mpSrcVar->mMidiHigh : 0;
}

void TSModul::SetMouseResolution2(int32_t value) {
    if (mpSrcVar2 != nullptr) mpSrcVar2->mMidiHigh = std::max<int32_t>(value, 1);
    Refresh(*this);
}

int32_t TSModul::GetMouseResolution2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mMidiHigh : 0;
}

void TSModul::SetNumSteps(int32_t value) {
    // The count goes through the source's setter and not into a field, because step count and step
    // size describe the same division of the range.
    if (mpSrcVar != nullptr) mpSrcVar->SetNumSteps(value);
    Refresh(*this);
}

int32_t TSModul::GetNumSteps() const {
    return mpSrcVar != nullptr ? mpSrcVar->GetNumSteps() : 0;
}

void TSModul::SetNumSteps2(int32_t value) {
    if (mpSrcVar2 != nullptr) mpSrcVar2->SetNumSteps(value);
    Refresh(*this);
}

int32_t TSModul::GetNumSteps2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->GetNumSteps() : 0;
}

void TSModul::SetStepSize(double value) {
    // A size of 0.5 over a range from -1 to 1 stands for 4 steps.
    if (mpSrcVar != nullptr) mpSrcVar->SetStepSize(value);
    Refresh(*this);
}

double TSModul::GetStepSize() const {
    return mpSrcVar != nullptr ? mpSrcVar->mStepSize : 0.0;
}

void TSModul::SetStepSize2(double value) {
    if (mpSrcVar2 != nullptr) mpSrcVar2->SetStepSize(value);
    Refresh(*this);
}

double TSModul::GetStepSize2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mStepSize : 0.0;
}

void TSModul::SetDefaultValue(float value) {
    // The default is stored as given, without a limit to the range. Derived values are not
    // recomputed; only the views are redrawn.
    if (mpSrcVar != nullptr) mpSrcVar->mDefault = value;
    UpdatePanelViews(kViewSettings);
}

float TSModul::GetDefaultValue() const {
    return mpSrcVar != nullptr ? mpSrcVar->mDefault : 0.0f;
}

void TSModul::SetDefaultValue2(float value) {
    if (mpSrcVar2 != nullptr) mpSrcVar2->mDefault = value;
    UpdatePanelViews(kViewSettings);
}

float TSModul::GetDefaultValue2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->mDefault : 0.0f;
}

void TSModul::SetMidiUpperLimit(int32_t value) {
    if (mpSrcVar == nullptr) return;
    // The limit is held to 1 to 127 and then kept above the lower limit, which does not move. With
    // a lower limit of 60, a request for 40 is stored as 61.
    mpSrcVar->mMidiHigh = std::clamp<int32_t>(value, 1, 127);
    if (mpSrcVar->mMidiLow >= mpSrcVar->mMidiHigh) mpSrcVar->mMidiHigh = mpSrcVar->mMidiLow + 1;
    CopyMidiValuesToRecord();
}

int32_t TSModul::GetMidiUpperLimit() const {
    // Without a value source the two limit getters answer 127 and 0, the full span of MIDI values.
    return mpSrcVar != nullptr ? mpSrcVar->mMidiHigh : 127;
}

void TSModul::SetMidiLowerLimit(int32_t value) {
    if (mpSrcVar == nullptr) return;
    // Here the lower limit wins and pushes the upper one up: with an upper limit of 100, a request
    // for 110 stores 110 and 111. Stopping at 126 leaves room for an upper limit of 127.
    mpSrcVar->mMidiLow = std::clamp<int32_t>(value, 0, 126);
    if (mpSrcVar->mMidiLow >= mpSrcVar->mMidiHigh) mpSrcVar->mMidiHigh = mpSrcVar->mMidiLow + 1;
    CopyMidiValuesToRecord();
}

int32_t TSModul::GetMidiLowerLimit() const {
    return mpSrcVar != nullptr ? mpSrcVar->mMidiLow : 0;
}

void TSModul::SetDefaultEntry(int32_t entry) {
    if (mpSrcVar == nullptr) return;
    const int32_t count = mpSrcVar->GetNumEntries();
    // An empty list is handled apart because the formula below divides by the count.
    if (count <= 0) {
        mpSrcVar->mDefault = 0.0f;
        return;
    }
    // Entry 0 means "none" and entries count from 1. In a list of 4, entry 1 is stored as 4/4 =
    // 1.0, entry 4 as 1/4 = 0.25 and "none" as 5/4 = 1.25.
    const int32_t d = std::clamp<int32_t>(entry, 0, count);
    // Positions count from the end of the list; "none" lies one past it.
    mpSrcVar->mDefault = static_cast<float>(count - d + 1) / static_cast<float>(count);
}

int32_t TSModul::GetDefaultEntry() const {
    if (mpSrcVar == nullptr) return 0;
    const int32_t count = mpSrcVar->GetNumEntries();
    if (count <= 0) return 0;
    // The reverse of SetDefaultEntry. In a list of 4, position 4 gives entry 1, position 1 gives
    // entry 4 and position 5 gives 0 for "none". Position 0 works out as 5 and is clamped to 4.
    const int32_t stored = mpSrcVar->ValueToMidi(mpSrcVar->mDefault);
    // The test has to come before the subtraction, which could overflow with a very large negative
    // position.
    if (stored < 0 || stored > count + 1) return 0; // not a stored entry (or not a number)
    return std::clamp<int32_t>(count - stored + 1, 0, count);
}

// ---------------------------------------------------------------------------------------------
// Words of the value source for the properties pages

int32_t TSModul::GetPerSecond() const {
    return mpSrcVar != nullptr ? mpSrcVar->mPerSecond : 0;
}

void TSModul::SetPerSecond(int32_t rate) {
    if (mpSrcVar == nullptr) return;
    // The rate is stored for every type, but only an Iteration with its limit switched on and with
    // voice memory has running state to update.
    mpSrcVar->mPerSecond = rate;
    // A limited Iteration counts its events at this rate in the state of each voice.
    if (mpSrcVar->mLimitSpeed == 0 || mType != MT_Iteration || mpMem == nullptr) return;
    // Each voice holds its own copy of the rate as a float, and a voice without that storage is
    // passed over.
    for (int v = 0; v < mpMem->mNumVoices; ++v)
        if (float* state = mpMem->OutputValue(kIterationRate, v)) *state = static_cast<float>(rate);
}

bool TSModul::GetLimSpeed() const {
    return mpSrcVar != nullptr && mpSrcVar->mLimitSpeed != 0;
}

void TSModul::SetLimSpeed(bool on) {
    if (mpSrcVar == nullptr) return;
    // The flag must be set before the input definitions are updated, since they depend on it.
    mpSrcVar->mLimitSpeed = on ? 1 : 0;
    // The input that takes the events is served by another routine with the limit.
    UpdateInPortDefinitions();
}

int32_t TSModul::GetSwitchOption() const {
    return mpSrcVar != nullptr ? mpSrcVar->mSwitchOffEnabled : 0;
}

void TSModul::SetSwitchOption(int32_t value) {
    if (mpSrcVar == nullptr) return;
    mpSrcVar->mSwitchOffEnabled = value;
    UpdatePanelViews(kViewSettings);
}

bool TSModul::GetButtonOffFlag() const {
    // The flag has no field of its own: any default value above 0 counts as on, so SetDefaultValue
    // changes it too.
    return mpSrcVar != nullptr && mpSrcVar->mDefault > 0.0f;
}

void TSModul::SetButtonOffFlag(bool on) {
    if (mpSrcVar != nullptr) mpSrcVar->mDefault = on ? 1.0f : 0.0f;
}

int32_t TSModul::GetMidiCtrlOption() const {
    return mpSrcVar != nullptr ? mpSrcVar->mMidiOutDisabled : 0;
}

void TSModul::SetMidiCtrlOption(int32_t value) {
    if (mpSrcVar == nullptr) return;
    // The option goes unchanged into a field whose sense is "disabled", so a nonzero value stands
    // for output switched off.
    mpSrcVar->mMidiOutDisabled = value;
    CopyMidiValuesToRecord();
}

int32_t TSModul::GetGrainCorrection() const {
    return mpVoiceAux != nullptr ? mpVoiceAux->correction : 0;
}

int32_t TSModul::GetPJStatic() const {
    return mpVoiceAux != nullptr ? mpVoiceAux->pjStatic : 0;
}

int32_t TSModul::GetEventThru() const {
    // Without a value source this answers 1, unlike the neighbouring getters, which answer 0.
    return mpSrcVar != nullptr ? mpSrcVar->mSnapValueLegacy : 1;
}

int32_t TSModul::GetGrainCurveA() const {
    return mpVoiceAux != nullptr ? mpVoiceAux->attackSharpness : 0;
}

void TSModul::SetGrainCurveA(int32_t value) {
    // The sharpness is handed to the table fill and not written to the field here, because the
    // curve is held as a table that has to match it.
    if (mpVoiceAux != nullptr) mpVoiceAux->FillRisingTable(value);
}

int32_t TSModul::GetGrainCurveB() const {
    return mpVoiceAux != nullptr ? mpVoiceAux->decaySharpness : 0;
}

void TSModul::SetGrainCurveB(int32_t value) {
    if (mpVoiceAux != nullptr) mpVoiceAux->FillFallingTable(value);
}

int32_t TSModul::GetGrainResolution() const {
    return mpVoiceAux != nullptr ? mpVoiceAux->maxGrains : GrainSettings::kDefaultMaxGrains;
}

void TSModul::SetGrainResolution(int32_t value) {
    // Requests are held to 1 to 128, so 0 becomes 1 and 500 becomes 128.
    if (mpVoiceAux != nullptr)
        mpVoiceAux->maxGrains = std::clamp(value, kMinGrainResolution, kMaxGrainResolution);
}

int32_t TSModul::GetLampOption() const {
    return mpSrcVar != nullptr ? mpSrcVar->mContinuous : 0;
}

void TSModul::SetLampOption(int32_t value) {
    if (mpSrcVar != nullptr) mpSrcVar->mContinuous = value;
}

// ---------------------------------------------------------------------------------------------
// Input values for the views

float TSModul::GetInputValue(int32_t voice, int32_t input) const {
    const TModuleMem* mem = mpMem;
    // The order of the tests matters: the memory, the input table and the index range must be
    // known good before the input's own pointer is read.
    if (mem == nullptr || mem->mppInputs == nullptr || input < 0 || input >= mem->mNumInputs ||
        mem->mppInputs[input] == nullptr)
        return 0.0f;
    // With a single voice the voice number is ignored, so a view asking for voice 5 still gets the
    // value. With several voices a number out of range gives 0.0.
    if (mem->mNumVoices <= 1) return mem->mppInputs[input][0];
    if (voice < 0 || voice >= mem->mNumVoices) return 0.0f;
    return mem->mppInputs[input][voice];
}

float TSModul::GetInputValueOfCurrentVoice(int32_t input) const {
    // Without an instrument voice 0 is read. A voice number that does not fit the memory is caught
    // in GetInputValue.
    return GetInputValue(mpInstr != nullptr ? mpInstr->GetLastPlayedVoice() : 0, input);
}

// ---------------------------------------------------------------------------------------------
// Getters

int32_t TSModul::GetDisplayValue() const {
    // This is the position of the value, as SetControlStep takes it, and not the value itself.
    return mpSrcVar != nullptr ? mpSrcVar->ValueToMidi(mpSrcVar->mValue) : 0;
}

int32_t TSModul::GetDisplayValue2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->ValueToMidi(mpSrcVar2->mValue) : 0;
}

float TSModul::GetModuleValue2() const {
    return mpSrcVar2 != nullptr ? mpSrcVar2->GetModuleValue() : 0.0f;
}

namespace {

// The panel controls whose shown value is their value source's; Mtr and Lvl show a stored level.
bool ShowsStoredLevel(int type) {
    return IsMeterType(type);
}

} // namespace

float TSModul::GetControlValue() const {
    return mpSrcVar != nullptr ? mpSrcVar->GetModuleValue() : 0.0f;
}

float TSModul::GetOutputValue() const {
    // Types that show their source's value answer from it, meters answer with the level stored in
    // output 1, and all others give 0.0.
    if (ShowsSourceValue(mType)) return mpSrcVar != nullptr ? mpSrcVar->GetModuleValue() : 0.0f;
    return ShowsStoredLevel(mType) ? StoredLevel(*this) : 0.0f;
}

float TSModul::GetDisplayLevel() const {
    // Both the memory and the value source are required for every type, so a meter without a
    // source shows 0.0 here, although GetOutputValue would still read its stored level.
    if (mpMem == nullptr || mpSrcVar == nullptr) return 0.0f;
    // This is the stored value itself, where GetOutputValue returns what GetModuleValue makes of
    // it.
    if (ShowsSourceValue(mType)) return mpSrcVar->mValue;
    return ShowsStoredLevel(mType) ? StoredLevel(*this) : 0.0f;
}

int32_t TSModul::GetAutomationId() const {
    // Without a value source the id is -1, so that the answer differs from an id of 0.
    return mpSrcVar != nullptr ? mpSrcVar->mAutomationId : -1;
}

bool TSModul::GetAutomationDisabled() const {
    return mpSrcVar != nullptr && mpSrcVar->mAutomationDisabled;
}

bool TSModul::GetSoftTakeover() const {
    return mpSrcVar != nullptr && mpSrcVar->mSoftTakeover;
}

bool TSModul::GetRandIsolate() const {
    return mpSrcVar != nullptr && mpSrcVar->mRandIsolate;
}
