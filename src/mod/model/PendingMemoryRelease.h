// Deferred-release entries of voice memory: memory that the audio thread may still read is handed
// to the ensemble (TEnsemble::DeferRelease) and freed only after the next processing rebuild.
//
// PendingHeapRelease frees the voice memory of a module that was removed. PendingMemoryRelease is
// the hand-over record of a rebuilt voice memory: it carries the new memory (and new delay
// buffers) until the processing update swaps them into the module's live memory, with the audio
// thread waiting between two blocks (Apply); from then on it holds the old arrays and buffers, and
// frees them when it is released. The module keeps a link to its record until the hand-over.
#pragma once

#include "PendingRelease.h"

struct GrainSettings;
class IDelayBuffer;
class THeap;
class TSModul;
struct TModuleMem;

class PendingHeapRelease : public TPendingRelease {
public:
    // Takes over the memory (record, arrays and lists) and the module's grain settings record (or
    // none), to be freed to the heap (ReleaseQueuedVoiceMemory).
    PendingHeapRelease(THeap& heap, TModuleMem* mem, GrainSettings* settings = nullptr);
    ~PendingHeapRelease() override;

    TModuleMem* GetMemory() const { return mpMem; }

private:
    THeap& mHeap;
    TModuleMem* mpMem;
    GrainSettings* mpSettings;
};

// The release of a removed module's voice memory: the grain settings record's tables and the record,
// then the memory with its arrays and lists. Either may be null.
void ReleaseQueuedVoiceMemory(THeap& heap, TModuleMem* mem, GrainSettings* settings);

class PendingMemoryRelease : public TPendingRelease {
public:
    // The record of a rebuilt memory for the module: the new memory (owned), the new delay buffers
    // (passed on to the module at the hand-over; null when the module has none).
    PendingMemoryRelease(THeap& heap, TModuleMem* newMem, IDelayBuffer* newBuffer, TSModul* module);
    // Frees what the record holds: before the hand-over the unused new memory, after it the old
    // arrays and lists of the live memory.
    ~PendingMemoryRelease() override;

    // The module no longer wants the record (it is deleted, or a newer rebuild replaces this one):
    // the hand-over will do nothing and the new memory is freed unused.
    void Detach();
    bool IsDone() const { return mDone; }
    TSModul* GetModule() const { return mpModule; }
    TModuleMem* GetMemory() const { return mpMem; }

    // Records that exist now (for diagnosis of the release order).
    static int LiveCount();

protected:
    // The hand-over (run once through ApplyOnce): the module's live memory (its mpMem, whose
    // address never changes) takes the output values, the layout and, when they changed, the
    // connection lists and counts of the new memory; the record keeps the old ones. Nothing when
    // detached or when the module has no live memory.
    void Apply() override;

private:
    THeap& mHeap;
    TModuleMem* mpMem;
    IDelayBuffer* mpBuffer;
    TSModul* mpModule;
    bool mDone = false;
};
