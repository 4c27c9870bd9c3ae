// What the graph routines share: the shown voice's values and the loop over the columns.
#pragma once

#include "GraphCurves.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <cstdint>

namespace graph {

// Value slot k of the shown voice: a one-voice memory's own values, or one voice of the per-voice
// arrays.
struct ShownVoice {
    float* const* outputs = nullptr;
    float* values = nullptr;
    int voice = 0;

    float operator[](int slot) const { return values != nullptr ? values[slot] : outputs[slot][voice]; }
    std::int32_t Int(int slot) const {
        return IntOf(values != nullptr ? values[slot] : outputs[slot][voice]);
    }
};

// The voice the instrument played last, or voice 0 when that is not one of the memory's voices.
inline int LastPlayedVoice(const TModuleMem& mem) {
    const int voice = mem.mpInstr != nullptr ? mem.mpInstr->GetLastPlayedVoice() : 0;
    return voice >= 0 && voice < mem.mNumVoices ? voice : 0;
}

// The routines of a curve C, a struct with
//     static void Draw(const ShownVoice& v, const TModuleMem& mem, float* values, int count, int height);
template <class C> void PolyGraph(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || values == nullptr || count <= 0 || mem->mppOut == nullptr) return;
    C::Draw(ShownVoice{mem->mppOut, nullptr, LastPlayedVoice(*mem)}, *mem, values, count, height);
}
template <class C> void MonoGraph(TModuleMem* mem, float* values, std::int32_t count, std::int32_t height) {
    if (mem == nullptr || values == nullptr || count <= 0 || mem->mpOut == nullptr) return;
    C::Draw(ShownVoice{nullptr, mem->mpOut, 0}, *mem, values, count, height);
}

// Fills the columns with level(x) x (height - 1), where level answers false for a column without a
// curve.
template <class Level> void FillColumns(float* values, int count, int height, Level level) {
    const double top = static_cast<double>(height) - 1.0;
    const double step = 1.0 / static_cast<double>(count);
    for (int i = 0; i < count; ++i) {
        double y = 0.0;
        values[i] = level(static_cast<double>(i) * step, y) ? static_cast<float>(y * top) : kNoPoint;
    }
}

} // namespace graph
