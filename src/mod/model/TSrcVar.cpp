#include "TSrcVar.h"

#include "FloatToInt.h"
#include "MidiRoutines.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <algorithm>
#include <cmath>
#include <limits>

void TSrcVar::SetRangeMin(float value) {
    mRangeMin = value;
    mValue = std::max(mValue, mRangeMin);
    CopyToRecord();
}

void TSrcVar::SetRangeMax(float value) {
    mRangeMax = value;
    mValue = std::min(mValue, mRangeMax);
    CopyToRecord();
}

void TSrcVar::CopyToRecord() {
    if (mpModule != nullptr) mpModule->CopyMidiValuesToRecord();
}

// ---------------------------------------------------------------------------------------------
// Position and output forms

namespace {

constexpr float kOneOver127 = 0.007874015718698502f;

// round(x) of the position forms: the truncation of x + 0.5.
int32_t RoundPosition(float x) {
    return TruncToInt(x + 0.5f);
}

int32_t TypeOf(const TSrcVar& source) {
    return source.mpModule != nullptr ? source.mpModule->mType : 0;
}

bool IsListType(int32_t type) {
    return type == MT_Receive || type == MT_List || type == MT_Switch;
}

bool IsFaderType(int32_t type) {
    return type == MT_Fader || type == MT_XY || type == MT_MultiPicture;
}

int32_t Positions(const TSrcVar& source) {
    return std::max<int32_t>(source.mMouseResolution, 1);
}

} // namespace

bool TSrcVar::IsSecond() const {
    return mpModule != nullptr && mpModule->mpSrcVar2 == this;
}

int32_t TSrcVar::GetNumEntries() const {
    if (mpModule == nullptr) return 0;
    switch (mpModule->mType) {
    case MT_Switch:
        return mpModule->mNumInPorts;
    case MT_Receive:
        // The Receive's list shows the Sends of its instrument.
        return mpModule->mpInstr != nullptr ? mpModule->mpInstr->CountSends(false) : 0;
    default:
        return 0; // a List's entries and the used snapshots join with their panel data
    }
}

int32_t TSrcVar::GetNumSteps() const {
    if (!(mStepSize > 0.0)) return 1;
    const double range = std::fabs(static_cast<double>(mRangeMin) - static_cast<double>(mRangeMax));
    return std::max<int32_t>(TruncToInt(0.5 + range / mStepSize), 1);
}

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
    default:
        return 0;
    }
}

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
        float value = static_cast<float>(p) / static_cast<float>(n);
        // The float below the exact quotient would give the position below on the way back.
        if (static_cast<double>(value) < static_cast<double>(p) / static_cast<double>(n))
            value = std::nextafter(value, 2.0f);
        return value;
    }
    switch (type) {
    case MT_Button:
        return std::clamp(position, 0, 127) >= 64 ? 0.5f : 0.0f;
    case MT_Controller:
    case MT_SelPolyAT:
        return static_cast<float>(std::clamp(position, 0, 127)) * kOneOver127;
    case MT_Switch2x2:
        return static_cast<float>(std::clamp(position, 0, 2)) * 0.5f;
    default:
        return 0.0f;
    }
}

float TSrcVar::ToRangeValue(float value) const {
    int32_t k = TruncToInt(value * static_cast<float>(GetNumSteps()));
    if (k == std::numeric_limits<int32_t>::min()) k = 0; // not a number
    if (mRangeMax < mRangeMin) k = -k;
    return static_cast<float>(static_cast<double>(mRangeMin) + mStepSize * k);
}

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
        return value >= 0.5f ? mRangeMax : mRangeMin;
    case MT_Controller:
    case MT_SelPolyAT:
        return mpModule->mpMem != nullptr ? MapMidiRangeStepped(mpModule->mpMem, value) : 0.0f;
    case MT_SnapValue:
        return value;
    default:
        return 0.0f; // List entries and snapshot slots join with their panel data
    }
}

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

bool TSrcVar::IsActive() const {
    return !(TypeOf(*this) == MT_Button && mpModule->mButtonMode == 1 && mValue < 0.5f);
}

float TSrcVar::PendingMarker() const {
    return TypeOf(*this) == MT_SnapValue ? std::numeric_limits<float>::infinity() : -1.0f;
}

void TSrcVar::SetRangeLow(float value) {
    const int32_t steps = GetNumSteps();
    if (value >= mRangeMax)
        value = std::max(value, mRangeMax + 0.001f);
    else
        value = std::min(value, mRangeMax - 0.001f);
    mRangeMin = value;
    CopyToRecord();
    const double range = std::fabs(static_cast<double>(mRangeMax) - static_cast<double>(mRangeMin));
    if (range < mStepSize)
        SetStepSize(range);
    else
        mStepSize = range / steps;
}

void TSrcVar::SetRangeHigh(float value) {
    const int32_t steps = GetNumSteps();
    if (value >= mRangeMin)
        value = std::max(value, mRangeMin + 0.001f);
    else
        value = std::min(value, mRangeMin - 0.001f);
    mRangeMax = value;
    CopyToRecord();
    const double range = std::fabs(static_cast<double>(mRangeMax) - static_cast<double>(mRangeMin));
    if (range < mStepSize)
        SetStepSize(range);
    else
        mStepSize = range / steps;
}

void TSrcVar::SetStepSize(double value) {
    const double range = std::fabs(static_cast<double>(mRangeMin) - static_cast<double>(mRangeMax));
    if (!(range > 0.0)) return; // no range to divide
    if (!(value > 0.0)) value = range / 127.0;
    if (value > range) value = range;
    mStepSize = range / std::max<int32_t>(TruncToInt(range / value + 0.5), 1);
}

void TSrcVar::SetNumSteps(int32_t steps) {
    const double range = std::fabs(static_cast<double>(mRangeMin) - static_cast<double>(mRangeMax));
    if (!(range > 0.0)) return;
    mStepSize = range / std::max<int32_t>(steps, 1);
}

void TSrcVar::UpdateAfterChange(uint32_t flags) {
    if (!IsActive()) return;
    if ((flags & 1u) != 0) SendToTargets();
    // Bits 1 to 4: connected value sources, OSC, host automation and MIDI out join here with the
    // ensemble document's parts.
}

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
