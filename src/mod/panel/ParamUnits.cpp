#include "ParamUnits.h"

#include "TInOut.h"
#include "TMessageText.h"
#include "ViewParamsStream.h"

#include <cmath>
#include <cstdio>

namespace {

// Truncation toward zero, limited to the int range (a value read from a file may be anything).
int Truncate(double value) {
    if (!(value == value)) return 0;
    if (value >= 2147483647.0) return 2147483647;
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

int32_t TParamUnitsParams::SetUnitType(int32_t type) {
    if (type == kMilliseconds && !(mRate > 0.0f)) return 0;
    if (type == kTempoTicks && !(mTickLength > 0.0f)) return 0;
    mUnitType = type;
    return 1;
}

bool TParamUnitsParams::SetRate(float rate) {
    if (rate < 1.0f) rate = 1.0f;
    const float oldRate = mRate;
    const float oldTick = mTickLength;
    mRate = rate;
    if (mUnitType == kTempoTicks) SetTempo(mTempo);
    return mRate != oldRate || mTickLength != oldTick;
}

bool TParamUnitsParams::SetTempo(float tempo) {
    if (tempo < 0.001f) tempo = 0.001f;
    const bool changed = tempo != mTempo;
    mTempo = tempo;
    if (mTicksPerBeat > 0) mTickLength = 60.0f / mTempo * mRate / static_cast<float>(mTicksPerBeat);
    return changed;
}

void TParamUnitsParams::SetTickLength(float length) {
    if (length < 0.001f) length = 0.001f;
    mTickLength = length;
    if (mTicksPerBeat > 0) mTempo = mRate * 60.0f / (mTickLength * static_cast<float>(mTicksPerBeat));
}

void TParamUnitsParams::SetTicksPerBeat(int32_t ticks) {
    if (ticks <= 0) ticks = 1;
    mTicksPerBeat = ticks;
    if (mTempo > 0.0f) mTickLength = 60.0f / mTempo * mRate / static_cast<float>(ticks);
}

void TParamUnitsParams::SetTempoFromBeats(float beats) {
    if (beats >= 0.00001f) SetTempo(60.0f / ((1.0f / mRate) * (mLength / beats)));
}

float TParamUnitsParams::GetLengthInBeats() const {
    if (mLength > 0.0f && mRate > 0.0f) return mLength / mRate * mTempo / 60.0f;
    return 0.0f;
}

float TParamUnitsParams::GetUnitFactor(bool lastIndexIsOne) const {
    switch (mUnitType) {
    case kIndex:
    case kWholeIndex:
        return 1.0f;
    case kUnit:
        if (mLength > 1.0f) return lastIndexIsOne ? mLength - 1.0f : mLength;
        return 1.0f;
    case kMilliseconds:
        return mRate * 0.001f;
    case kTempoTicks:
        return mTickLength;
    default:
        MessageOk("Invalid X Units!");
        return 1.0f;
    }
}

float TParamUnitsParams::GetLengthInUnits(bool lastIndexIsOne) const {
    if (mUnitType == kUnit) return 1.0f;
    return mLength / GetUnitFactor(lastIndexIsOne);
}

TStr TParamUnitsParams::Format(float value, bool lastIndexIsOne) const {
    char text[96];
    switch (mUnitType) {
    case kIndex:
    case kWholeIndex:
        std::snprintf(text, sizeof text, "%d", Truncate(value));
        break;
    case kMilliseconds:
        std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(value / (mRate * 0.001f)));
        break;
    case kTempoTicks: {
        const int n = Truncate(std::floor(static_cast<double>(value / mTickLength)));
        const int t = mTicksPerBeat;
        const int b = mBeatsPerBar;
        if (t < 1)
            std::snprintf(text, sizeof text, "%d", n);
        else if (b < 1)
            std::snprintf(text, sizeof text, "%d:%d", n / t + 1, n % t);
        else
            std::snprintf(text, sizeof text, "%d:%d:%d", n / t / b + 1, (n / t) % b + 1, n % t);
        break;
    }
    default:
        std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value / GetUnitFactor(lastIndexIsOne)));
        break;
    }
    return TStr(text);
}

void TParamUnitsParams::Write(TInOut& out) const {
    viewstream::WriteInt(out, mUnitType);
    viewstream::WriteFloat(out, mRate);
    viewstream::WriteFloat(out, mTempo);
    viewstream::WriteFloat(out, mTickLength);
    viewstream::WriteInt(out, mTicksPerBeat);
    viewstream::WriteInt(out, mBeatsPerBar);
    viewstream::WriteInt(out, mSpareWord);
    viewstream::WriteFloat(out, mSpare1);
    viewstream::WriteFloat(out, mSpare2);
}

int32_t TParamUnitsParams::Read(TInOut& in) {
    mUnitType = viewstream::ReadInt(in);
    mRate = viewstream::ReadFloat(in);
    mTempo = viewstream::ReadFloat(in);
    mTickLength = viewstream::ReadFloat(in);
    mTicksPerBeat = viewstream::ReadInt(in);
    mBeatsPerBar = viewstream::ReadInt(in);
    mSpareWord = viewstream::ReadInt(in);
    mSpare1 = viewstream::ReadFloat(in);
    mSpare2 = viewstream::ReadFloat(in);
    return kStreamBytes;
}
