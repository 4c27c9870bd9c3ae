#include "SnapshotEvents.h"

#include "EventForwarding.h"
#include "FloatToInt.h"
#include "TEnsemble.h"
#include "TInstr.h"
#include "TModuleMem.h"
#include "TSnapBank.h"

#include <atomic>

namespace {

// The Snapshot module's memory when it has its twelve words and the two value inputs, else null.
float* SnapshotWords(TModuleMem* mem) {
    if (mem == nullptr || mem->mpOut == nullptr || mem->mNumOut < kSnapshotWords ||
        mem->mppInputs == nullptr || mem->mNumInputs < 2)
        return nullptr;
    return mem->mpOut;
}

// Stores the value in word w and passes it on along event output w.
void Send(TModuleMem* mem, int w, float value) {
    mem->mpOut[w] = value;
    ForwardMonoEvent(mem, w, value);
}

bool BulkUpdateRunning(const TModuleMem* mem) {
    return mem->mpBulkUpdate != nullptr && mem->mpBulkUpdate->load(std::memory_order_acquire) != 0;
}

// trunc(x) - 1: a snapshot number 1..128 as slot 0..127, a bank number 1..16 as row 0..15. NaN,
// infinities and values outside the int32 range give a number outside both ranges.
int32_t NumberToIndex(float x) {
    const int32_t n = TruncToInt(x);
    return n == INT32_MIN ? -1 : n - 1;
}

bool IsSlot(int32_t s) {
    return s >= 0 && s < TSnapBank::kSnapshots;
}

bool IsRow(int32_t b) {
    return b >= 0 && b < TInstr::kMaxBanks;
}

// What the Snapshot routines go on with after their common start.
struct SnapshotContext {
    TInstr* instrument = nullptr;
    float snp = 0.0f;
    int32_t slot = -1; // trunc(Snp) - 1
    int32_t row = -1;  // trunc(Bnk) - 1
};

// The common start of every Snapshot routine: Snp and Bnk are sent on words 0 and 1. Answers false
// when the routine stops there (a memory without the Snapshot layout, no instrument, or a bulk
// update running).
bool BeginSnapshotEvent(TModuleMem* mem, SnapshotContext& context) {
    if (SnapshotWords(mem) == nullptr) return false;
    context.snp = *mem->mppInputs[0];
    const float bnk = *mem->mppInputs[1];
    Send(mem, kSnapWordSnp, context.snp);
    Send(mem, kSnapWordBnk, bnk);
    if (mem->mpInstr == nullptr || BulkUpdateRunning(mem)) return false;
    context.instrument = mem->mpInstr;
    context.slot = NumberToIndex(context.snp);
    context.row = NumberToIndex(bnk);
    return true;
}

// Bnk outside 1..16 stands for the current bank.
int32_t RowOrCurrent(const SnapshotContext& context) {
    return IsRow(context.row) ? context.row : context.instrument->GetCurrentBankRow();
}

void SetModifiedWhen(bool changed, const TInstr& instrument) {
    if (changed && instrument.mpEnsemble != nullptr) instrument.mpEnsemble->SetModified(1);
}

// A and B: Bnk must name an existing bank.
template <void (TInstr::*SetSource)(int32_t, int32_t, bool), int kWord>
void MorphSourceEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c)) return;
    if (!(value > 0.0f) || !IsSlot(c.slot) || !IsRow(c.row) || c.instrument->GetBank(c.row) == nullptr)
        return;
    (c.instrument->*SetSource)(c.row, c.slot, true);
    Send(mem, kWord, static_cast<float>(c.slot + 1));
}

// Rnd and Mrg.
template <bool (TInstr::*Operation)(bool), int kWord>
void RandomizeEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c) || !(value > 0.0f)) return;
    SetModifiedWhen((c.instrument->*Operation)(false), *c.instrument);
    Send(mem, kWord, 1.0f);
}

} // namespace

void MonoSnapshotRecallEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c)) return;
    if (!(value > 0.0f) || !IsSlot(c.slot)) return;
    TInstr& instrument = *c.instrument;
    const int32_t row = RowOrCurrent(c);
    TSnapBank* bank = instrument.GetBank(row);
    if (bank == nullptr) return;
    if (row != instrument.GetCurrentBankRow()) instrument.SelectSnapBank(bank, false);
    const TSnapBank* current = instrument.GetCurrentBank();
    if (current == nullptr || current->mUsed[static_cast<size_t>(c.slot)] == 0) return;
    instrument.RecallSnapshot(c.slot);
    Send(mem, kSnapWordRecall, 1.0f);
}

void MonoSnapshotStoreEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c)) return;
    if (!(value > 0.0f) || !IsSlot(c.slot)) return;
    // The instrument stores at its next timer tick and then sends word 3.
    c.instrument->RequestSnapshotStore(mem->mpModule, RowOrCurrent(c), c.slot);
}

void MonoSnapshotMorphAEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MorphSourceEvent<&TInstr::SetMorphSourceA, kSnapWordMorphA>(mem, voice, value);
}

void MonoSnapshotMorphBEvent(TModuleMem* mem, std::int32_t voice, float value) {
    MorphSourceEvent<&TInstr::SetMorphSourceB, kSnapWordMorphB>(mem, voice, value);
}

void MonoSnapshotMorphEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c)) return;
    c.instrument->SetMorphPosition(value, false);
    Send(mem, kSnapWordMorph, value);
}

void MonoSnapshotSwitchEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c)) return;
    // Below 0: the stepped values jump to morph end A, above 0 to end B.
    if (value < 0.0f || value > 0.0f)
        SetModifiedWhen(c.instrument->JumpToMorphEnd(false, value < 0.0f), *c.instrument);
    Send(mem, kSnapWordSwitch, value);
}

void MonoSnapshotMorphTimeEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c) || !(value >= 0.0f)) return;
    // Milliseconds in, seconds kept.
    c.instrument->SetMorphTime(value * 0.001f);
    Send(mem, kSnapWordMorphTime, value);
}

void MonoSnapshotRandomizeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    RandomizeEvent<&TInstr::Randomize, kSnapWordRandomize>(mem, voice, value);
}

void MonoSnapshotAmountEvent(TModuleMem* mem, std::int32_t, float value) {
    SnapshotContext c;
    if (!BeginSnapshotEvent(mem, c) || !(value >= 0.0f && value <= 1.0f)) return;
    c.instrument->SetRandomAmount(TruncToInt(100.0f * value), false);
    Send(mem, kSnapWordAmount, value);
}

void MonoSnapshotMergeEvent(TModuleMem* mem, std::int32_t voice, float value) {
    RandomizeEvent<&TInstr::RandomizeInMorphRange, kSnapWordMerge>(mem, voice, value);
}

void SendSnapshotStored(TModuleMem* mem) {
    if (SnapshotWords(mem) != nullptr) Send(mem, kSnapWordStore, 1.0f);
}

void MonoSnapValueEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mpOut == nullptr) return;
    if (mem->mOwner.audio) {
        // Sampled when a snapshot is stored; nothing is sent. An audio-mode memory may have only
        // its output word.
        if (mem->mNumOut >= 2) mem->mpOut[1] = value;
        return;
    }
    if (mem->mNumOut < 1) return;
    Send(mem, 0, value);
    float* cell = mem->mOwner.valueCell;
    if (cell == nullptr || value == *cell) return;
    *cell = value;
    // The panel now differs from the stored snapshot.
    if (mem->mpInstr != nullptr && !mem->mOwner.snapIsolate && !BulkUpdateRunning(mem))
        mem->mpInstr->MarkChanged();
}

std::uint32_t SeededRandomState(float seed) {
    const auto n = static_cast<std::uint32_t>(TruncToInt(seed));
    return n ^ (n << 9) ^ (n << 18) ^ 0x5AA55AA5u;
}

void MonoSetRandomEvent(TModuleMem* mem, std::int32_t, float value) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mpInstr == nullptr) return;
    mem->mpInstr->mRandomState = SeededRandomState(value);
}

namespace {

constexpr EventRoutines kSnapshotEventRows[] = {
    {221, kMonoListed, nullptr, &MonoSetRandomEvent},         // "Set Random" input 1
    {241, kMonoListed, nullptr, &MonoSnapshotRecallEvent},    // "Snapshot" "Recl"
    {242, kMonoListed, nullptr, &MonoSnapshotStoreEvent},     // "Snapshot" "St"
    {250, kMonoListed, nullptr, &MonoSnapshotMorphAEvent},    // "Snapshot" "A"
    {251, kMonoListed, nullptr, &MonoSnapshotMorphBEvent},    // "Snapshot" "B"
    {252, kMonoListed, nullptr, &MonoSnapshotMorphEvent},     // "Snapshot" "Mph"
    {253, kMonoListed, nullptr, &MonoSnapshotMorphTimeEvent}, // "Snapshot" "MT"
    {255, kMonoListed, nullptr, &MonoSnapshotRandomizeEvent}, // "Snapshot" "Rnd"
    {256, kMonoListed, nullptr, &MonoSnapshotAmountEvent},    // "Snapshot" "Amt"
    {257, kMonoListed, nullptr, &MonoSnapshotMergeEvent},     // "Snapshot" "Mrg"
    {258, kMonoListed, nullptr, &MonoSnapshotSwitchEvent},    // "Snapshot" "Sw"
    {363, kMonoListed, nullptr, &MonoSnapValueEvent},         // "Snap Value" input 1
};

} // namespace

std::span<const EventRoutines> SnapshotEventRows() {
    return kSnapshotEventRows;
}
