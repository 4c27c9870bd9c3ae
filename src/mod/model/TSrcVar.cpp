/*
 * Turns a source's stored fraction (mValue) into the other forms a control needs, and back: a
 * whole position, a value in the range, a 7-bit MIDI value. The module's type selects the case
 * throughout, and a source without a module counts as type 0. A new value enters through
 * SetNormalizedValue, which fits it to the entries and hands it to the module-level setters.
 * UpdateAfterChange passes mValue on to the voices, linked followers, host automation and MIDI
 * out. Snapshot rows are owned by mppSnapValues, with mpCurSnapValues as a borrowed pointer into
 * one of them. Write and Read must keep the same field order.
 */
#include "TSrcVar.h"

#include "CtrlData.h"
#include "FloatToInt.h"
#include "MidiRoutines.h"
#include "ModuleTypeTable.h"
#include "PanelValues.h"
#include "PortRecord.h"
#include "RealtimeScope.h"
#include "SrcVarConnection.h"
#include "TConnect.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "DocumentObserver.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <vector>

// Accepts a null module. Panel controls get snapshot row 0 at once, so they have a current row
// before anything is read or selected.
TSrcVar::TSrcVar(TSModul* module) : mpModule(module) {
    const int32_t type = module != nullptr ? module->mType : 0;
    if (IsPanelControlType(type)) {
        AddSnapshotArray(0);
        // AddSnapshotArray moves the current pointer only when it already stood on the same row,
        // so the first row has to be made current here.
        mpCurSnapValues = mppSnapValues[0].get();
    }
    if (HasLevelDisplay(type)) mpLevelDisplay = std::make_unique<LevelDisplay>();
}

TSrcVar::~TSrcVar() {
    // The other end of every link forgets this source.
    DisconnectAll(false);
    TEnsCom* com =
        mpModule != nullptr && mpModule->mpEnsemble != nullptr ? mpModule->mpEnsemble->GetEnsCom() : nullptr;
    // Read may have registered this object with the ensemble's com by raw pointer, so that entry
    // has to go before the memory does.
    if (com != nullptr) com->ForgetSource(this);
}

// Stores the lower limit as given and lifts mValue to it when it lies below: with mValue 0.2, a
// limit of 0.3 gives 0.3. Unlike SetRangeLow, it neither keeps the limits apart nor adapts the
// step size.
void TSrcVar::SetRangeMin(float value) {
    mRangeLow = value;
    mValue = std::max(mValue, mRangeLow);
    CopyToRecord();
}

// Mirror of SetRangeMin: mValue is pulled down to the new limit when it lies above it.
void TSrcVar::SetRangeMax(float value) {
    mRangeHigh = value;
    mValue = std::min(mValue, mRangeHigh);
    CopyToRecord();
}

// The module's record holds a copy of the limits for the MIDI routines, so this has to follow a
// change of the range, after the fields are stored.
void TSrcVar::CopyToRecord() {
    if (mpModule != nullptr) mpModule->CopyMidiValuesToRecord();
}

// ---------------------------------------------------------------------------------------------
// Position and output forms

namespace {

constexpr float kOneOver127 = 0.007874015718698502f;

// round(x) of the position forms: the truncation of x + 0.5.
int32_t RoundPosition(float x) {
    // Halves go up: 2.5 gives 3. Truncation is toward zero, so slightly negative input such as
    // -1.2 gives 0, not -1.
    return TruncToInt(x + 0.5f);
}

int32_t TypeOf(const TSrcVar& source) {
    return source.mpModule != nullptr ? source.mpModule->mType : 0;
}

bool IsListType(int32_t type) {
    return HasListEntries(type);
}

bool IsFaderType(int32_t type) {
    return HasValueRange(type);
}

int32_t Positions(const TSrcVar& source) {
    // At least 1, because callers divide by the result.
    return std::max<int32_t>(source.mMidiHigh, 1);
}

// Used snapshots of the instrument's current bank: the positions of a Snapshot control.
int32_t UsedSnapshots(const TSrcVar& source) {
    const TInstr* instr = source.mpModule != nullptr ? source.mpModule->mpInstr : nullptr;
    const TSnapBank* bank = instr != nullptr ? instr->GetCurrentBank() : nullptr;
    if (bank == nullptr) return 0;
    // Used slots may have gaps, so the count of used slots, not the highest used index, is the
    // number of positions.
    int32_t used = 0;
    for (int32_t slot = 0; slot < TSnapBank::kSnapshots; ++slot)
        used += bank->mUsed[slot] != 0 ? 1 : 0;
    return used;
}

// The entries of a List's holder (null for another type or without a holder).
const std::vector<ListCtrlData::Entry>* ListEntries(const TSrcVar& source) {
    if (source.mpModule == nullptr || source.mpModule->mType != MT_List) return nullptr;
    const auto* list = dynamic_cast<const ListCtrlData*>(source.mpModule->mpCtrlData);
    return list != nullptr ? &list->mEntries : nullptr;
}

// The entries a Receive's panel shows (switched on and usable): its positions.
int32_t ShownReceiveEntries(const TSrcVar& source) {
    // The module must not be null here; GetNumEntries has checked it before calling.
    const ReceiveTerminalCtrlData* list = source.mpModule->GetReceiveList();
    return list != nullptr ? list->CountUsed().shown : 0;
}

} // namespace

bool TSrcVar::IsSecond() const {
    // A module with two sources, such as an XY, keeps the other one in mpSrcVar2; comparing the
    // pointer tells which of the two this is.
    return mpModule != nullptr && mpModule->mpSrcVar2 == this;
}

// Types without entries answer 0, as does a list whose holder is absent, so a caller that divides
// by the count has to handle 0.
int32_t TSrcVar::GetNumEntries() const {
    if (mpModule == nullptr) return 0;
    switch (mpModule->mType) {
    case MT_Switch:
        return mpModule->mNumInPorts;
    case MT_Receive:
        return ShownReceiveEntries(*this);
    case MT_List: {
        const auto* entries = ListEntries(*this);
        return entries != nullptr ? static_cast<int32_t>(entries->size()) : 0;
    }
    case MT_Snapshot:
        return UsedSnapshots(*this);
    default:
        return 0;
    }
}

// Number of steps the range is divided into, rounded to the nearest and at least 1. A range of 0
// to 1 with step 0.25 gives 0.5 + 4, truncated to 4. The negated comparison also sends a NaN step
// size to the answer 1.
int32_t TSrcVar::GetNumSteps() const {
    if (!(mStepSize > 0.0)) return 1;
    const double range = std::fabs(static_cast<double>(mRangeLow) - static_cast<double>(mRangeHigh));
    return std::max<int32_t>(TruncToInt(0.5 + range / mStepSize), 1);
}

// Stored fraction to whole position. In list types position 0 means no entry and 1..n name the
// entries: with 4 entries, 0.5 gives position 2. A button knows just the positions 0 and 64. The
// input is not clamped here.
int32_t TSrcVar::ValueToMidi(float value) const {
    const int32_t type = TypeOf(*this);
    if (IsListType(type)) return RoundPosition(static_cast<float>(GetNumEntries()) * value);
    if (IsFaderType(type) || type == MT_Meter)
        return RoundPosition(static_cast<float>(Positions(*this)) * value);
    switch (type) {
    case MT_Button:
        return value >= 0.5f ? 64 : 0;
    case MT_Controller:
    case MT_SelPolyAT:
    case MT_ControllerOut:
        return RoundPosition(127.0f * value);
    case MT_Switch2x2:
        return RoundPosition(2.0f * value);
    case MT_Snapshot:
        return RoundPosition(static_cast<float>(UsedSnapshots(*this)) * value);
    default:
        return 0;
    }
}

// Counterpart of ValueToMidi; positions outside the type's span are clamped first, and an empty
// list or bank gives 0 instead of a division by zero.
float TSrcVar::MidiToValue(int32_t position) const {
    const int32_t type = TypeOf(*this);
    if (IsListType(type)) {
        const int32_t n = GetNumEntries();
        if (n <= 0) return 0.0f;
        return static_cast<float>(std::clamp(position, 0, n)) / static_cast<float>(n);
    }
    if (IsFaderType(type)) {
        const int32_t n = Positions(*this);
        const int32_t p = std::clamp(position, 0, n);
        // Example: 7 of 10 becomes 0.69999999 as a float, just below 0.7, so the next float, about
        // 0.70000005, is returned. The comparison is done in double because a float quotient could
        // not show the difference.
        float value = static_cast<float>(p) / static_cast<float>(n);
        // The float below the exact quotient would give the position below on the way back.
        if (static_cast<double>(value) < static_cast<double>(p) / static_cast<double>(n))
            value = std::nextafter(value, 2.0f);
        return value;
    }
    switch (type) {
    case MT_Button:
        // The pressed state is 0.5, not 1: that is the threshold ValueToMidi tests, so 64 goes to
        // 0.5 and back to 64.
        return std::clamp(position, 0, 127) >= 64 ? 0.5f : 0.0f;
    case MT_Controller:
    case MT_SelPolyAT:
        return static_cast<float>(std::clamp(position, 0, 127)) * kOneOver127;
    case MT_Switch2x2:
        return static_cast<float>(std::clamp(position, 0, 2)) * 0.5f;
    case MT_Snapshot: {
        const int32_t used = UsedSnapshots(*this);
        return used > 0 ? static_cast<float>(std::clamp(position, 0, used)) / static_cast<float>(used) : 0.0f;
    }
    default:
        return 0.0f;
    }
}

// Cuts the fraction down to a whole step and places it in the range. With limits 0 and 10 and step
// 2.5 there are 4 steps, so 0.6 gives 2.4, step 2, output 5. The step size carries no sign, so a
// reversed range counts its steps downward from mRangeLow.
float TSrcVar::ToRangeValue(float value) const {
    int32_t k = TruncToInt(value * static_cast<float>(GetNumSteps()));
    // This has to come before the sign change, since negating the smallest int32 overflows.
    if (k == std::numeric_limits<int32_t>::min()) k = 0; // not a number
    if (mRangeHigh < mRangeLow) k = -k;
    return static_cast<float>(static_cast<double>(mRangeLow) + mStepSize * k);
}

// The value the module puts out for a stored fraction. Faders give a range value, switches and
// Receives the position number itself, a button one of its two limits, and a List the value of the
// chosen entry.
float TSrcVar::GetOutputValue(float value) const {
    const int32_t type = TypeOf(*this);
    if (IsFaderType(type)) return ToRangeValue(value);
    switch (type) {
    case MT_Receive:
    case MT_Switch:
        return static_cast<float>(RoundPosition(static_cast<float>(GetNumEntries()) * value));
    case MT_Switch2x2:
        return static_cast<float>(ValueToMidi(value));
    case MT_Button:
        return value >= 0.5f ? mRangeHigh : mRangeLow;
    case MT_Controller:
    case MT_SelPolyAT:
        return mpModule->mpMem != nullptr ? MapMidiRangeStepped(mpModule->mpMem, value) : 0.0f;
    case MT_List: {
        // Positions count from the last entry; position 0 selects nothing.
        const auto* entries = ListEntries(*this);
        const int32_t n = entries != nullptr ? static_cast<int32_t>(entries->size()) : 0;
        const int32_t p = ValueToMidi(value);
        if (p <= 0 || p > n) return 0.0f;
        // With 3 entries, position 1 reads index 2 and position 3 reads index 0.
        return (*entries)[static_cast<size_t>(n - p)].value;
    }
    case MT_SnapValue:
        return value;
    default:
        return 0.0f; // the slot of a Snapshot position joins with the snapshot recall
    }
}

// Counterpart of GetOutputValue: finds the fraction that gives a wanted output. Results for list
// types are in the outward form of EntryFraction, which SetNormalizedValue converts back through
// FitToEntries.
float TSrcVar::OutputToValue(float output) const {
    const int32_t type = TypeOf(*this);
    if (IsFaderType(type)) {
        if (!(mStepSize > 0.0)) return 0.0f;
        // The output becomes a step index, then a share of all steps, then the nearest position.
        // With limits 0 and 10, step 2.5 and 127 positions, output 5 is step 2 of 4, so 0.5, which
        // rounds to position 64 and returns 64/127.
        double k = (static_cast<double>(output) - mRangeLow) / mStepSize;
        if (mRangeHigh < mRangeLow) k = -k;
        const auto fraction = static_cast<float>(std::clamp(k / GetNumSteps(), 0.0, 1.0));
        return MidiToValue(ValueToMidi(fraction));
    }
    switch (type) {
    case MT_Receive:
    case MT_Switch:
    case MT_Switch2x2: {
        int32_t p = RoundPosition(output);
        ClampPosition(p);
        // Position 0 is allowed only when the switch may be off; otherwise the first entry takes
        // its place.
        if (p < 1) p = mSwitchOffEnabled != 0 ? 0 : 1;
        return EntryFraction(MidiToValue(p));
    }
    case MT_List: {
        const auto* entries = ListEntries(*this);
        const int32_t n = entries != nullptr ? static_cast<int32_t>(entries->size()) : 0;
        // The comparison is exact, and with equal values the first entry in the list wins. Index i
        // is position n - i, the reverse of the lookup in GetOutputValue. Without a match the
        // current selection is kept.
        for (int32_t i = 0; i < n; ++i)
            if ((*entries)[static_cast<size_t>(i)].value == output) return EntryFraction(MidiToValue(n - i));
        return EntryFraction(mValue);
    }
    case MT_Button: {
        // On means the side of the middle where mRangeHigh lies. With low 10 and high 0 the middle
        // is 5, so output 3 counts as on.
        const float middle = mRangeLow + (mRangeHigh - mRangeLow) * 0.5f;
        const bool on =
            (mRangeHigh > mRangeLow && output >= middle) || (mRangeHigh <= mRangeLow && output <= middle);
        return MidiToValue(on ? 64 : 0);
    }
    case MT_SnapValue:
        return output;
    default:
        return 0.0f;
    }
}

// Places a fraction on the grid like ToRangeValue, but from the signed range in double and without
// rounding the number of steps first. The two can therefore differ close to a step edge, and
// QuantizeToGrid looks for exactly that difference.
float TSrcVar::SnapToGrid(float value) const {
    if (!(mStepSize > 0.0)) return mRangeLow;
    const double steps = (static_cast<double>(mRangeHigh) - mRangeLow) * value / mStepSize;
    return static_cast<float>(mRangeLow + mStepSize * std::trunc(std::clamp(steps, -2e9, 2e9)));
}

// The default of a SnapValue is already an output value, so it does not pass through the range.
float TSrcVar::GetDefaultRangeValue() const {
    return TypeOf(*this) == MT_SnapValue ? mDefault : ToRangeValue(mDefault);
}

// Shifts a fraction slightly when its position and the step grid disagree on the output. The
// target is the grid value of the nearest position. If ToRangeValue already gives it there, the
// value is returned untouched; otherwise a small move down is tried first, then one up, and if
// neither reaches the target the value stays.
float TSrcVar::QuantizeToGrid(float value) {
    const float position = MidiToValue(ValueToMidi(value));
    const float grid = SnapToGrid(position);
    if (ToRangeValue(position) == grid) return value;
    const int32_t steps = GetNumSteps();
    const int32_t high = Positions(*this);
    // Just under one unit of the finer division, so a move cannot skip a whole position or step:
    // with 127 positions and 10 steps it is 0.999 / 127, about 0.00787.
    const float reach = 0.999f / static_cast<float>(std::max(high, steps));
    float chosen = value;
    if (const float down = std::max(0.0f, value - reach); ToRangeValue(down) == grid)
        chosen = down;
    else if (const float up = std::min(1.0f, value + reach); ToRangeValue(up) == grid)
        chosen = up;
    // With fewer positions than steps, some steps lie between positions; the flag records that the
    // chosen value is such a one.
    if (high < steps && MidiToValue(ValueToMidi(chosen)) != chosen) mGridMismatch = 1;
    return chosen;
}

void TSrcVar::RequantizeSlot(int32_t slot) {
    const int32_t type = TypeOf(*this);
    if (!HasFaderPositions(type) || mpCurSnapValues == nullptr || slot < 0 || slot >= kSlots) return;
    float& stored = mpCurSnapValues[slot];
    // -1 is a marker and not a fraction, so such a slot must pass unchanged.
    if (stored != -1.0f) stored = QuantizeToGrid(stored);
}

// Refits everything stored after the range, steps or positions have changed: the step size first,
// because the quantizing of the slots and of mValue depends on it.
void TSrcVar::RequantizeAll() {
    const int32_t type = TypeOf(*this);
    if (!HasFaderPositions(type)) return;
    const double range = std::fabs(static_cast<double>(mRangeHigh) - mRangeLow);
    const int32_t steps = GetNumSteps();
    // Makes the range a whole number of steps. A range of 10 with step 3 counts as 3 steps, so the
    // step size becomes 3.333; deviations up to 0.001 of a step are left as rounding noise.
    if (mStepSize > 0.0 && std::fabs(range / mStepSize - steps) > 0.001) mStepSize = range / steps;
    const TInstr* instr = mpModule->mpInstr;
    for (int32_t row = 0; row < kRows; ++row) {
        float* values = ArrayOf(row);
        const TSnapBank* bank = instr != nullptr ? instr->GetBank(row) : nullptr;
        if (values == nullptr || bank == nullptr) continue;
        // Slots beyond the bank's last used one are not touched, and the limit keeps the index
        // inside the array.
        const int32_t last = std::min(bank->GetLastUsedSlot(), kSlots - 1);
        for (int32_t slot = 0; slot <= last; ++slot)
            if (values[slot] != -1.0f) values[slot] = QuantizeToGrid(values[slot]);
    }
    mValue = QuantizeToGrid(mValue);
    // Cleared last, since the QuantizeToGrid calls above may have set it.
    mGridMismatch = 0;
}

// Decides whether setting a value would change anything. Movement within one position counts as no
// change; a SnapValue has no positions and is compared exactly. Types not named here answer false,
// so a new value for them is passed on.
bool TSrcVar::IsSamePosition(float value) const {
    const int32_t type = TypeOf(*this);
    switch (type) {
    case MT_Receive:
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_Switch:
    case MT_XY:
    case MT_Lamp:
    case MT_Meter:
    case MT_MultiPicture:
    case MT_Controller:
    case MT_SelPolyAT:
    case MT_ControllerOut:
    case MT_Snapshot:
    case MT_Switch2x2:
        return ValueToMidi(value) == ValueToMidi(mValue);
    case MT_SnapValue:
        return value == mValue;
    default:
        return false;
    }
}

// A button in mode 1 is inactive while it is off, so UpdateAfterChange sends nothing for its
// release.
bool TSrcVar::IsActive() const {
    return !(TypeOf(*this) == MT_Button && mpModule->mButtonMode == 1 && mValue < 0.5f);
}

// SnapValue is not limited to 0..1, so -1 could be a real value there and infinity marks the
// pending state instead.
float TSrcVar::PendingMarker() const {
    return TypeOf(*this) == MT_SnapValue ? std::numeric_limits<float>::infinity() : -1.0f;
}

// Moves the lower limit while keeping the number of steps. The limits stay about 0.001 apart, on
// the side where the new value lies: with high at 1, a low of 1 becomes 1.001 (a reversed range)
// and 0.9999 becomes 0.999.
void TSrcVar::SetRangeLow(float value) {
    // Must be read before mRangeLow changes, because the count is derived from the range.
    const int32_t steps = GetNumSteps();
    if (value >= mRangeHigh)
        value = std::max(value, mRangeHigh + 0.001f);
    else
        value = std::min(value, mRangeHigh - 0.001f);
    mRangeLow = value;
    CopyToRecord();
    const double range = std::fabs(static_cast<double>(mRangeHigh) - static_cast<double>(mRangeLow));
    // A range smaller than the old step becomes a single step. Otherwise the step scales with it:
    // 0 to 10 in 4 steps, with low moved to 2, gives a range of 8 and step 2.
    if (range < mStepSize)
        SetStepSize(range);
    else
        mStepSize = range / steps;
}

// Same rules as SetRangeLow, applied to the other limit: 0 to 10 in 4 steps, with high moved to
// 20, gives step 5.
void TSrcVar::SetRangeHigh(float value) {
    const int32_t steps = GetNumSteps();
    if (value >= mRangeLow)
        value = std::max(value, mRangeLow + 0.001f);
    else
        value = std::min(value, mRangeLow - 0.001f);
    mRangeHigh = value;
    CopyToRecord();
    const double range = std::fabs(static_cast<double>(mRangeHigh) - static_cast<double>(mRangeLow));
    if (range < mStepSize)
        SetStepSize(range);
    else
        mStepSize = range / steps;
}

// Rounds the wish so that whole steps fill the range: for a range of 10, a step of 3 becomes 3
// steps of 3.333. Zero, negative or NaN asks for range / 127, and a step larger than the range
// becomes the range itself.
void TSrcVar::SetStepSize(double value) {
    const double range = std::fabs(static_cast<double>(mRangeLow) - static_cast<double>(mRangeHigh));
    if (!(range > 0.0)) return; // no range to divide
    if (!(value > 0.0)) value = range / 127.0;
    if (value > range) value = range;
    mStepSize = range / std::max<int32_t>(TruncToInt(range / value + 0.5), 1);
}

// The step size follows from the count: a range of 10 in 4 steps gives 2.5. Counts below 1 are
// taken as 1, and without a range the old step size stays.
void TSrcVar::SetNumSteps(int32_t steps) {
    const double range = std::fabs(static_cast<double>(mRangeLow) - static_cast<double>(mRangeHigh));
    if (!(range > 0.0)) return;
    mStepSize = range / std::max<int32_t>(steps, 1);
}

// Passes the current value on to the receivers chosen by flags: 1 the module's voices, 2 linked
// followers, 8 host automation, 16 MIDI out. mValue must already hold the new value.
void TSrcVar::UpdateAfterChange(uint32_t flags) {
    if (!IsActive()) return;
    // Comes before the early returns below, so the voices also learn that a list has no entry
    // selected or that a Multi Picture has changed.
    if ((flags & 1u) != 0) SendToTargets();
    const int32_t type = TypeOf(*this);
    // A list standing on no entry, and a Multi Picture, pass nothing further.
    if (IsListType(type) && ValueToMidi(mValue) == 0 && !IsSwitchType()) return;
    if (type == MT_MultiPicture) return;
    // Links and host see the list-independent fraction, in which 0 is the first entry and 1 the
    // last.
    const float x = EntryFraction(mValue);
    if ((flags & 2u) != 0) {
        // Under a realtime scope route-selecting followers take the value at the next timer tick.
        if (TRealtimeScope::Active())
            PropagateFromAudioThread(x);
        else
            PropagateToConnections(x);
    }
    // Bit 2 (OSC) joins with the OSC networking.
    if ((flags & 8u) != 0) SendHostAutomation(x);
    if ((flags & 16u) != 0 && (mpModule->mFlags1 & TSModul::kF1PanelToMidi) != 0) SendMidiOut(ValueTo7Bit(x));
}

// Hands the value to the audio side. Input 0 takes the first source and input 1 the second, so
// both sources of an XY arrive separately. Types without a case, such as Switch, send nothing, and
// neither does a module without memory.
void TSrcVar::SendToTargets() {
    TModuleMem* mem = mpModule != nullptr ? mpModule->mpMem : nullptr;
    if (mem == nullptr) return;
    switch (mpModule->mType) {
    case MT_Fader:
    case MT_Button:
    case MT_List:
    case MT_Controller:
    case MT_SelPolyAT:
    case MT_XY:
    case MT_MultiPicture:
        mem->SendToAllVoices(IsSecond() ? 1 : 0, GetModuleValue());
        break;
    case MT_SnapValue:
        mem->SendToAllVoices(0, mValue);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// More position forms

namespace {

using portrecord::ReadFloat;
using portrecord::Refuse;
using portrecord::WriteFloat;

} // namespace

// Forces a position into the type's span and reports whether it was inside already: with 3
// entries, 5 becomes 3 and the answer is false. A type without a known span leaves the position
// alone and is valid only if it is not a panel control.
bool TSrcVar::ClampPosition(int32_t& position) const {
    const int32_t type = TypeOf(*this);
    int32_t high;
    if (IsListType(type))
        high = GetNumEntries();
    else if (IsFaderType(type))
        high = Positions(*this);
    else if (HasMidiValueRange(type))
        high = 127;
    else if (type == MT_MultiText)
        high = GetNumEntries();
    else if (type == MT_Snapshot)
        high = UsedSnapshots(*this);
    else if (type == MT_Switch2x2)
        high = 2;
    else
        return !IsPanelControlType(type);
    // std::clamp requires an upper bound not below the lower one, hence the max.
    const int32_t clamped = std::clamp(position, 0, std::max(high, 0));
    const bool valid = clamped == position;
    position = clamped;
    return valid;
}

// Spreads positions over the MIDI data range. Dividing by entries + 1 keeps the top below 128 and
// avoids dividing by zero for an empty list: with 3 entries, position 2 gives 256 / 4 = 64 and
// position 3 gives 96. The product is 64-bit so that a long list cannot overflow it.
int32_t TSrcVar::ValueTo7Bit(float value) const {
    const int32_t type = TypeOf(*this);
    if (IsListType(type))
        return static_cast<int32_t>(static_cast<int64_t>(ValueToMidi(value)) * 128 / (GetNumEntries() + 1));
    if (type == MT_Snapshot)
        return static_cast<int32_t>(static_cast<int64_t>(ValueToMidi(value)) * 127 /
                                    (UsedSnapshots(*this) + 1));
    switch (type) {
    case MT_Fader:
    case MT_XY:
    case MT_MultiPicture:
    case MT_Controller:
    case MT_SelPolyAT:
    case MT_ControllerOut:
        return RoundPosition(127.0f * value);
    case MT_Button:
        return value >= 0.5f ? 64 : 0;
    default:
        return 0;
    }
}

// Maps the outward fraction onto positions 1..n when the list cannot be off, so that 0 selects the
// first entry instead of none. With 4 entries, 0 gives 0.25, 0.5 gives 0.625 (position 3) and 1
// gives 1. A single entry is on or off around 0.5.
float TSrcVar::FitToEntries(float value) const {
    if (!IsListType(TypeOf(*this))) return value;
    const int32_t n = GetNumEntries();
    if (n == 1) return value >= 0.5f ? 1.0f : 0.0f;
    if (mSwitchOffEnabled != 0 || n <= 0) return value;
    const auto count = static_cast<float>(n);
    float fitted = (static_cast<float>(n - 1) * value + 1.0f) / count;
    const float fraction = EntryFraction(fitted);
    // Float rounding can make the way back differ from the input; the value is then computed once
    // more from the fraction that EntryFraction really returns.
    if (fraction != value) fitted = (fraction * static_cast<float>(n - 1) + 1.0f) / count;
    return fitted;
}

// Inverse of FitToEntries: with 4 entries, 0.625 gives (2.5 - 1) / 3 = 0.5. Position 0 would come
// out negative and is clamped to 0. A count of 1 is returned as is, since n - 1 would be a zero
// divisor.
float TSrcVar::EntryFraction(float value) const {
    if (!IsListType(TypeOf(*this))) return value;
    const int32_t n = GetNumEntries();
    if (mSwitchOffEnabled != 0 || n <= 1) return value;
    return std::clamp((value * static_cast<float>(n) - 1.0f) / static_cast<float>(n - 1), 0.0f, 1.0f);
}

// Tells whether a list type may rest at position 0. That holds when switching off is enabled, and
// for a Switch or Receive with a single entry, which acts as an on/off switch.
bool TSrcVar::IsSwitchType() const {
    const int32_t type = TypeOf(*this);
    if (!IsListType(type)) return false;
    if (mSwitchOffEnabled != 0) return true;
    return type != MT_List && GetNumEntries() == 1;
}

// Position reached by moving delta steps from the current value, without setting it. A button
// jumps between 0 and 64 whatever the size of delta; the other types stop at their ends.
int32_t TSrcVar::StepPosition(int32_t delta) const {
    const int32_t type = TypeOf(*this);
    if (IsFaderType(type)) return StepFaderPosition(delta);
    const int32_t position = ValueToMidi(mValue);
    if (type == MT_Button) {
        if (position < 64 && delta > 0) return 64;
        if (position >= 64 && delta < 0) return 0;
        return position;
    }
    if (IsListType(type)) {
        // With 4 entries, position 3 and delta 5 stop at 4. Going below the first entry reaches 0
        // only if the list may be off, else it stays at 1.
        const int32_t stepped = std::min(position + delta, GetNumEntries());
        if (stepped <= 0) return IsSwitchType() ? 0 : 1;
        return stepped;
    }
    if (type == MT_Snapshot) return std::clamp(position + delta, 0, std::max(UsedSnapshots(*this), 0));
    // An instrument's own source recalls snapshots with the snapshot part of the document.
    return 0;
}

// Moves a fader by range steps rather than by positions when it has more positions than steps.
// With no more positions than steps, delta is simply a number of positions.
int32_t TSrcVar::StepFaderPosition(int32_t delta) const {
    const int32_t position = ValueToMidi(mValue);
    const int32_t steps = GetNumSteps();
    const int32_t high = Positions(*this);
    if (steps >= high) return std::clamp(position + delta, 0, high);
    const double each = static_cast<double>(high) / steps;
    const double f = each * delta;
    const auto g = static_cast<int32_t>(std::lround(f));
    // The exact distance is rarely whole, so its two neighbours compete. With 127 positions, 10
    // steps and delta 1 it is 12.7: b lies 13 positions away and other 12.
    const int32_t b = position + g;
    const int32_t other = f < g ? b - 1 : b + 1;
    const float rangeB = ToRangeValue(MidiToValue(b));
    const float rangeOther = ToRangeValue(MidiToValue(other));
    int32_t result = b;
    if (rangeB != rangeOther) {
        const double target = ToRangeValue(mValue) + delta * mStepSize;
        // Example from position 0 with limits 0 and 10: position 13 gives output 1 and position 12
        // still gives 0, so 13 wins for the target 1.
        if (std::fabs(rangeOther - target) < std::fabs(rangeB - target)) result = other;
    } else if (std::fmod(static_cast<double>(other), each) < std::fmod(static_cast<double>(b), each)) {
        // Both give the same output, so the one closer to the start of its step is taken: from
        // position 20 the candidates are 33 and 32, with remainders 7.6 and 6.6, and 32 is chosen.
        result = other;
    }
    return std::clamp(result, 0, high);
}

// Converts an integer from old records into today's fraction. Faders and switches have their own
// scales; for other types the integer is the position itself.
float TSrcVar::ConvertLegacyValue(int32_t stored) const {
    const int32_t type = TypeOf(*this);
    int32_t position = stored;
    if (HasFaderPositions(type)) {
        // The stored integer is scaled to the current number of positions: 127000 lands on the
        // highest one, whatever their number.
        position = TruncToInt(static_cast<double>(Positions(*this)) * stored * 7.874015748031496e-06 + 0.5);
    } else if (IsSwitchModuleType(type)) {
        // Stored switch values may carry a factor of 1000: 3000 becomes 3 and 1000 becomes 1,
        // while smaller numbers are taken as they are.
        if (position == 1000)
            position = 1;
        else if (position > 1000)
            position /= 1000;
        // Old positions count from 0 and today's from 1, so 3 becomes 4. A one-entry Switch
        // instead has its states 0 and 1 exchanged.
        const bool onePosition = type == MT_Switch && GetNumEntries() == 1;
        if (!onePosition)
            position += 1;
        else if (position == 0 || position == 1)
            position = 1 - position;
    }
    return MidiToValue(position);
}

// Turns the position Read left in mLegacyPos into mValue; -1 means there is none. The module's
// entries must be known by then, as both the shift and MidiToValue use their count. Call it once
// per value read: the shift for switches changes mLegacyPos in place, so a second call would shift
// it again.
void TSrcVar::ApplyLegacyPosition() {
    if (mLegacyPos == -1) return;
    const int32_t type = TypeOf(*this);
    if (IsSwitchModuleType(type)) {
        // Old switches counted from 0; a one-position switch stored its state inverted.
        if (type == MT_Switch2x2 || GetNumEntries() != 1)
            ++mLegacyPos;
        else if (mLegacyPos == 0 || mLegacyPos == 1)
            mLegacyPos = 1 - mLegacyPos;
    }
    float value = MidiToValue(mLegacyPos);
    // For a button in mode 3, position 64 flips the present state instead of setting it.
    if (type == MT_Button && mpModule->GetButtonMode() == 3 && mLegacyPos == 64)
        value = mValue >= 0.5f ? 0.0f : 0.5f;
    mValue = type == MT_SnapValue ? value : MidiToValue(ValueToMidi(value));
}

// ---------------------------------------------------------------------------------------------
// Setting the value

void TSrcVar::SetNormalizedValue(float value, bool second) {
    const int32_t type = TypeOf(*this);
    if (type != MT_SnapValue) value = std::clamp(value, 0.0f, 1.0f);
    // Fitted before the comparison below, because mValue is kept in the fitted form.
    value = FitToEntries(value);
    // A value that stays on the same position ends here, so one handed back through a link goes no
    // further.
    if (IsSamePosition(value) || mpModule == nullptr) return;
    // The instrument captures its current values first with the snapshot part of the document.
    const int32_t before = ValueToMidi(mValue);
    if (second)
        SetModuleSourceValue2(mpModule->mpMem, value, kSourceUpdateAll);
    else
        SetModuleSourceValue(mpModule->mpMem, value, kSourceUpdateAll, false);
    // Only a route selector that really moved to another position marks the ensemble as modified;
    // the position before the call was kept for this test.
    if (IsRouteSelectorType(type) && ValueToMidi(mValue) != before && mpModule->mpEnsemble != nullptr)
        mpModule->mpEnsemble->SetModified(1);
}

// Sets each follower to the same outward fraction, so controls with different numbers of entries
// or positions move in proportion. Each follower fits the value to itself.
void TSrcVar::PropagateToConnections(float x) {
    if (mpFollowers == nullptr) return;
    x = std::clamp(x, 0.0f, 1.0f);
    const int32_t count = mpFollowers->Count();
    // Setting a follower may change the list: links added meanwhile are not visited, and the live
    // count stops the loop if the list shrinks.
    for (int32_t i = 0; i < count && i < mpFollowers->Count(); ++i) {
        TSrcVar* follower = mpFollowers->Get(i);
        follower->SetNormalizedValue(x, follower->IsSecond());
    }
}

// Like PropagateToConnections, except that route selectors only get the value parked in
// mDeferredValue. Newer values overwrite a parked one, so just the latest is applied by
// ApplyDeferredValue.
void TSrcVar::PropagateFromAudioThread(float x) {
    if (mpFollowers == nullptr) return;
    x = std::clamp(x, 0.0f, 1.0f);
    const int32_t count = mpFollowers->Count();
    for (int32_t i = 0; i < count && i < mpFollowers->Count(); ++i) {
        TSrcVar* follower = mpFollowers->Get(i);
        const int32_t type = TypeOf(*follower);
        if (IsRouteSelectorType(type)) {
            // Selecting a route renames and re-marks targets: work for the UI thread.
            follower->mDeferredValue.store(x, std::memory_order_release);
            // Noted after the store, so that whoever reacts to the note finds the value in place.
            if (follower->mpModule != nullptr && follower->mpModule->mpEnsemble != nullptr)
                follower->mpModule->mpEnsemble->NoteDeferredValues();
        } else {
            follower->SetNormalizedValue(x, follower->IsSecond());
        }
    }
}

// Takes the parked value and leaves NaN in one atomic exchange, so a value stored at the same
// moment is either taken now or kept for the next call.
bool TSrcVar::ApplyDeferredValue() {
    const float x =
        mDeferredValue.exchange(std::numeric_limits<float>::quiet_NaN(), std::memory_order_acq_rel);
    // NaN stands for nothing parked; it cannot be confused with a real fraction, 0 included.
    if (std::isnan(x)) return false;
    SetNormalizedValue(x, IsSecond());
    return true;
}

void TSrcVar::SendHostAutomation(float x) {
    if (mpModule == nullptr || mpModule->GetAutomationDisabled()) return;
    const TInstr* instrument = mpModule->mpInstr;
    TEnsemble* ensemble = mpModule->mpEnsemble;
    if (instrument == nullptr || ensemble == nullptr || ensemble->mpObserver == nullptr) return;
    const int32_t base = instrument->GetBaseAutomationId();
    // Ids 1..max name the instrument's range; an instrument the ensemble has not placed has none.
    if (base < 0 || mAutomationId <= 0 || mAutomationId > instrument->GetMaxAutomationParameters()) return;
    // Ids count from 1 and host parameters from the base: with base 100, id 1 is parameter 100.
    ensemble->mpObserver->SendHostParameterChange(base + mAutomationId - 1, x);
}

// Sends an already converted 7-bit value as the message type the module is set to. Nothing goes
// out without an active MIDI output, and port -2 also means no sending.
void TSrcVar::SendMidiOut(int32_t value) {
    TInstr* instr = mpModule != nullptr ? mpModule->mpInstr : nullptr;
    TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    if (instr == nullptr || ensemble == nullptr || instr->mMidiOutActive == 0) return;
    const int32_t port = instr->GetMidiOutPort();
    if (port == -2) return;
    const int32_t channel = instr->GetSendChannel();
    // The remote type sits in bits of mFlags0 from bit 6 up. mMidiController serves as controller
    // number or as key number, depending on the type.
    switch ((mpModule->mFlags0 & TSModul::kF0RemoteTypeMask) >> 6) {
    case 0:
        ensemble->SendController(port, channel, mMidiController, value);
        break;
    case 1:
        ensemble->SendPolyPressure(port, channel, mMidiController, value);
        break;
    case 2:
        ensemble->SendNoteOn(port, channel, mMidiController, value);
        break;
    default:
        break;
    }
}

// Sends one message with count floats to each connected target. All conditions are tested first,
// so without running audio or a target table nothing is built.
void TSrcVar::SendToOscTargets(int32_t count, const float* values) const {
    const TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    TOSCPortManager* ports = ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
    if (ports == nullptr || !ports->IsAudioRunning() || mpOscTable == nullptr || values == nullptr ||
        count <= 0)
        return;
    // The module's name forms the address, so renaming the module changes where its values arrive.
    const OscAddress address(mpModule->mName.GetText());
    for (int32_t slot = 0; slot < mpOscTable->GetCount(); ++slot) {
        if (OscPort* target = mpOscTable->GetTarget(slot)) ports->SendFloats(*target, address, values, count);
    }
}

// Kind and data travel as floats because the message is a plain list of floats: kind 1 with data
// 64 is sent as 1.0, 64.0 and the value.
void TSrcVar::SendOscValues(int32_t kind, int32_t data, float value) const {
    const float values[3] = {static_cast<float>(kind), static_cast<float>(data), value};
    SendToOscTargets(3, values);
}

// ---------------------------------------------------------------------------------------------
// Snapshot arrays

float* TSrcVar::ArrayOf(int32_t row) const {
    // Null covers both a row out of range and a row without an array, so callers need just one
    // test.
    return row >= 0 && row < kRows ? mppSnapValues[static_cast<size_t>(row)].get() : nullptr;
}

// Gives the row a fresh array with all slots unset. An array the row already had is replaced and
// its values are lost.
void TSrcVar::AddSnapshotArray(int32_t row) {
    if (row < 0 || row >= kRows) return;
    auto values = std::make_unique<float[]>(kSlots);
    std::fill(values.get(), values.get() + kSlots, UnsetMarker());
    PutSnapshotArray(row, std::move(values), false);
}

void TSrcVar::DeleteSnapshotArray(int32_t row) {
    // The returned owner is dropped right here, which frees the array.
    TakeSnapshotArray(row);
}

std::unique_ptr<float[]> TSrcVar::TakeSnapshotArray(int32_t row) {
    float* values = ArrayOf(row);
    if (values == nullptr) return nullptr;
    // The caller owns the array from now on, so the borrowed current pointer must not keep
    // pointing to it. Another row has to be selected before current values can be stored.
    if (mpCurSnapValues == values) mpCurSnapValues = nullptr;
    return std::move(mppSnapValues[static_cast<size_t>(row)]);
}

// Takes ownership of values and replaces the row's array; a row out of range drops them. With
// current set, the row also becomes the current one.
void TSrcVar::PutSnapshotArray(int32_t row, std::unique_ptr<float[]> values, bool current) {
    if (row < 0 || row >= kRows) return;
    // Must precede the move: the comparison needs the old array's address, and values is null
    // after the move. A replaced current row thus stays current with its new array.
    if (current || (mpCurSnapValues != nullptr && mpCurSnapValues == ArrayOf(row)))
        mpCurSnapValues = values.get();
    mppSnapValues[static_cast<size_t>(row)] = std::move(values);
}

// The current row is not stored as a number but found by comparing pointers; -1 means that no row
// is current.
int32_t TSrcVar::GetCurrentSnapshotRow() const {
    if (mpCurSnapValues == nullptr) return -1;
    for (int32_t row = 0; row < kRows; ++row)
        if (ArrayOf(row) == mpCurSnapValues) return row;
    return -1;
}

// Creates the row when it is absent, so a valid row always leaves a usable current array. A row
// out of range leaves the selection as it was.
void TSrcVar::SelectSnapshotArray(int32_t row) {
    if (row < 0 || row >= kRows) return;
    if (ArrayOf(row) == nullptr) AddSnapshotArray(row);
    mpCurSnapValues = ArrayOf(row);
}

// A slot out of range gives the default value, but a row without an array gives the unset marker,
// which the morph code passes on as unset.
float TSrcVar::GetStoredValue(int32_t row, int32_t slot) const {
    if (slot < 0 || slot > kSnapshots) return mDefault;
    const float* values = ArrayOf(row);
    return values != nullptr ? values[slot] : UnsetMarker();
}

int32_t TSrcVar::CountSnapshotArrays() const {
    return static_cast<int32_t>(std::count_if(mppSnapValues.begin(), mppSnapValues.end(),
                                              [](const auto& values) { return values != nullptr; }));
}

bool TSrcVar::HasSnapshotArray(int32_t row) const {
    return ArrayOf(row) != nullptr;
}

// Copies the slots of the current rows, unset markers included. Both sources need a current row,
// else nothing is copied.
void TSrcVar::CopyCurrentValuesFrom(const TSrcVar& other) {
    if (mpCurSnapValues != nullptr && other.mpCurSnapValues != nullptr)
        std::copy(other.mpCurSnapValues, other.mpCurSnapValues + kSlots, mpCurSnapValues);
}

// ---------------------------------------------------------------------------------------------
// Morph and randomize

float TSrcVar::MorphValue(float a, float b, float x) const {
    const float unset = UnsetMarker();
    // An unset end has no value to blend, so the result is unset too. Otherwise 0.2 and 0.6 at x =
    // 0.25 give 0.3.
    if (a == unset || b == unset) return unset;
    return a + x * (b - a);
}

float TSrcVar::RandomValueInMorphRange() const {
    TInstr* instr = mpModule != nullptr ? mpModule->mpInstr : nullptr;
    if (instr == nullptr) return mValue;
    // A morph end is bank row * 256 + slot; -1 means not set (the default value stands in).
    auto endValue = [this](int32_t end) {
        // Example: 515 is row 2, slot 3. The test for -1 has to come first, as -1 would otherwise
        // split into row -1 and slot 255.
        return end == -1 ? mDefault : GetStoredValue(end >> 8, end & 255);
    };
    const float a = endValue(instr->mMorphEndA);
    const float b = endValue(instr->mMorphEndB);
    const float unset = UnsetMarker();
    if (a == unset || b == unset) return unset;
    const float r = instr->NextRandom();
    const float amount = instr->mRandomAmount;
    float m;
    // m is the place between the ends. For r from 0 to 1, an amount of 0.2 keeps m within 0.4 to
    // 0.6 and 0.5 covers the whole way. Above that the middle empties: 0.75 leaves 0 to 0.25 and
    // 0.75 to 1, and 1 gives just the two ends.
    if (amount < 0.5f)
        m = 0.5f + amount * (r - 0.5f);
    else if (r < 0.5f)
        m = r * 2.0f * (1.0f - amount);
    else
        m = 1.0f + (r - 1.0f) * 2.0f * (1.0f - amount);
    float value = a + (b - a) * m;
    const int32_t type = TypeOf(*this);
    // A list needs a whole position: with 4 entries, 0.6 rounds to position 2 and becomes 0.5.
    if (IsListType(type)) {
        const int32_t n = GetNumEntries();
        if (n > 0)
            value = static_cast<float>(RoundPosition(value * static_cast<float>(n))) / static_cast<float>(n);
    }
    if (type != MT_SnapValue) value = std::clamp(value, 0.0f, 1.0f);
    return value;
}

float TSrcVar::RandomValue() const {
    TInstr* instr = mpModule != nullptr ? mpModule->mpInstr : nullptr;
    if (instr == nullptr) return mValue;
    // Brings a random number from 0..1 to -1..1; the sign is the direction of the change and the
    // size its strength.
    const float d = 2.0f * instr->NextRandom() - 1.0f;
    const float amount = instr->mRandomAmount;
    if (IsListType(TypeOf(*this))) {
        const int32_t n = GetNumEntries();
        if (n == 0) return 0.0f;
        if (n == 1) {
            // A single entry can only flip. An amount of 0.75 gives the threshold 0.5, so d has to
            // exceed 0.5; amount 1 lowers it to 0, and at 0 the threshold is 2 and the state
            // stays.
            if (d > 2.0f - 2.0f * amount) return mValue == 0.0f ? 1.0f : 0.0f;
            return mValue;
        }
        const float count = static_cast<float>(n);
        const float h = mValue * count;
        // Room up to the last entry or down to the first. At position 2 of 4 with full amount, d =
        // 1 reaches 4 and d = -1 reaches 1, so a list with a selection does not drop to no entry.
        const float spread = d > 0.0f ? count - h : h - 1.0f;
        return static_cast<float>(TruncToInt(h + 0.5f + amount * d * spread)) / count;
    }
    // The change is a share of the room left in that direction: from 0.4 with amount 0.5, d = 1
    // gives 0.7 and d = -1 gives 0.2.
    if (d > 0.0f) return mValue + amount * d * (1.0f - mValue);
    return mValue + amount * d * mValue;
}

// ---------------------------------------------------------------------------------------------
// Connections

void TSrcVar::AddConnection(TSrcVar* leader, TSrcVar* follower, bool undoable) {
    // A link is kept at both ends, in the leader's followers and in the follower's leaders. Both
    // must be changed together, since DisconnectAll finds the other ends through its own lists.
    if (leader == nullptr || follower == nullptr) return;
    if (leader->mpFollowers == nullptr) leader->mpFollowers = std::make_unique<SrcVarConnection>(leader);
    if (follower->mpLeaders == nullptr) follower->mpLeaders = std::make_unique<SrcVarConnection>(follower);
    leader->mpFollowers->Add(follower, undoable);
    follower->mpLeaders->Add(leader, undoable);
}

// Removes the link from both ends. The list objects stay even when empty, which is why
// HasFollowers and HasLeaders also test for emptiness.
void TSrcVar::DisconnectSrcVarsPair(TSrcVar* leader, TSrcVar* follower, bool undoable) {
    if (leader == nullptr || follower == nullptr) return;
    if (leader->mpFollowers != nullptr) leader->mpFollowers->Remove(follower, undoable);
    if (follower->mpLeaders != nullptr) follower->mpLeaders->Remove(leader, undoable);
}

void TSrcVar::DisconnectAll(bool undoable) {
    if (mpFollowers != nullptr) {
        // Walks a copy, so changes to the lists during the loop do no harm. The own list is reset
        // last, as it names the sources that still have to forget this one.
        for (TSrcVar* follower : std::vector<TSrcVar*>(mpFollowers->Connections()))
            if (follower->mpLeaders != nullptr) follower->mpLeaders->Remove(this, undoable);
        mpFollowers->Reset(undoable);
    }
    if (mpLeaders != nullptr) {
        for (TSrcVar* leader : std::vector<TSrcVar*>(mpLeaders->Connections()))
            if (leader->mpFollowers != nullptr) leader->mpFollowers->Remove(this, undoable);
        mpLeaders->Reset(undoable);
    }
}

void TSrcVar::SetXYLabels(std::vector<LinkLabel>& list, bool followers) {
    // Appends one labelled entry per link and leaves what the list already holds. Despite the
    // name, it serves sources of other types too, which get the plain labels To and From.
    const SrcVarConnection* links = followers ? mpFollowers.get() : mpLeaders.get();
    if (links == nullptr) return;
    const int32_t type = TypeOf(*this);
    const char* label;
    if (followers)
        label = IsSecond() ? "Y To" : type == MT_XY ? "X To" : type == MT_MultiPicture ? "Sel To" : "To";
    else
        label = IsSecond()                                              ? "Y From"
                : mpModule != nullptr && mpModule->mpSrcVar2 != nullptr ? "X From"
                                                                        : "From";
    for (TSrcVar* other : links->Connections())
        list.push_back({this, other, label});
}

bool TSrcVar::HasFollowers() const {
    return mpFollowers != nullptr && !mpFollowers->IsEmpty();
}

bool TSrcVar::HasLeaders() const {
    return mpLeaders != nullptr && !mpLeaders->IsEmpty();
}

// ---------------------------------------------------------------------------------------------
// Record

void TSrcVar::WriteSnapshotArrays(TInOut& out) const {
    const TInstr* instr = mpModule != nullptr ? mpModule->mpInstr : nullptr;
    // Only the rows of the instrument's banks are stored: an array of a row without a bank (made by
    // selecting it) has no slots to keep, and a reader would skip it, so writing a placeholder for it
    // would make the next save differ from this one. Readers still skip the placeholder (-1) that
    // files of earlier writers hold.
    const auto bankOf = [instr](int32_t row) { return instr != nullptr ? instr->GetBank(row) : nullptr; };
    // Rows are counted with the same two conditions as in the writing loop below; the count stands
    // before the rows, and a difference would shift the rest of the record for a reader.
    int32_t stored = 0;
    for (int32_t row = 0; row < kRows; ++row)
        if (ArrayOf(row) != nullptr && bankOf(row) != nullptr) ++stored;
    out << stored;
    for (int32_t row = 0; row < kRows; ++row) {
        const float* values = ArrayOf(row);
        const TSnapBank* bank = bankOf(row);
        if (values == nullptr || bank == nullptr) continue;
        // Slots are written from 0 up to the last used one, unused ones in between included, so
        // their index is preserved.
        const int32_t count = bank->GetLastUsedSlot() + 1;
        out << bank->mRow << count;
        for (int32_t slot = 0; slot < count; ++slot)
            WriteFloat(out, values[slot]);
    }
    // The current row closes the block, and a reader selects it after all rows are in.
    out << (instr != nullptr ? instr->GetCurrentBankRow() : 0);
}

void TSrcVar::ReadSnapshotArrays(TInOut& in, int32_t version) {
    // Old records hold a single unnamed array of integers, which goes into the current row.
    if (version < 6) {
        const int32_t count = portrecord::ReadInt(in);
        if (count < 0 || count > kSnapshots || !in.CanHold(count, 4)) Refuse();
        for (int32_t slot = 0; slot < count; ++slot) {
            // Each integer is read even when there is no array to take it, so that the stream
            // stands at the next field afterwards.
            const float value = ConvertLegacyValue(portrecord::ReadInt(in));
            if (mpCurSnapValues != nullptr) mpCurSnapValues[slot] = value;
        }
        // Snapshots the old record did not contain get 0, not the unset marker.
        if (mpCurSnapValues != nullptr)
            std::fill(mpCurSnapValues + count, mpCurSnapValues + kSnapshots, 0.0f);
        return;
    }
    const TInstr* instr = mpModule->mpInstr;
    const TEnsemble* ensemble = mpModule->mpEnsemble;
    // Rows are taken only into the instrument they were written from: while that instrument is
    // read as part of its module tree, or a paste fits the target instrument.
    const bool take = instr != nullptr && (instr->mReading == 1 ||
                                           (ensemble != nullptr && ensemble->GetPasteTarget() != nullptr &&
                                            ensemble->PasteFitsSourceInstrument()));
    // Each entry takes at least its row.
    const int32_t entries = portrecord::ReadInt(in);
    if (!in.CanHold(entries, 4)) Refuse();
    bool namedRow0 = false;
    for (int32_t i = 0; i < entries; ++i) {
        const int32_t row = portrecord::ReadInt(in);
        // A placeholder consists of its row alone, with no count or values after it.
        if (row == -1) continue;
        const int32_t count = portrecord::ReadInt(in);
        // The limit of kSlots protects the array writes below, and CanHold rejects a count larger
        // than the remaining data.
        if (count < 0 || count > kSlots || !in.CanHold(count, 4)) Refuse();
        namedRow0 = namedRow0 || row == 0;
        const bool keep = take && row >= 0 && row < kRows;
        if (keep && ArrayOf(row) == nullptr) AddSnapshotArray(row);
        float* values = keep ? ArrayOf(row) : nullptr;
        for (int32_t slot = 0; slot < count; ++slot) {
            // Read whether or not the row is kept, for the position in the stream.
            const int32_t stored = portrecord::ReadInt(in);
            // Version 6 still stored scaled integers; later records hold the bits of a float.
            if (values != nullptr)
                values[slot] = version == 6 ? ConvertLegacyValue(stored) : std::bit_cast<float>(stored);
        }
    }
    const int32_t current = portrecord::ReadInt(in);
    if (current < 0 || current >= kRows) Refuse();
    SelectSnapshotArray(current);
    // The constructor made row 0 for a panel control. If the record neither names nor selects it,
    // it is dropped. The test of current matters, as the current pointer would otherwise refer to
    // a freed array.
    if (!namedRow0 && current != 0) mppSnapValues[0].reset();
}

void TSrcVar::Write(TInOut& out) const {
    const TInstr* instr = mpModule != nullptr ? mpModule->mpInstr : nullptr;
    // Automation ids belong to the instrument, so they are stored only while the whole instrument
    // is written; otherwise -1 and 0 take their place.
    const bool writingInstrument = instr != nullptr && instr->mReading == 2;
    // The follower side of the links is only a flag, because the ids are stored by the other end:
    // each source writes its leaders.
    out << kRecordVersion << mConnectionId << (HasFollowers() ? 1 : 0);
    WriteFloat(out, mDefault);
    out << (mSnapIsolate ? 1 : 0) << (mSoftTakeover ? 1 : 0) << (HasLeaders() ? 1 : 0);
    if (HasLeaders()) mpLeaders->WriteConnections(out);
    if (mpModule != nullptr && mpModule->IsPanelControlType()) WriteSnapshotArrays(out);
    WriteFloat(out, mValue);
    out << mMidiController << mStepSize << mMidiLow << mMidiHigh;
    WriteFloat(out, mRangeLow);
    WriteFloat(out, mRangeHigh);
    out << (writingInstrument ? mAutomationId : -1) << (mAutomationDisabled ? 1 : 0) << mMidiOutDisabled
        << mContinuous << (mRandIsolate ? 1 : 0) << (mpOscTable != nullptr ? 1 : 0);
    if (mpOscTable != nullptr) mpOscTable->Write(out);
    out << mSwitchOffEnabled << (writingInstrument ? mAutomationAux : 0) << mPerSecond << mLimitSpeed
        << mSnapValueLegacy;
}

void TSrcVar::Read(TInOut& in) {
    // Reads the fields in the order Write stores them. The record's version decides which are
    // present; an absent field mostly keeps the value it had, and versions newer than
    // kRecordVersion are refused.
    TEnsemble* ensemble = mpModule != nullptr ? mpModule->mpEnsemble : nullptr;
    const bool foreignIds = ensemble != nullptr && ensemble->ReadsForeignConnectionIds();
    const int32_t version = portrecord::ReadInt(in);
    if (version < 0 || version > kRecordVersion) Refuse();
    const int32_t id = portrecord::ReadInt(in);
    mConnectionId = id < 0 ? -1 : (foreignIds ? TConnect::RaiseId(id) : id);
    const bool followers = portrecord::ReadInt(in) != 0;
    // Older records keep the default as a scaled integer: 127000 gives 1.
    if (version >= 6)
        mDefault = ReadFloat(in);
    else
        mDefault = static_cast<float>(portrecord::ReadInt(in)) * 7.874015864217654e-06f;
    mSnapIsolate = portrecord::ReadInt(in) != 0;
    mSoftTakeover = portrecord::ReadInt(in) != 0;
    const bool leaders = portrecord::ReadInt(in) != 0;
    if (leaders) {
        // Newer records hold full connection entries, older ones a bare list of ids from which the
        // leader list is built.
        if (version >= 15) {
            if (mpLeaders == nullptr) mpLeaders = std::make_unique<SrcVarConnection>(this);
            mpLeaders->ReadConnections(in);
        } else {
            ConnectIdList ids(this);
            TConnect::ReadIds(in, ids);
            mpLeaders = std::make_unique<SrcVarConnection>(this, ids);
        }
    }
    const int32_t type = TypeOf(*this);
    if (IsPanelControlType(type)) {
        ReadSnapshotArrays(in, version);
    } else if ((type == MT_MultiPicture && version <= 12) ||
               (type == MT_MultiText && mpModule->mFileVersion <= kLastMultiTextBlockVersion)) {
        // An older Multi Picture or Multi Text carries a block of values that is not kept.
        if (version < 6) {
            const int32_t count = portrecord::ReadInt(in);
            if (!in.CanHold(count, 4)) Refuse();
            for (int32_t i = 0; i < count; ++i)
                portrecord::ReadInt(in);
        } else {
            const int32_t count = portrecord::ReadInt(in);
            // Each entry takes at least 8 bytes, its row and its count of values.
            if (!in.CanHold(count, 8)) Refuse();
            for (int32_t i = 0; i < count; ++i) {
                portrecord::ReadInt(in);
                const int32_t values = portrecord::ReadInt(in);
                if (!in.CanHold(values, 4)) Refuse();
                for (int32_t j = 0; j < values; ++j)
                    portrecord::ReadInt(in);
            }
            // The integer that closes the block, in the place where ReadSnapshotArrays expects the
            // current row.
            portrecord::ReadInt(in);
        }
    }
    if (version >= 3) {
        // Versions 3 to 5 hold a position instead of a fraction. It waits in mLegacyPos for
        // ApplyLegacyPosition, since the conversion depends on the module's entries.
        if (version <= 5)
            mLegacyPos = portrecord::ReadInt(in);
        else
            mValue = ReadFloat(in);
        mMidiController = portrecord::ReadInt(in);
        in >> mStepSize;
        // mStepSize is read with the stream operator directly, so the check is made separately.
        portrecord::CheckRead(in);
        mMidiLow = portrecord::ReadInt(in);
        mMidiHigh = portrecord::ReadInt(in);
    }
    if (version >= 4) {
        mRangeLow = ReadFloat(in);
        mRangeHigh = ReadFloat(in);
    }
    if (version >= 5) {
        mAutomationId = portrecord::ReadInt(in);
        mAutomationDisabled = portrecord::ReadInt(in) != 0;
        mMidiOutDisabled = portrecord::ReadInt(in);
    }
    if (version >= 8) mContinuous = portrecord::ReadInt(in);
    if (version >= 9) {
        mRandIsolate = portrecord::ReadInt(in) != 0;
        if (portrecord::ReadInt(in) != 0) {
            // Read into a local table first, so the member does not hold a half-read one if
            // reading is broken off.
            auto table = std::make_unique<TConnect>(this);
            table->Read(in);
            mpOscTable = std::move(table);
        }
    }
    if (version >= 10) mSwitchOffEnabled = portrecord::ReadInt(in);
    if (version >= 11) mAutomationAux = portrecord::ReadInt(in);
    if (version >= 12) {
        mPerSecond = portrecord::ReadInt(in);
        mLimitSpeed = portrecord::ReadInt(in);
    }
    // Records before version 14 lack this field; it is derived from the module's type and file
    // version instead.
    if (version >= 14)
        mSnapValueLegacy = portrecord::ReadInt(in);
    else
        mSnapValueLegacy =
            type == MT_SnapValue && mpModule->mFileVersion < kFirstSnapValueModuleVersion ? 1 : 0;
    // The MIDI routines map with the limits and range just read.
    CopyToRecord();
    // The links are resolved by id once the whole stream is read.
    TEnsCom* com = ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
    // Registered last, when the id and the leader list are in place: a source with followers can
    // be found by its id, and one with leaders waits for its links.
    if (com != nullptr) {
        if (followers) com->RegisterEndpoint(this);
        if (leaders) com->RegisterPending(this);
    }
}
