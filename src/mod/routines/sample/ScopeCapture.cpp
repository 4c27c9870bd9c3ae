#include "ScopeCapture.h"

#include "TModuleMem.h"
#include "VoiceAccess.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

using S = SampleReadState;
using R = DelayBufferReader;

// A frame position from a float count of frames, limited to 0 .. frames (NaN gives 0).
std::int32_t FrameIn(double x, std::int32_t frames) {
    if (!(x >= 0.0)) return 0;
    if (x >= static_cast<double>(frames)) return frames;
    return static_cast<std::int32_t>(x);
}

// The display end from the time offset and the time scale, inside the ring.
void SetDisplayEnd(const EventVoice& v) {
    const double end = static_cast<double>(v[S::mTimeOffset]) + static_cast<double>(v[S::mTimeScale]);
    SetInt(v[S::mDisplayEnd], FrameIn(end, R::Frames(v, S::kReader)));
}

// Asks the module of a memory to redraw its trace at the next timer (nothing without a module).
void RequestRedraw(TModuleMem& mem) {
    mem.RequestPanelRefresh(kScopeRedrawCode);
}

// The views redraw the trace unless a running capture has not yet reached the display end.
void RefreshDisplay(const EventVoice& v) {
    const std::int32_t capture = IntOf(v[S::mCapture]);
    if (capture == S::kNone || capture >= IntOf(v[S::mDisplayEnd])) RequestRedraw(v.Mem());
}

EventVoice ScopeVoice(TModuleMem* mem, std::int32_t voice) {
    return EventVoice(mem, voice, S::kSlots);
}

// The last value of SampleReadState::ReadAveraged, shared by every Scope.
float gLastExtreme = 0.0f;

} // namespace

void BindScopeRecord(TModuleMem& mem, IDelayBuffer* buffer) {
    if (mem.mpOut == nullptr || mem.mNumOut < S::kSlots) return;
    const EventVoice v = ScopeVoice(&mem, 0);
    R::Bind(v, S::kReader, R::Bind(buffer, 0), mem.mRateFactor);
    SetInt(v[S::mDisplayEnd], R::Frames(v, S::kReader));
    SetInt(v[S::mTraceEnd], S::kNone);
    SetInt(v[S::mPrevTraceEnd], S::kNone);
    SetInt(v[S::mCapture], S::kNone);
}

void ScopeCapture(TModuleMem* mem) {
    float* cells = mem->mpOut;
    if (cells == nullptr || mem->mpModule == nullptr) return;
    const MonoVoice v{*mem, cells, mem->mppInputs};
    std::int32_t capture = IntOf(v[S::mCapture]);
    const std::int32_t frames = R::Frames(v, S::kReader);
    // No trace runs (or the ring is empty: a trace never completes).
    if (capture < 0 || capture >= frames) return;
    std::memcpy(R::Ring(v, S::kReader) + capture, &v.In(0), sizeof(float));
    ++capture;
    if (capture >= IntOf(v[S::mDisplayEnd]) && IntOf(v[S::mTraceEnd]) == S::kNone) {
        SetInt(v[S::mTraceEnd], capture);
        RequestRedraw(*mem);
    }
    if (capture >= frames) {
        capture = S::kNone;
        SetInt(v[S::mTraceEnd], frames);
    }
    SetInt(v[S::mCapture], capture);
}

AudioRoutine PickScopeForm(bool poly) {
    return poly ? nullptr : &ScopeCapture;
}

void OnScopeTrigger(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid() || !(value > 0.0f)) return;
    const std::atomic<bool>* pending = mem->mSamples.traceRedrawPending;
    if (mem->mpModule == nullptr || pending == nullptr || pending->load(std::memory_order_acquire)) return;
    if (mem->mpBulkUpdate != nullptr && mem->mpBulkUpdate->load(std::memory_order_acquire) != 0) return;
    const std::int32_t traceEnd = IntOf(v[S::mTraceEnd]);
    // A capture that has not yet reached the display end goes on.
    if (IntOf(v[S::mCapture]) != S::kNone && traceEnd == S::kNone) return;
    if (traceEnd != S::kNone) SetInt(v[S::mPrevTraceEnd], traceEnd);
    SetInt(v[S::mTraceEnd], S::kNone);
    SetInt(v[S::mCapture], 0);
}

void OnScopeTimePos(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid()) return;
    v[S::mTimeOffset] = value * R::FramesPerMs(v, S::kReader);
    SetDisplayEnd(v);
    RefreshDisplay(v);
}

void OnScopeTimeScale(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid()) return;
    v[S::mTimeScale] = value * R::FramesPerMs(v, S::kReader);
    SetDisplayEnd(v);
    RefreshDisplay(v);
}

void OnScopeYPos(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid()) return;
    v[S::mYPos] = value;
    RefreshDisplay(v);
}

void OnScopeYScale(TModuleMem* mem, std::int32_t voice, float value) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid()) return;
    v[S::mYScale] = value == 0.0f ? 0.0f : 1.0f / value;
    RefreshDisplay(v);
}

float SampleReadState::ReadLevel(const TModuleMem* mem) {
    if (mem == nullptr || mem->mpOut == nullptr || mem->mNumOut < S::kSlots) return 0.0f;
    return mem->mpOut[S::mYPos];
}

float SampleReadState::ReadAveraged(TModuleMem* mem, float point, float width, std::int32_t voice) {
    const EventVoice v = ScopeVoice(mem, voice);
    if (!v.Valid()) return kScopeNoValue;
    std::int32_t limit = IntOf(v[S::mTraceEnd]);
    if (limit == S::kNone) limit = IntOf(v[S::mPrevTraceEnd]);
    const std::int32_t frames = R::Frames(v, S::kReader);
    if (limit < 0 || frames <= 0) return kScopeNoValue;
    if (limit > frames) limit = frames;
    const float* ring = R::Ring(v, S::kReader);
    const double e = static_cast<double>(width) * v[S::mTimeScale];
    const double first = e * point + v[S::mTimeOffset];
    // Frames before the ring (a negative TP) have no value.
    if (!(first >= 0.0)) return kScopeNoValue;
    const std::int32_t i = FrameIn(first, frames);
    if (e <= 1.0) return i < limit ? v[S::mYScale] * ring[i] + v[S::mYPos] : kScopeNoValue;
    // The window i .. e + first (exclusive) lies inside the trace.
    const double last = std::floor(e + first);
    if (!(last <= static_cast<double>(limit))) return kScopeNoValue;
    const auto end = static_cast<std::int32_t>(last);
    float high = -3.4028235e37f;
    float low = 3.4028235e38f;
    for (std::int32_t k = i; k < end; ++k) {
        high = ring[k] > high ? ring[k] : high;
        low = ring[k] < low ? ring[k] : low;
    }
    const float dh = high - gLastExtreme, dl = low - gLastExtreme;
    gLastExtreme = dh * dh > dl * dl ? high : low;
    return v[S::mYPos] + gLastExtreme * v[S::mYScale];
}
