#include "FilterEvents.h"

#include "FilterState.h"
#include "FloatToInt.h"
#include "SharedTables.h"
#include "TableLookup.h"
#include "VoiceAccess.h"

namespace {

constexpr std::int32_t kCurveChanged = 2;

void RefreshPanel(TModuleMem& mem) {
    mem.RequestPanelRefresh(kCurveChanged);
}

// Cell 0 .. 9 of a table coordinate; out-of-range slot contents (never written so) read the edge.
int Cell(float stored) {
    const std::int32_t i = TruncToInt(stored);
    return i < 0 ? 0 : (i > 9 ? 9 : i);
}

// The coefficient and the damping of the table filters (MultiSlot, and Peak EQ) from the
// frequency cell and the resonance cell.
void TableStep(const EventVoice& v) {
    if (CurveTableA == nullptr || CurveTableB == nullptr)
        return; // the shared tables do not exist (a structure set up without them)
    using namespace MultiSlot;
    const int c = Cell(v[kFrequencyCell]);
    const int r = Cell(v[kResonanceCell]);
    v[kCutoff] = TableFilterCoefficient(CurveTableA, r, v[kResonanceFraction], c, v[kFrequencyFraction]);
    v[kDamping] = TableFilterCoefficient(CurveTableB, r, v[kResonanceFraction], c, v[kFrequencyFraction]);
}

// The coefficient of the shelving equalisers: the frequency times the factor, at most the limit.
void ShelfStep(const EventVoice& v) {
    using namespace HighShelfSlot; // the same slots in LowShelfSlot
    const float step = v[kCutoff] * v[kHzFactor];
    v[kStep] = step > v[kLimit] ? v[kLimit] : step;
}

} // namespace

float TableFilterCoefficient(const float* table, int r, float w, int c, float u) {
    const int i = 11 * r + c;
    return (1.0f - w) * (1.0f - u) * table[i] + (1.0f - w) * u * table[i + 1] +
           w * (1.0f - u) * table[i + 11] + w * u * table[i + 12];
}

void PitchToOnePoleCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    using namespace OnePoleSlot;
    const EventVoice v(mem, voice, kCount);
    if (!v.Valid()) return;
    const float w = PitchToFreq(pitch) * mem->mRateFactor;
    if (w > 0.99f) {
        v[kCutoff] = 0.99f;
    } else if (w != 0.0f && w == w) {
        v[kCutoff] = w;
    } else {
        // A cutoff of 0 (or NaN) also clears the low-pass state: the way back from a NaN input.
        v[kCutoff] = 0.0f;
        v[kLowPass] = 0.0f;
    }
    RefreshPanel(*mem);
}

void PitchToAllpassCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, AllpassSlot::kCutoff + 1);
    if (!v.Valid()) return;
    const float x = PitchToFreq(pitch + 34.0f) * mem->mRateFactor;
    v[AllpassSlot::kCutoff] = x > 1.75f ? 1.75f : x;
    RefreshPanel(*mem);
}

void PitchToSvfCoefEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, MultiSlot::kTableCount);
    if (!v.Valid()) return;
    const float g = PitchToFreq(pitch) * mem->mRateFactor * 10.0f;
    float cell;
    float fraction;
    if (!(g < 10.0f)) { // at or above half the sample rate: the last column
        cell = 9.0f;
        fraction = 1.0f;
    } else {
        const std::int32_t k = TruncToInt(g);
        cell = static_cast<float>(k < 0 ? 0 : k);
        fraction = k < 0 ? 0.0f : g - static_cast<float>(k);
    }
    v[MultiSlot::kFrequencyCell] = cell;
    v[MultiSlot::kFrequencyFraction] = fraction;
    TableStep(v);
    RefreshPanel(*mem);
}

void ResonanceToSvfCoefEvent(TModuleMem* mem, std::int32_t voice, float res) {
    const EventVoice v(mem, voice, MultiSlot::kTableCount);
    if (!v.Valid()) return;
    const float q = res * 10.0f;
    float cell;
    float fraction;
    if (q >= 10.0f) {
        cell = 9.0f;
        fraction = 1.0f;
    } else {
        const std::int32_t j = TruncToInt(q);
        if (j < 0) { // below -0.1, and NaN
            cell = 0.0f;
            fraction = 0.0f;
        } else { // between -0.1 and 0 the fraction is negative: a slight extrapolation
            cell = static_cast<float>(j);
            fraction = q - static_cast<float>(j);
        }
    }
    v[MultiSlot::kResonanceCell] = cell;
    v[MultiSlot::kResonanceFraction] = fraction;
    TableStep(v);
    RefreshPanel(*mem);
}

void ResonanceToDampingEvent(TModuleMem* mem, std::int32_t voice, float res) {
    using namespace MultiSlot; // the FM forms, and Peak EQ FM
    const EventVoice v(mem, voice, kFMCount);
    if (!v.Valid()) return;
    const float r = LimitTo(res, 0.0f, 1.0f);
    v[kDamping] = 2.0f - 2.0f * r;
    v[kMaxCoefficient] = 0.293f * r * (r + 1.3075f) + 0.7352f;
    RefreshPanel(*mem);
}

void Lyndrel7CutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, Lyndrel7Slot::kCutoff + 1);
    if (!v.Valid()) return;
    v[Lyndrel7Slot::kCutoff] = PitchToFreq(pitch);
    RefreshPanel(*mem);
}

void Lyndrel7ResonanceEvent(TModuleMem* mem, std::int32_t voice, float x) {
    using namespace Lyndrel7Slot;
    const EventVoice v(mem, voice, kCount);
    if (!v.Valid()) return;
    float r;
    if (x >= 1.0f)
        r = 0.94f;
    else if (static_cast<double>(x) >= 0.5)
        r = 0.48f * x + 0.46f;
    else if (x >= 0.0f)
        r = 1.16f * x + 0.12f;
    else
        r = 0.12f; // below 0, and NaN
    v[kDamping1] = 2.0f - 2.0f * r;
    const float limit = 0.293f * x * (x + 1.3075f) + 0.7352f;
    v[kLimit1] = limit;
    v[kResonance2] = 2.0f - 2.0f * (0.8f * r);
    v[kLimit2] = limit;
    RefreshPanel(*mem);
}

void LadderCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, LadderSlot::kResonance + 1);
    if (!v.Valid()) return;
    v[LadderSlot::kCutoff] = LimitTo(PitchToFreq(pitch) * mem->mRateFactor, 0.0f, 1.57f);
    RefreshPanel(*mem);
}

void LadderFMCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, LadderSlot::kResonance + 1);
    if (!v.Valid()) return;
    v[LadderSlot::kCutoff] = PitchToFreq(pitch) * mem->mRateFactor;
    RefreshPanel(*mem);
}

void LadderResonanceEvent(TModuleMem* mem, std::int32_t voice, float res) {
    const EventVoice v(mem, voice, LadderSlot::kResonance + 1);
    if (!v.Valid()) return;
    v[LadderSlot::kResonance] = res * 4.0f;
    RefreshPanel(*mem);
}

void PeakBoostEvent(TModuleMem* mem, std::int32_t voice, float db) {
    const EventVoice v(mem, voice, PeakSlot::kGain + 1);
    if (!v.Valid()) return;
    v[PeakSlot::kGain] = DbToGain(db) - 1.0f;
    RefreshPanel(*mem);
}

void ShelfCutoffEvent(TModuleMem* mem, std::int32_t voice, float pitch) {
    const EventVoice v(mem, voice, HighShelfSlot::kCount);
    if (!v.Valid()) return;
    v[HighShelfSlot::kCutoff] = PitchToFreq(pitch);
    ShelfStep(v);
    RefreshPanel(*mem);
}

void HighShelfBoostEvent(TModuleMem* mem, std::int32_t voice, float db) {
    using namespace HighShelfSlot;
    const EventVoice v(mem, voice, kCount);
    if (!v.Valid()) return;
    const float g = DbToGain(db);
    v[kGain] = g - 1.0f;
    v[kHzFactor] = (0.5f + 0.5f * g) * mem->mRateFactor;
    const float limit = 2.0f * g;
    v[kLimit] = limit > 1.5f ? 1.5f : limit;
    ShelfStep(v);
    RefreshPanel(*mem);
}

void LowShelfBoostEvent(TModuleMem* mem, std::int32_t voice, float db) {
    using namespace LowShelfSlot;
    const EventVoice v(mem, voice, kCount);
    if (!v.Valid()) return;
    const float g = DbToGain(db);
    v[kGain] = g - 1.0f;
    v[kHzFactor] = mem->mRateFactor / (0.5f + 0.5f * g);
    v[kLimit] = g >= 1.0f ? 1.5f : 1.0f;
    ShelfStep(v);
    RefreshPanel(*mem);
}

namespace {

constexpr EventRoutines kFilterEventRows[] = {
    {39, kBothListed, &PitchToOnePoleCoefEvent, &PitchToOnePoleCoefEvent}, // "HP/LP 1-Pole" "P"
    {40, kBothListed, &ShelfCutoffEvent, &ShelfCutoffEvent}, // "High Shelf EQ", "Low Shelf EQ" "P"
    // "Multi 2-Pole FM", "Multi/Notch 2-Pole FM", "Multi/LP 4-Pole FM", "Multi/HP 4-Pole FM", "Peak EQ FM"
    // "Res"
    {53, kBothListed, &ResonanceToDampingEvent, &ResonanceToDampingEvent},
    {54, kBothListed, &PeakBoostEvent, &PeakBoostEvent},           // "Peak EQ", "Peak EQ FM" "B"
    {55, kBothListed, &HighShelfBoostEvent, &HighShelfBoostEvent}, // "High Shelf EQ", "High Shelf EQ FM" "B"
    {56, kBothListed, &LowShelfBoostEvent, &LowShelfBoostEvent},   // "Low Shelf EQ", "Low Shelf EQ FM" "B"
    {57, kBothListed, &PitchToSvfCoefEvent,
     &PitchToSvfCoefEvent}, // "Multi 2-Pole", "Multi/Notch 2-Pole", "Multi/LP 4-Pole", "Multi/HP 4-Pole",
                            // "Peak EQ" "P"
    {58, kBothListed, &ResonanceToSvfCoefEvent,
     &ResonanceToSvfCoefEvent}, // "Multi 2-Pole", "Multi/Notch 2-Pole", "Multi/LP 4-Pole", "Multi/HP 4-Pole",
                                // "Peak EQ" "Res"
    {222, kBothListed, &LadderCutoffEvent, &LadderCutoffEvent},             // "Ladder" "P"
    {223, kBothListed, &LadderResonanceEvent, &LadderResonanceEvent},       // "Ladder", "Ladder FM" "Res"
    {232, kBothListed, &LadderFMCutoffEvent, &LadderFMCutoffEvent},         // "Ladder FM" "P"
    {233, kBothListed, &Lyndrel7CutoffEvent, &Lyndrel7CutoffEvent},         // "Lyndrel-7" "P"
    {234, kBothListed, &Lyndrel7ResonanceEvent, &Lyndrel7ResonanceEvent},   // "Lyndrel-7" "Res"
    {374, kBothListed, &PitchToAllpassCoefEvent, &PitchToAllpassCoefEvent}, // "Allpass 1-Pole" "P"
};

} // namespace

std::span<const EventRoutines> FilterEventRows() {
    return kFilterEventRows;
}
