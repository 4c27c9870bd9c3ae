#include "PendingMemoryRelease.h"

#include "GrainSettings.h"
#include "IDelayBuffer.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <atomic>
#include <utility>

namespace {
std::atomic<int> gLiveRecords{0};
} // namespace

PendingHeapRelease::PendingHeapRelease(THeap& heap, TModuleMem* mem, GrainSettings* settings)
    : TPendingRelease(Kind::HeapBlock), mHeap(heap), mpMem(mem), mpSettings(settings) {}

PendingHeapRelease::~PendingHeapRelease() {
    ReleaseQueuedVoiceMemory(mHeap, mpMem, mpSettings);
}

void ReleaseQueuedVoiceMemory(THeap& heap, TModuleMem* mem, GrainSettings* settings) {
    GrainSettings::Destroy(settings, heap);
    TModuleMem::Destroy(mem, heap);
}

PendingMemoryRelease::PendingMemoryRelease(THeap& heap, TModuleMem* newMem, IDelayBuffer* newBuffer,
                                           TSModul* module)
    : TPendingRelease(Kind::VoiceMemory), mHeap(heap), mpMem(newMem), mpBuffer(newBuffer), mpModule(module) {
    ++gLiveRecords;
}

PendingMemoryRelease::~PendingMemoryRelease() {
    Detach();
    TModuleMem::Destroy(mpMem, mHeap);
    // Before the hand-over the unused new buffer, after it the old one.
    if (mpBuffer != nullptr) mpBuffer->Destroy();
    --gLiveRecords;
}

void PendingMemoryRelease::Detach() {
    if (mpModule != nullptr && mpModule->mpPendingMemory == this) mpModule->mpPendingMemory = nullptr;
    mpModule = nullptr;
}

int PendingMemoryRelease::LiveCount() {
    return gLiveRecords.load();
}

void PendingMemoryRelease::Apply() {
    if (mDone || mpModule == nullptr || mpModule->mpMem == nullptr || mpMem == nullptr) return;
    if (mpModule->mpPendingMemory == this) mpModule->mpPendingMemory = nullptr;
    TModuleMem& live = *mpModule->mpMem;
    TModuleMem& next = *mpMem;
    live.CopyOutputs(next);
    if (live.mNumLists != next.mNumLists) {
        // The new lists start empty; the inputs that feed them register again at the next update.
        std::swap(live.mNumLists, next.mNumLists);
        std::swap(live.mListCapacity, next.mListCapacity);
        std::swap(live.mpListLengths, next.mpListLengths);
        std::swap(live.mppRoutines, next.mppRoutines);
        std::swap(live.mpppTargets, next.mpppTargets);
    }
    if (live.mNumInputs != next.mNumInputs) std::swap(live.mNumInputs, next.mNumInputs);
    if (live.mNumOut != next.mNumOut) std::swap(live.mNumOut, next.mNumOut);
    std::swap(live.mNumVoices, next.mNumVoices);
    // A memory laid out anew starts the noise generators' sequence again.
    live.mRandomState = next.mRandomState;
    next.SetInstrument(live.mpInstr);
    live.SwapArrays(next);
    mDone = true;
    if (mpBuffer != nullptr) {
        std::swap(mpModule->mpBuffer, mpBuffer);
        // The records taken over still refer to the old rings, which this record now holds and
        // frees: whoever applies the record, the voices are bound to the new rings before a block
        // runs again.
        mpModule->UpdateDelayVoiceStates(false);
    }
}
