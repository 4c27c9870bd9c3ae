// The curves of recorded audio, a waveform around the middle of the view: the Scope's trace (26)
// and the Cloud Delay's ring (344), oldest frames at the left edge; the shapers' empty routine; the rows of
// the types whose only routines are graph routines.
#include "CloudDelay.h"
#include "GraphForms.h"
#include "ModuleTypeId.h"
#include "ScopeCapture.h"
#include "TModuleMem.h"

#include <cstdint>

namespace {

using D = GrainDelayState;

// Level -1..1 around the middle of the view; a read without value is no point.
float WaveHeight(float s, double half) {
    return s == kNoPoint ? kNoPoint : static_cast<float>((static_cast<double>(s) + 1.0) * half);
}

// Row `row` of the ring, oldest frames at the left. A frozen row keeps the curve drawn before.
void DrawCloudDelay(const TModuleMem* mem, std::int32_t row, float* values, std::int32_t count,
                    std::int32_t height) {
    if (values == nullptr || count <= 0 || D::GetFill(mem, row) != 0) return;
    const double half = (static_cast<double>(height) - 1.0) * 0.5;
    const double step = 1.0 / static_cast<double>(count);
    for (std::int32_t i = 0; i < count; ++i)
        values[i] = WaveHeight(D::ReadPosition(mem, static_cast<double>(i) * step, count, row), half);
}

// The Scope's trace in count equal parts of its time scale; the Scope keeps one voice, so both
// forms read voice 0.
void DrawScope(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || values == nullptr || count <= 0) return;
    const double half = (static_cast<double>(height) - 1.0) * 0.5;
    const float width = static_cast<float>(1.0 / static_cast<double>(count));
    for (std::int32_t i = 0; i < count; ++i)
        values[i] = WaveHeight(SampleReadState::ReadAveraged(mem, static_cast<float>(i), width, 0), half);
}

} // namespace

// The polyphonic form shows the last voice's ring.
template <>
void PolyCurve<MT_CloudDelay>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || mem->mppOut == nullptr || mem->mNumVoices <= 0) return;
    DrawCloudDelay(mem, mem->mNumVoices - 1, values, count, height);
}
template <>
void MonoCurve<MT_CloudDelay>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || mem->mpOut == nullptr) return;
    DrawCloudDelay(mem, 0, values, count, height);
}
template <>
void PolyCurve<MT_Scope>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    DrawScope(mem, values, count, height);
}
template <>
void MonoCurve<MT_Scope>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    DrawScope(mem, values, count, height);
}

void EmptyGraphRoutine(TModuleMem*, float*, std::int32_t, std::int32_t) {}

namespace {

constexpr TypeRoutines GraphOnlyRow(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    return row;
}

constexpr TypeRoutines kGraphTypeRows[] = {
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp1)),
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp2)),
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp3)),
};

} // namespace

std::span<const TypeRoutines> GraphTypeRows() {
    return kGraphTypeRows;
}
