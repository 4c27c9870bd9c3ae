#include "TableRoutines.h"

#include "EventForwarding.h"
#include "EventRoutineChoice.h"
#include "ModuleTypeId.h"
#include "TArrayModParams.h"
#include "TModuleMem.h"
#include "TRealArray.h"
#include "TableIndex.h"
#include "ViewParams.h"
#include "VoiceAccess.h"
#include "ZoomParams.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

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

__attribute__((always_inline)) inline TableCall TableCallOf(const TModuleMem& mem, bool poly) {
    const TTableCopy& t = mem.mTable;
    const float* const* in = mem.mppInputs;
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
__attribute__((always_inline)) inline bool Step(const TableCall& c, int i) {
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

// The element numbers of the polyphonic form are computed for a run of up to kChunk voices at once,
// four voices to a group (a voice array holds whole groups), before the voices read and write in
// voice order: a position depends only on the inputs, never on the table.
constexpr int kChunk = 32;

// An axis for several voices at once: its scale and bounds in every lane.
struct AxisLanes {
    __m128d scale;
    __m128d top; // n - 1
    __m128i n;
    __m128i last;       // n - 1
    __m128i shiftedN;   // n - 2^31: an unsigned comparison with n made by a signed one
    unsigned clearSign; // the four lanes when the scale's sign bit is clear, else none
    AxisLanes(double s, const tableindex::Extent& e)
        : scale(_mm_set1_pd(s)), top(_mm_set1_pd(e.top)), n(_mm_set1_epi32(e.n)),
          last(_mm_set1_epi32(e.n - 1)),
          shiftedN(_mm_set1_epi32(static_cast<std::int32_t>(static_cast<std::uint32_t>(e.n) ^ 0x80000000u))),
          clearSign(std::signbit(s) ? 0u : 0xFu) {}
};

// The positions of voices i .. i + 3 as the single voice computes them: the inputs widened to
// double, times the scale (voices i and i + 1 in `lo`); `in` the inputs themselves.
struct Positions {
    __m128 in;
    __m128d lo;
    __m128d hi;
};

__attribute__((always_inline)) inline Positions GroupPositions(const float* in, int i, const AxisLanes& a) {
    const __m128 four = _mm_loadu_ps(in + i);
    return {four, _mm_mul_pd(_mm_cvtps_pd(four), a.scale),
            _mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(four, four)), a.scale)};
}

// Clipping limits the positions to 0 .. n - 1, NaN giving 0 (a zero may turn into +0.0 where the
// single voice keeps -0.0: it reads the same element, and a zero fraction mixes nothing).
// Wrap-around takes the positions as they are.
template <bool Clip> __attribute__((always_inline)) inline void Limit(Positions& p, const AxisLanes& a) {
    if constexpr (Clip) {
        p.lo = _mm_min_pd(_mm_max_pd(p.lo, _mm_setzero_pd()), a.top);
        p.hi = _mm_min_pd(_mm_max_pd(p.hi, _mm_setzero_pd()), a.top);
    }
}

// The lanes (bits 0 to 3) whose index `whole` is the one-voice index: with clipping every lane;
// with wrap-around the lanes whose truncation lies in 0 .. n - 1 (NaN and positions beyond the
// int32 range truncate to INT_MIN) and whose position's sign bit is clear, so that the truncation
// is the floor. A negative zero is left to the one-voice rules, which read it as 0.
template <bool Clip>
__attribute__((always_inline)) inline unsigned InsideLanes(const Positions& p, __m128i whole,
                                                           const AxisLanes& a) {
    if constexpr (Clip) {
        return 0xFu;
    } else {
        const __m128i shifted = _mm_xor_si128(whole, _mm_set1_epi32(INT32_MIN));
        const auto below =
            static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(a.shiftedN, shifted))));
        // The sign of a position is the input's sign, flipped by a negative scale: the lanes whose
        // position's sign bit is clear are those whose input's sign bit differs from clearSign's.
        return below & (static_cast<unsigned>(_mm_movemask_ps(p.in)) ^ a.clearSign);
    }
}

// The indexes of four positions, as tableindex::Index gives them in the lanes of InsideLanes.
template <bool Clip>
__attribute__((always_inline)) inline unsigned GroupIndex(Positions p, const AxisLanes& a,
                                                          std::int32_t* index) {
    Limit<Clip>(p, a);
    const __m128i whole = _mm_unpacklo_epi64(_mm_cvttpd_epi32(p.lo), _mm_cvttpd_epi32(p.hi));
    _mm_store_si128(reinterpret_cast<__m128i*>(index), whole);
    return InsideLanes<Clip>(p, whole, a);
}

// The splits of four positions, as tableindex::SplitPosition gives them in the lanes of
// InsideLanes.
template <bool Clip>
__attribute__((always_inline)) inline unsigned
GroupSplit(Positions p, const AxisLanes& a, std::int32_t* index, std::int32_t* next, double* fraction) {
    Limit<Clip>(p, a);
    const __m128i lo = _mm_cvttpd_epi32(p.lo);
    const __m128i hi = _mm_cvttpd_epi32(p.hi);
    const __m128i whole = _mm_unpacklo_epi64(lo, hi);
    const __m128i up = _mm_add_epi32(whole, _mm_set1_epi32(1));
    const __m128i below = _mm_cmplt_epi32(up, a.n);
    const __m128i beyond = Clip ? a.last : _mm_setzero_si128();
    _mm_store_si128(reinterpret_cast<__m128i*>(index), whole);
    _mm_store_si128(reinterpret_cast<__m128i*>(next),
                    _mm_or_si128(_mm_and_si128(below, up), _mm_andnot_si128(below, beyond)));
    _mm_store_pd(fraction, _mm_sub_pd(p.lo, _mm_cvtepi32_pd(lo)));
    _mm_store_pd(fraction + 2, _mm_sub_pd(p.hi, _mm_cvtepi32_pd(hi)));
    return InsideLanes<Clip>(p, whole, a);
}

// The element numbers of a run of voices: the read splits of both axes (the index alone on an axis
// the mode does not mix along) and the write element's column and row; bit k of `writes` is set
// when voice k of the run writes (its enable above 0).
struct RunElements {
    std::uint64_t writes;
    alignas(16) std::int32_t xIndex[kChunk];
    alignas(16) std::int32_t xNext[kChunk];
    alignas(16) std::int32_t yIndex[kChunk];
    alignas(16) std::int32_t yNext[kChunk];
    alignas(16) std::int32_t writeX[kChunk];
    alignas(16) std::int32_t writeY[kChunk];
    alignas(16) double xFraction[kChunk];
    alignas(16) double yFraction[kChunk];
};

template <int Mode> constexpr bool kMixesX = Mode == tableindex::kInterpX || Mode == tableindex::kInterpXY;
template <int Mode> constexpr bool kMixesY = Mode == tableindex::kInterpY || Mode == tableindex::kInterpXY;

// The element numbers of voices first .. first + count - 1 (count <= kChunk): four voices at a time,
// then the voices outside wrap-around's inline range one by one.
template <bool Clip, int Mode, bool OneRow>
__attribute__((always_inline)) inline void ComputeElements(const TableCall& c, const AxisLanes& ax,
                                                           const AxisLanes& ay, int first, int count,
                                                           RunElements& e) {
    // The voices whose element numbers are those of the one-voice rules.
    std::uint64_t common = 0;
    std::uint64_t writes = 0;
    for (int k = 0; k < count; k += kVoiceGroupSize) {
        const int i = first + k;
        writes |= static_cast<std::uint64_t>(
                      _mm_movemask_ps(_mm_cmpgt_ps(_mm_loadu_ps(c.writeEnable + i), _mm_setzero_ps())))
                  << k;
        unsigned inside;
        if constexpr (kMixesX<Mode>)
            inside = GroupSplit<Clip>(GroupPositions(c.readX, i, ax), ax, e.xIndex + k, e.xNext + k,
                                      e.xFraction + k);
        else
            inside = GroupIndex<Clip>(GroupPositions(c.readX, i, ax), ax, e.xIndex + k);
        inside &= GroupIndex<Clip>(GroupPositions(c.writeX, i, ax), ax, e.writeX + k);
        if constexpr (!OneRow) {
            if constexpr (kMixesY<Mode>)
                inside &= GroupSplit<Clip>(GroupPositions(c.readY, i, ay), ay, e.yIndex + k, e.yNext + k,
                                           e.yFraction + k);
            else
                inside &= GroupIndex<Clip>(GroupPositions(c.readY, i, ay), ay, e.yIndex + k);
            inside &= GroupIndex<Clip>(GroupPositions(c.writeY, i, ay), ay, e.writeY + k);
        }
        if constexpr (!Clip) common |= static_cast<std::uint64_t>(inside) << k;
    }
    // The lanes past the last voice.
    const std::uint64_t voices = (std::uint64_t{1} << count) - 1;
    std::uint64_t single = Clip ? 0 : ~common & voices;
    e.writes = writes & voices;
    for (; single != 0; single &= single - 1) {
        const int k = __builtin_ctzll(single);
        const int i = first + k;
        const tableindex::Split x = tableindex::AxisSplit(c.readX[i] * c.sx, c.x, Clip, kMixesX<Mode>);
        e.xIndex[k] = x.index;
        e.xNext[k] = x.next;
        e.xFraction[k] = x.fraction;
        e.writeX[k] = tableindex::Index(c.writeX[i] * c.sx, c.x, Clip);
        if constexpr (!OneRow) {
            const tableindex::Split y = tableindex::AxisSplit(c.readY[i] * c.sy, c.y, Clip, kMixesY<Mode>);
            e.yIndex[k] = y.index;
            e.yNext[k] = y.next;
            e.yFraction[k] = y.fraction;
            e.writeY[k] = tableindex::Index(c.writeY[i] * c.sy, c.y, Clip);
        }
    }
}

// Voice k of the run writes when enabled.
template <bool OneRow>
__attribute__((always_inline)) inline void WriteVoice(const TableCall& c, const RunElements& e, int first,
                                                      int k) {
    if ((e.writes >> k & 1) == 0) return;
    const std::int64_t row = OneRow ? 0 : static_cast<std::int64_t>(e.writeY[k]) * c.x.n;
    CopyFloatBits(c.values + e.writeX[k] + row, c.writeValue + first + k);
}

// Voice k of the run reads and then writes, as Step does.
template <int Mode, bool OneRow>
__attribute__((always_inline)) inline void ReadWriteVoice(const TableCall& c, const RunElements& e, int first,
                                                          int k) {
    const int i = first + k;
    const tableindex::Split x = kMixesX<Mode> ? tableindex::Split{e.xIndex[k], e.xNext[k], e.xFraction[k]}
                                              : tableindex::Split{e.xIndex[k], 0, 0.0};
    const tableindex::Split y = OneRow          ? tableindex::Split{0, 0, 0.0}
                                : kMixesY<Mode> ? tableindex::Split{e.yIndex[k], e.yNext[k], e.yFraction[k]}
                                                : tableindex::Split{e.yIndex[k], 0, 0.0};
    if constexpr (Mode == tableindex::kInterpNone)
        CopyFloatBits(c.out + i, c.values + x.index + static_cast<std::int64_t>(y.index) * c.x.n);
    else
        c.out[i] = tableindex::ReadSplits(c.values, c.x.n, x, y, Mode);
    WriteVoice<OneRow>(c, e, first, k);
}

// The mixes a + f (b - a) of two voices (the low lanes of a and b, their fractions at f) in double.
inline __m128d MixPair(__m128 a, __m128 b, const double* f) {
    const __m128d wideA = _mm_cvtps_pd(a);
    return _mm_add_pd(wideA, _mm_mul_pd(_mm_load_pd(f), _mm_sub_pd(_mm_cvtps_pd(b), wideA)));
}

// X interpolation, voices k to k + 3 of the run: each reads its two elements and writes in voice
// order; the four mixes a + f (b - a) are computed together in double, as tableindex::Mix computes
// each, and a voice whose fraction is zero takes its element's bits unmixed.
template <bool OneRow>
__attribute__((always_inline)) inline void ReadWriteFourX(const TableCall& c, const RunElements& e, int first,
                                                          int k) {
    // Voice k + j's two elements, then its write.
    const auto read = [&](int j, __m128& a, __m128& b) __attribute__((always_inline)) {
        const float* row = OneRow ? c.values : c.values + static_cast<std::int64_t>(e.yIndex[k + j]) * c.x.n;
        a = _mm_load_ss(row + e.xIndex[k + j]);
        b = _mm_load_ss(row + e.xNext[k + j]);
        WriteVoice<OneRow>(c, e, first, k + j);
    };
    __m128 a[4], b[4];
    read(0, a[0], b[0]);
    read(1, a[1], b[1]);
    read(2, a[2], b[2]);
    read(3, a[3], b[3]);
    const __m128 a01 = _mm_unpacklo_ps(a[0], a[1]), a23 = _mm_unpacklo_ps(a[2], a[3]);
    const __m128d mixed[2] = {MixPair(a01, _mm_unpacklo_ps(b[0], b[1]), e.xFraction + k),
                              MixPair(a23, _mm_unpacklo_ps(b[2], b[3]), e.xFraction + k + 2)};
    const __m128d moves[2] = {_mm_cmpneq_pd(_mm_load_pd(e.xFraction + k), _mm_setzero_pd()),
                              _mm_cmpneq_pd(_mm_load_pd(e.xFraction + k + 2), _mm_setzero_pd())};
    const __m128 mask = FloatMaskOfHalves(moves);
    const __m128 value =
        _mm_or_ps(_mm_and_ps(mask, NarrowHalves(mixed)), _mm_andnot_ps(mask, _mm_movelh_ps(a01, a23)));
    *reinterpret_cast<FourFloats*>(c.out + first + k) = reinterpret_cast<FourFloats>(value);
}

// Voices first .. first + count - 1 (count <= kChunk): their element numbers, then the reads and
// writes in voice order.
template <bool Clip, int Mode, bool OneRow>
__attribute__((always_inline)) inline bool RunVoices(const TableCall& c, const AxisLanes& ax,
                                                     const AxisLanes& ay, int first, int count) {
    RunElements e;
    ComputeElements<Clip, Mode, OneRow>(c, ax, ay, first, count, e);
    int k = 0;
    if constexpr (Mode == tableindex::kInterpX)
        for (; k + 3 < count; k += 4)
            ReadWriteFourX<OneRow>(c, e, first, k);
    for (; k < count; ++k)
        ReadWriteVoice<Mode, OneRow>(c, e, first, k);
    return e.writes != 0;
}

// Both forms: the voices in voice order, the table marked modified once when any voice wrote.
template <bool Clip, int Mode, bool OneRow, bool Poly> void TableRoutine(TModuleMem* mem) {
    const TableCall call = TableCallOf(*mem, Poly);
    bool wrote = false;
    if constexpr (Poly) {
        const int voices = mem->mNumVoices;
        const AxisLanes ax(call.sx, call.x);
        const AxisLanes ay(call.sy, call.y);
        for (int first = 0; first < voices; first += kChunk)
            wrote |= RunVoices<Clip, Mode, OneRow>(call, ax, ay, first, std::min(kChunk, voices - first));
    } else {
        wrote = Step<Clip, Mode, OneRow>(call, 0);
    }
    if (wrote) mem->mTable.modified->store(1, std::memory_order_relaxed);
}

template <bool Clip, int Mode, bool OneRow> AudioRoutine FormOf(bool poly) {
    return poly ? &TableRoutine<Clip, Mode, OneRow, true> : &TableRoutine<Clip, Mode, OneRow, false>;
}

template <int Mode, bool OneRow> AudioRoutine FormOf(bool clip, bool poly) {
    return clip ? FormOf<true, Mode, OneRow>(poly) : FormOf<false, Mode, OneRow>(poly);
}

// --- Event Table ---

enum EventTableInput { kEventReadX = 0, kEventReadY = 1, kEventWriteX = 2, kEventWriteY = 3 };
constexpr int kOutList = 2;

// The table of the module behind the memory when events may touch it; null otherwise.
TRealArray* EventTable(TModuleMem* mem, std::int32_t voice) {
    if (mem == nullptr || mem->mpModule == nullptr || mem->mNumInputs <= kEventWriteY ||
        mem->mppInputs == nullptr)
        return nullptr;
    if (mem->mpOut == nullptr && (voice < 0 || voice >= mem->mNumVoices)) return nullptr;
    TRealArray* table = mem->mOwner.table;
    if (table == nullptr || mem->mOwner.arrayParams == nullptr || table->IsBusy()) return nullptr;
    return table;
}

// The current value of input k for the voice: the value itself in a one-voice memory.
double InputAt(const TModuleMem* mem, int k, std::int32_t voice) {
    const float* in = mem->mppInputs[k];
    return mem->mpOut != nullptr ? *in : in[voice];
}

void ReadAndSend(TModuleMem* mem, std::int32_t voice) {
    TRealArray* t = EventTable(mem, voice);
    if (t == nullptr) return;
    const TArrayModParams& params = *mem->mOwner.arrayParams;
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
    const bool clip = mem->mOwner.arrayParams->mClip != 0;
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
    TModuleMem* mem = nullptr;
    const TRealArray* table = nullptr;
    TZoomParams* zoom = nullptr;
};

ViewTarget ViewTargetOf(TModuleMem* mem, ViewAxis axis) {
    ViewTarget target;
    if (mem == nullptr || mem->mpModule == nullptr) return target;
    TArrayViewParams* view = mem->mOwner.arrayView;
    if (mem->mOwner.table == nullptr || view == nullptr) return target;
    target.mem = mem;
    target.table = mem->mOwner.table;
    target.zoom = axis == ViewAxis::X ? &view->GetXZoom() : &view->GetRowZoom();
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
        t.mem->RequestPanelRefresh(axis == ViewAxis::X ? kRefreshColumns : kRefreshRows);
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
        t.mem->RequestPanelRefresh(axis == ViewAxis::X ? kRefreshColumns : kRefreshRows);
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

AudioRoutine TableRoutineOf(int mode, bool oneRow, bool clip, bool poly) {
    if (mode < tableindex::kInterpNone || mode > tableindex::kInterpXY) mode = tableindex::kInterpNone;
    // A table of one row interpolates along X only.
    if (oneRow)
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
