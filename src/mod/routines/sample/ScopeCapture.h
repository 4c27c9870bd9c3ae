// The Scope (26): its record over the ring of voice 0 of its delay buffer, the capture routine that
// writes a trace, the inputs Trig, TP, TS, YP and YS, and the reading of the trace for the graph.
//
// The record lies in the module's value slots (one cell per field; the Scope always has one
// voice). Ring positions are frame indices, "none" is -1:
//   0-3 the DelayBufferReader (ring, frames = the ring's end, frames per ms)
//   4 display end: the frame a trace must reach before it is shown
//   5 trace end: none while a trace is captured up to the display end, then where the capture
//     stood; the ring's end after the trace ended
//   6 the trace end of the previous complete trace
//   7 capture: the frame written next; none while no trace runs
//   9 TP x frames per ms, 10 TS x frames per ms, 11 YP, 12 1 / YS (0 for YS 0)
// The capture routine marks a redraw for the panel views (update code 2), which the ensemble's
// timer passes on: the audio thread draws nothing.
#pragma once

#include "DelayBufferReader.h"
#include "RoutineTypes.h"

#include <cstdint>

class TSModul;

struct SampleReadState {
    enum Field : int {
        kReader = 0,
        mDisplayEnd = 4,
        mTraceEnd = 5,
        mPrevTraceEnd = 6,
        mCapture = 7,
        mTimeOffset = 9,
        mTimeScale = 10,
        mYPos = 11,
        mYScale = 12,
        kSlots = 13,
    };
    static constexpr std::int32_t kNone = -1;

    // Point `point` of a graph whose points lie `width` of the trace apart (width 1 / count: the
    // trace's time scale in count equal parts from its time offset): the scaled frame there, or
    // over a window of several frames the window's maximum or minimum, the one farther from the
    // value returned before, so that the curve covers both envelopes; kScopeNoValue where the trace
    // has no frame or the module no memory. Never reads outside the ring. On the drawing thread.
    static float ReadAveraged(TModuleMem* mem, float point, float width, std::int32_t voice);
    // The trace's zero level in the units of ReadAveraged (the Y position): where the graph view
    // marks it. 0.0 without the record. On the drawing thread.
    static float ReadLevel(const TModuleMem* mem);
};

// Event-function ids of the inputs.
inline constexpr std::int32_t kScopeTrigId = 139;
inline constexpr std::int32_t kScopeTimePosId = 140;
inline constexpr std::int32_t kScopeTimeScaleId = 141;
inline constexpr std::int32_t kScopeYPosId = 142;
inline constexpr std::int32_t kScopeYScaleId = 143;

// The panel-view update code that redraws the trace.
inline constexpr std::int32_t kScopeRedrawCode = 2;
// A point of the graph without value.
inline constexpr float kScopeNoValue = 3.4028235e38f;

// Binds the record to ring 0 of the module's delay buffer (an empty ring without one): the display
// end is the ring's end, no trace runs and none is ready; the display fields keep their values.
// Call while no block runs. BindScopeState takes the module's buffer (SampleStateBinding.cpp);
// BindScopeRecord binds the memory to a buffer.
void BindScopeState(TSModul& module);
void BindScopeRecord(TModuleMem& mem, IDelayBuffer* buffer);

// The capture routine (one voice): while a trace runs, one input frame into the ring per frame.
void ScopeCapture(TModuleMem* mem);
// The Scope's routine for the voice form (none for several voices); the pick of the routine row
// (SampleRoutinePicks.cpp) and the choice itself.
AudioRoutine PickScopeRoutine(const TSModul& module, bool poly);
AudioRoutine PickScopeForm(bool poly);

// The routines of the input ids 139 to 143 (rows of SampleEventRows()).
void OnScopeTrigger(TModuleMem* mem, std::int32_t voice, float value);
void OnScopeTimePos(TModuleMem* mem, std::int32_t voice, float value);
void OnScopeTimeScale(TModuleMem* mem, std::int32_t voice, float value);
void OnScopeYPos(TModuleMem* mem, std::int32_t voice, float value);
void OnScopeYScale(TModuleMem* mem, std::int32_t voice, float value);

// SampleReadState::ReadAveraged of the module's one voice (SampleStateBinding.cpp).
float ReadScopeAveraged(const TSModul& module, float point, float spacing);
