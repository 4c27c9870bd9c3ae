#include "TableRoutines.h"

#include "EventForwarding.h"
#include "EventRoutineChoice.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TSModul.h"
#include "TableIndex.h"
#include "ViewParams.h"
#include "VoiceAccess.h"
#include "ZoomParams.h"

#include <atomic>
#include <cmath>

namespace {

enum AudioTableInput { kReadX = 0, kReadY = 1, kWriteX = 2, kWriteY = 3, kWriteValue = 4, kWriteEnable = 5 };
constexpr int kValueSlot = 2;

// What a call of the Audio Table's routine reads: the copy of its table in the voice memory (the
// table cannot change while a routine runs: its values are replaced only while it is busy, with the
// routine exchanged, and under a block hold, which also refreshes the copy), and the arrays of its
// inputs and of the value slot. A one-voice memory is voice 0 of arrays of one. Everything is read
// once per call, into named members that the voice loop keeps in registers.
struct TableCall {
    float* values;
    tableindex::Extent x;
    tableindex::Extent y;
    double sx;
    double sy;
    const float* readX;
    const float* readY;
    const float* writeX;
    const float* writeY;
    const float* writeValue;
    const float* writeEnable;
    float* out;
};

TableCall TableCallOf(const TModuleMem& mem, bool poly) {
    const TTableCopy& t = mem.mTable;
    const float* const* in = mem.mppIn;
    return {t.values,
            tableindex::Extent(t.nx),
            tableindex::Extent(t.ny),
            t.sx,
            t.sy,
            in[kReadX],
            in[kReadY],
            in[kWriteX],
            in[kWriteY],
            in[kWriteValue],
            in[kWriteEnable],
            poly ? mem.mppOut[kValueSlot] : mem.mpOut + kValueSlot};
}

// Voice i of the Audio Table: read, then write when enabled; true when it wrote. A table of one
// row (OneRow) reads and writes row 0 whatever the Y inputs hold, as every rule of TableIndex.h
// gives for one row.
template <bool Clip, int Mode, bool OneRow>
__attribute__((always_inline)) inline bool Step(const TableCall c, int i) {
    const tableindex::Extent y = OneRow ? tableindex::Extent(1) : c.y;
    const double px = c.readX[i] * c.sx;
    const double py = OneRow ? 0.0 : c.readY[i] * c.sy;
    if constexpr (Mode == tableindex::kInterpNone) {
        const std::int64_t at = tableindex::Index(px, c.x, Clip) +
                                static_cast<std::int64_t>(tableindex::Index(py, y, Clip)) * c.x.n;
        CopyFloatBits(c.out + i, c.values + at);
    } else {
        c.out[i] = tableindex::Read(c.values, c.x, y, px, py, Mode, Clip);
    }
    if (!(c.writeEnable[i] > 0.0f)) return false;
    const double wy = OneRow ? 0.0 : c.writeY[i] * c.sy;
    const std::int64_t at = tableindex::Index(c.writeX[i] * c.sx, c.x, Clip) +
                            static_cast<std::int64_t>(tableindex::Index(wy, y, Clip)) * c.x.n;
    CopyFloatBits(c.values + at, c.writeValue + i);
    return true;
}

// Both forms: the voices in voice order, the table marked modified once when any voice wrote.
template <bool Clip, int Mode, bool OneRow, bool Poly> void TableRoutine(TModuleMem* mem) {
    const TableCall call = TableCallOf(*mem, Poly);
    const int voices = Poly ? mem->mNumVoices : 1;
    bool wrote = false;
    for (int i = 0; i < voices; ++i)
        wrote |= Step<Clip, Mode, OneRow>(call, i);
    if (wrote) mem->mTable.modified->store(1, std::memory_order_relaxed);
}

template <bool Clip, int Mode, bool OneRow> AudioRoutine FormOf(bool poly) {
    return poly ? &TableRoutine<Clip, Mode, OneRow, true> : &TableRoutine<Clip, Mode, OneRow, false>;
}

template <int Mode, bool OneRow> AudioRoutine FormOf(bool clip, bool poly) {
    return clip ? FormOf<true, Mode, OneRow>(poly) : FormOf<false, Mode, OneRow>(poly);
}

AudioRoutine PickTableRoutine(const TSModul& module, bool poly) {
    const TRealArray* table = module.mpTable;
    const TArrayModParams* params = module.mpArrayParams;
    if (table == nullptr || params == nullptr || table->mX < 1 || table->mY < 1) return nullptr;
    if (IsTableSuspended(params->mUpdating, true, table->IsBusy())) return &DoNothingAudio;
    int mode = params->mInterpolation;
    if (mode < tableindex::kInterpNone || mode > tableindex::kInterpXY) mode = tableindex::kInterpNone;
    const bool clip = params->mClip != 0;
    // The routine about to run reads the table through the voice memory's copy.
    if (module.mpMem != nullptr) module.mpMem->CopyTableValues();
    // A table of one row interpolates along X only.
    if (table->mY == 1)
        return mode == tableindex::kInterpX ? FormOf<tableindex::kInterpX, true>(clip, poly)
                                            : FormOf<tableindex::kInterpNone, true>(clip, poly);
    switch (mode) {
    case tableindex::kInterpX:
        return FormOf<tableindex::kInterpX, false>(clip, poly);
    case tableindex::kInterpY:
        return FormOf<tableindex::kInterpY, false>(clip, poly);
    case tableindex::kInterpXY:
        return FormOf<tableindex::kInterpXY, false>(clip, poly);
    default:
        return FormOf<tableindex::kInterpNone, false>(clip, poly);
    }
}

// --- Event Table ---

enum EventTableInput { kEventReadX = 0, kEventReadY = 1, kEventWriteX = 2, kEventWriteY = 3 };
constexpr int kOutList = 2;

// The table of the module behind the memory when events may touch it; null otherwise.
TRealArray* EventTable(TModuleMem* mem, std::int32_t voice) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mNumInputs <= kEventWriteY ||
        mem->mppIn == nullptr)
        return nullptr;
    if (mem->mpOut == nullptr && (voice < 0 || voice >= mem->mNumVoices)) return nullptr;
    TRealArray* table = mem->mpModule->mpTable;
    if (table == nullptr || mem->mpModule->mpArrayParams == nullptr || table->IsBusy()) return nullptr;
    return table;
}

// The current value of input k for the voice: the value itself in a one-voice memory.
double InputAt(const TModuleMem* mem, int k, std::int32_t voice) {
    const float* in = mem->mppIn[k];
    return mem->mpOut != nullptr ? *in : in[voice];
}

void ReadAndSend(TModuleMem* mem, std::int32_t voice) {
    TRealArray* t = EventTable(mem, voice);
    if (t == nullptr) return;
    const TArrayModParams& params = *mem->mpModule->mpArrayParams;
    const float value = tableindex::Read(
        t->mpValues, t->mX, t->mY, t->XUnitsToEntries(InputAt(mem, kEventReadX, voice)),
        t->YUnitsToEntries(InputAt(mem, kEventReadY, voice)), params.mInterpolation, params.mClip != 0);
    // Passed on first: a routine reached through the forwarding still reads the previous value.
    if (mem->mpOut != nullptr)
        ForwardEventAllVoices(mem, kOutList, &value);
    else
        ForwardEvent(mem, kOutList, voice, &value);
    if (float* slot = EventSlot(mem, kValueSlot, voice)) *slot = value;
}

void WriteValue(TModuleMem* mem, std::int32_t voice, float value) {
    TRealArray* t = EventTable(mem, voice);
    if (t == nullptr) return;
    const bool clip = mem->mpModule->mpArrayParams->mClip != 0;
    const std::int32_t x =
        tableindex::Index(t->XUnitsToEntries(InputAt(mem, kEventWriteX, voice)), t->mX, clip);
    const std::int32_t y =
        tableindex::Index(t->YUnitsToEntries(InputAt(mem, kEventWriteY, voice)), t->mY, clip);
    t->At(x, y) = LimitTo(value, t->mMinimum, t->mMaximum);
    t->mModified.store(1, std::memory_order_relaxed);
}

// --- View inputs of both table modules ---

enum class ViewAxis { X, Y };
// The panel update codes of a changed column (X) and row (Y) axis of the view.
constexpr std::int32_t kRefreshColumns = 32;
constexpr std::int32_t kRefreshRows = 64;

// The module's table and the zoom of the view axis; the zoom is null when the module has no table
// or no view parameters.
struct ViewTarget {
    TSModul* module = nullptr;
    const TRealArray* table = nullptr;
    TZoomParams* zoom = nullptr;
};

ViewTarget ViewTargetOf(TModuleMem* mem, ViewAxis axis) {
    ViewTarget target;
    if (mem == nullptr || mem->mpModule == nullptr) return target;
    TSModul* module = mem->mpModule;
    if (module->mpTable == nullptr || module->mpArrayViewParams == nullptr) return target;
    target.module = module;
    target.table = module->mpTable;
    target.zoom = axis == ViewAxis::X ? &module->mpArrayViewParams->GetXZoom()
                                      : &module->mpArrayViewParams->GetRowZoom();
    return target;
}

float ScaledFor(const TRealArray& table, ViewAxis axis, float value) {
    return axis == ViewAxis::X ? table.ScaleByXRange(value) : table.ScaleByYRange(value);
}

// The view shows what the input asks for: its zoom leaves auto fit and takes the value, limited
// as its bounds say. Only the view parameters change; the panel views take them from the
// ensemble's timer (a panel refresh is noted when something changed). A value that is not a
// number changes nothing.
void SetViewOffset(TModuleMem* mem, ViewAxis axis, float value) {
    const ViewTarget t = ViewTargetOf(mem, axis);
    if (t.zoom == nullptr || std::isnan(value)) return;
    const int32_t wasAutoFit = t.zoom->IsAutoFit();
    t.zoom->LeaveAutoFit();
    if (t.zoom->PlacePosition(ScaledFor(*t.table, axis, value)) || wasAutoFit != 0)
        t.module->RequestPanelRefresh(axis == ViewAxis::X ? kRefreshColumns : kRefreshRows);
}

// A row range not above 0 puts the row axis into auto fit (its range at the lowest); a positive
// one, and any column range, is shown as asked.
void SetViewRange(TModuleMem* mem, ViewAxis axis, float value) {
    const ViewTarget t = ViewTargetOf(mem, axis);
    if (t.zoom == nullptr || std::isnan(value)) return;
    float range = ScaledFor(*t.table, axis, value);
    const int32_t wasAutoFit = t.zoom->IsAutoFit();
    if (axis == ViewAxis::Y && !(range > 0.0f)) {
        range = -1.0f;
        if (wasAutoFit != 1) t.zoom->SetAutoFit(1);
    } else {
        t.zoom->LeaveAutoFit();
    }
    if (t.zoom->PlaceSpan(range) || wasAutoFit != t.zoom->IsAutoFit())
        t.module->RequestPanelRefresh(axis == ViewAxis::X ? kRefreshColumns : kRefreshRows);
}

constexpr TypeRoutines kTypeRows[] = {
    {.typeId = MT_AudioTable,
     .poly = {nullptr, &PickPolyTableRoutine},
     .mono = {nullptr, &PickMonoTableRoutine}},
};

constexpr EventRoutines kEventRows[] = {
    {146, kBothListed, &TableReadEvent, &MonoTableReadEvent},   // "Event Table" "R"
    {147, kBothListed, &TableWriteEvent, &MonoTableWriteEvent}, // "Event Table" "In"
    // "Audio Table", "Event Table": "XO", "XR" (one routine serves every form), "YO", "YR"
    {149, kBothListed, &TableViewOffsetXEvent, &MonoTableViewXOffsetEvent},
    {150, kBothListed, &MonoTableViewXRangeEvent, &MonoTableViewXRangeEvent},
    {151, kBothListed, &TableViewOffsetYEvent, &MonoTableViewYOffsetEvent},
    {152, kBothListed, &TableViewRangeYEvent, &MonoTableViewYRangeEvent},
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

void TableViewOffsetXEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewOffset(mem, ViewAxis::X, value);
}

void MonoTableViewXOffsetEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewOffset(mem, ViewAxis::X, value);
}

void MonoTableViewXRangeEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewRange(mem, ViewAxis::X, value);
}

void TableViewOffsetYEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewOffset(mem, ViewAxis::Y, value);
}

void MonoTableViewYOffsetEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewOffset(mem, ViewAxis::Y, value);
}

void TableViewRangeYEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewRange(mem, ViewAxis::Y, value);
}

void MonoTableViewYRangeEvent(TModuleMem* mem, std::int32_t, float value) {
    SetViewRange(mem, ViewAxis::Y, value);
}
