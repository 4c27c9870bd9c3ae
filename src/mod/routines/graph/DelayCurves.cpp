// The Cloud Delay's curve (type 344): its ring as a waveform around the middle of the view, the
// oldest frames at the left edge, one frame per column; the shapers' empty routine; the rows of
// the types whose only routines are graph routines.
#include "GrainCloud.h"
#include "GraphForms.h"
#include "ModuleTypeId.h"
#include "SampleVoice.h"

#include <cstdint>

namespace {

using graph::ShownVoice;
using D = GrainDelayState;

// The ring is cut into parts of ring / count frames from its start; column i shows the first frame
// of the part that lies i x ring / count frames after the part that follows the write position. A
// ring shorter than the view (parts of no frame) or no ring at all draws no points; a frozen ring
// keeps the curve drawn before.
struct CloudDelayCurve {
    static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height) {
        if (mem.mNumOut < D::kSlots || v.Int(D::mFreeze) != 0) return;
        const std::int32_t ring = v.Int(D::mRingSize);
        const float* frames = samplervoice::RefOf<const float>(v, D::mRing);
        const std::int32_t part = ring > 0 ? ring / count : 0;
        if (frames == nullptr || part <= 0) {
            for (int i = 0; i < count; ++i)
                values[i] = kNoPoint;
            return;
        }
        std::int32_t w = v.Int(D::mWritePos) % ring;
        if (w < 0) w += ring;
        const std::int64_t from = std::int64_t{w / part + 1} * part;
        const double half = (static_cast<double>(height) - 1.0) * 0.5;
        for (int i = 0; i < count; ++i) {
            const std::int64_t at = (from + std::int64_t{i} * ring / count) % ring;
            const double s = frames[at / part * part];
            values[i] = static_cast<float>((s + 1.0) * half);
        }
    }
};

} // namespace

// The polyphonic form shows the last voice's ring.
template <>
void PolyCurve<MT_CloudDelay>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || values == nullptr || count <= 0 || mem->mppOut == nullptr || mem->mNumVoices <= 0)
        return;
    CloudDelayCurve::Draw(ShownVoice{mem->mppOut, nullptr, mem->mNumVoices - 1}, *mem, values, count, height);
}
template <>
void MonoCurve<MT_CloudDelay>(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    graph::MonoGraph<CloudDelayCurve>(mem, values, count, height);
}

void EmptyGraphRoutine(TModuleMem*, float*, std::int32_t, std::int32_t) {}

namespace {

constexpr TypeRoutines GraphOnlyRow(int typeId) {
    TypeRoutines row;
    row.typeId = typeId;
    return row;
}

constexpr TypeRoutines kGraphTypeRows[] = {
    WithCurve<MT_CloudDelay>(GraphOnlyRow(MT_CloudDelay)),
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp1)),
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp2)),
    WithEmptyCurve(GraphOnlyRow(MT_CtrlShp3)),
};

} // namespace

std::span<const TypeRoutines> GraphTypeRows() {
    return kGraphTypeRows;
}
