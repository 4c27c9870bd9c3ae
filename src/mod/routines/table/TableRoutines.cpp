#include "TableRoutines.h"

#include "EventForwarding.h"
#include "EventRoutineChoice.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableIndex.h"
#include "VoiceAccess.h"

namespace {

enum AudioTableInput { kReadX = 0, kReadY = 1, kWriteX = 2, kWriteY = 3, kWriteValue = 4, kWriteEnable = 5 };
constexpr int kValueSlot = 2;

// One voice of the Audio Table: read, then write when enabled.
template <bool Clip, int Mode> struct AudioTableKernel {
    template <class V> static void Step(const V& v, TModuleMem& mem) {
        TRealArray& t = *mem.mpModule->mpTable;
        const std::int32_t nx = t.mX;
        const std::int32_t ny = t.mY;
        const double sx = t.mXScale;
        const double sy = t.mYScale;
        const double px = v.In(kReadX) * sx;
        const double py = v.In(kReadY) * sy;
        if constexpr (Mode == tableindex::kInterpNone) {
            const std::int64_t at = tableindex::Index(px, nx, Clip) +
                                    static_cast<std::int64_t>(tableindex::Index(py, ny, Clip)) * nx;
            CopyFloatBits(&v[kValueSlot], t.mpValues + at);
        } else {
            v[kValueSlot] = tableindex::Read(t.mpValues, nx, ny, px, py, Mode, Clip);
        }
        if (v.In(kWriteEnable) > 0.0f) {
            const std::int64_t at =
                tableindex::Index(v.In(kWriteX) * sx, nx, Clip) +
                static_cast<std::int64_t>(tableindex::Index(v.In(kWriteY) * sy, ny, Clip)) * nx;
            CopyFloatBits(t.mpValues + at, &v.In(kWriteValue));
            t.mModified.store(1, std::memory_order_relaxed);
        }
    }
};

template <bool Clip, int Mode> AudioRoutine FormOf(bool poly) {
    return poly ? &PolyForm<AudioTableKernel<Clip, Mode>> : &MonoForm<AudioTableKernel<Clip, Mode>>;
}

AudioRoutine PickTableRoutine(const TSModul& module, bool poly) {
    const TRealArray* table = module.mpTable;
    const TArrayModParams* params = module.mpArrayParams;
    if (table == nullptr || params == nullptr || table->mX < 1 || table->mY < 1) return nullptr;
    if (IsTableSuspended(params->mUpdating, true, table->IsBusy())) return &DoNothingAudio;
    // A table of one row interpolates along X only.
    int mode = params->mInterpolation;
    if (mode < tableindex::kInterpNone || mode > tableindex::kInterpXY) mode = tableindex::kInterpNone;
    if (table->mY == 1 && mode != tableindex::kInterpX) mode = tableindex::kInterpNone;
    const bool clip = params->mClip != 0;
    switch (mode) {
    case tableindex::kInterpX:
        return clip ? FormOf<true, tableindex::kInterpX>(poly) : FormOf<false, tableindex::kInterpX>(poly);
    case tableindex::kInterpY:
        return clip ? FormOf<true, tableindex::kInterpY>(poly) : FormOf<false, tableindex::kInterpY>(poly);
    case tableindex::kInterpXY:
        return clip ? FormOf<true, tableindex::kInterpXY>(poly) : FormOf<false, tableindex::kInterpXY>(poly);
    default:
        return clip ? FormOf<true, tableindex::kInterpNone>(poly)
                    : FormOf<false, tableindex::kInterpNone>(poly);
    }
}

// --- Event Table ---

enum EventTableInput { kEventReadX = 0, kEventReadY = 1, kEventWriteX = 2, kEventWriteY = 3 };
constexpr int kOutList = 2;

// The table of the module behind the memory when events may touch it; null otherwise.
TRealArray* EventTable(TModuleMem* mem, std::int32_t voice) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mNumInputs <= kEventWriteY ||
        mem->mppInputs == nullptr)
        return nullptr;
    if (mem->mpOutValues == nullptr && (voice < 0 || voice >= mem->mNumVoices)) return nullptr;
    TRealArray* table = mem->mpModule->mpTable;
    if (table == nullptr || mem->mpModule->mpArrayParams == nullptr || table->IsBusy()) return nullptr;
    return table;
}

// The current value of input k for the voice: the value itself in a one-voice memory.
double InputAt(const TModuleMem* mem, int k, std::int32_t voice) {
    const float* in = mem->mppInputs[k];
    return mem->mpOutValues != nullptr ? *in : in[voice];
}

void ReadAndSend(TModuleMem* mem, std::int32_t voice) {
    TRealArray* t = EventTable(mem, voice);
    if (t == nullptr) return;
    const TArrayModParams& params = *mem->mpModule->mpArrayParams;
    const float value = tableindex::Read(
        t->mpValues, t->mX, t->mY, InputAt(mem, kEventReadX, voice) * t->mXScale,
        InputAt(mem, kEventReadY, voice) * t->mYScale, params.mInterpolation, params.mClip != 0);
    // Passed on first: a routine reached through the forwarding still reads the previous value.
    if (mem->mpOutValues != nullptr)
        ForwardEventAllVoices(mem, kOutList, &value);
    else
        ForwardEvent(mem, kOutList, voice, &value);
    if (float* slot = EventSlot(mem, kValueSlot, voice)) *slot = value;
}

void WriteValue(TModuleMem* mem, std::int32_t voice, float value) {
    TRealArray* t = EventTable(mem, voice);
    if (t == nullptr) return;
    const bool clip = mem->mpModule->mpArrayParams->mClip != 0;
    const std::int32_t x = tableindex::Index(InputAt(mem, kEventWriteX, voice) * t->mXScale, t->mX, clip);
    const std::int32_t y = tableindex::Index(InputAt(mem, kEventWriteY, voice) * t->mYScale, t->mY, clip);
    t->At(x, y) = LimitTo(value, t->mMinimum, t->mMaximum);
    t->mModified.store(1, std::memory_order_relaxed);
}

constexpr TypeRoutines kTypeRows[] = {
    {.typeId = MT_AudioTable,
     .poly = {nullptr, &PickPolyTableRoutine},
     .mono = {nullptr, &PickMonoTableRoutine}},
};

constexpr EventRoutines kEventRows[] = {
    {146, kBothListed, &TableReadEvent, &MonoTableReadEvent},   // "Event Table" "R"
    {147, kBothListed, &TableWriteEvent, &MonoTableWriteEvent}, // "Event Table" "In"
};

} // namespace

std::span<const TypeRoutines> TableTypeRows() {
    return kTypeRows;
}

std::span<const EventRoutines> TableEventRows() {
    return kEventRows;
}

AudioRoutine PickPolyTableRoutine(const TSModul& module) {
    return PickTableRoutine(module, true);
}

AudioRoutine PickMonoTableRoutine(const TSModul& module) {
    return PickTableRoutine(module, false);
}

void TableReadEvent(TModuleMem* mem, std::int32_t voice, float) {
    ReadAndSend(mem, voice);
}

void MonoTableReadEvent(TModuleMem* mem, std::int32_t voice, float) {
    ReadAndSend(mem, voice);
}

void TableWriteEvent(TModuleMem* mem, std::int32_t voice, float value) {
    WriteValue(mem, voice, value);
}

void MonoTableWriteEvent(TModuleMem* mem, std::int32_t voice, float value) {
    WriteValue(mem, voice, value);
}
