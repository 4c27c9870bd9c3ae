// What the routines of the sample players share: reading sample data with the three interpolation
// qualities, telling an unconnected input, the voice of an event with its inputs, and the module's
// map lookups and reports.
#pragma once

#include "BoundStates.h"
#include "ReadKernels.h"
#include "SamplerVoices.h"
#include "TAudioFileBuf.h"
#include "TAudioFileMapEntry.h"
#include "TAudioFileMap.h"
#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <atomic>
#include <cstdint>

namespace samplereading {

// The input's value, or `otherwise` when it is unconnected.
inline float InOr(const float& cell, float otherwise) {
    return IsUnconnected(cell) ? otherwise : cell;
}

// Kernel q at frame p (kept inside 0 .. frames, where the guard frames cover the widest window)
// with fraction f.
template <int Q> float Read(const float* d, std::int32_t p, std::int32_t frames, float f) {
    if (p > frames) p = frames;
    if (p < 0) p = 0;
    return ReadFrames<Q>(d + p, f);
}

// The voice of an event, with the module's inputs.
struct EventCells {
    EventVoice v;
    TModuleMem* mem;
    std::int32_t voice;

    // The voice's cell of audio input k; the zero buffer when the memory has no such input.
    const float& In(int k) const {
        if (k >= mem->mNumInputs || mem->mppInputs == nullptr || mem->mppInputs[k] == nullptr)
            return ZeroBuffer[0];
        return mem->mpOut != nullptr ? *mem->mppInputs[k] : mem->mppInputs[k][voice];
    }
};

// Whether the routines of a memory may reach its samples: not when its module is gone, the
// ensemble is updating its structure or the module's samples are changing (from
// TSModul::SuspendForSampleLoad to EndSampleLoad, the record's copy of the mark).
inline bool SamplesReachable(const TModuleMem* mem) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mSamples.suspended == nullptr) return false;
    if (mem->mpBulkUpdate != nullptr && mem->mpBulkUpdate->load(std::memory_order_acquire) != 0) return false;
    return !mem->mSamples.suspended->load(std::memory_order_acquire);
}

// The entry of the record's sample map for a key and a velocity; null without a map.
inline TAudioFileMapEntry* Find(const TModuleMem& mem, float key, float velocity) {
    const TAudioFileMap* map = mem.mSamples.map;
    return map != nullptr ? map->FindEntry(MapNumber(key), MapNumber(velocity)) : nullptr;
}

// The entry becomes the module's entry last played; the panels learn of it at the next timer.
inline void ReportEntry(TModuleMem& mem, TAudioFileMapEntry* entry) {
    const TSampleCopy& links = mem.mSamples;
    if (links.lastEntry == nullptr || links.reportEntry == nullptr) return;
    if (links.lastEntry->load() == entry) return;
    links.reportEntry(mem, entry);
}

// The analysis of the entry's audio when it is ready; never starts one (the audio thread calls it).
inline IAudioAnalysis* AnalysisOf(TAudioFileMapEntry* entry) {
    TAudioFileBuf* data = entry != nullptr ? entry->GetAudioData() : nullptr;
    return data != nullptr ? data->GetAnalysisIfAny() : nullptr;
}

} // namespace samplereading

namespace samplereading {} // namespace samplereading
