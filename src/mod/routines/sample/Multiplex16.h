// Multiplex 16 (246): its input Pos turns a position into a step of a sequence of Len steps and
// sends the step (Stp), the bar (Bar) and the value of the step's input (Out).
//
// The record lies in the module's value slots: 0 the step, 1 the bar, 2 the value sent (the values
// of event outputs 0, 1 and 2). Audio inputs: Len (0) and the step inputs "0" to "15" (1 to 16).
#pragma once

#include "RoutineTypes.h"

#include <cstdint>

struct Multiplex16State {
    enum Field : int { mStep = 0, mBar = 1, mOut = 2, kSlots = 10 };
};

inline constexpr std::int32_t kMultiplexPosId = 144;
// Audio inputs: Len, then the first step input.
inline constexpr int kMultiplexLenInput = 0;
inline constexpr int kMultiplexFirstStepInput = 1;
inline constexpr int kMultiplexSteps = 16;

// Pos: with n = Len truncated (16 when unconnected, at most 16, at least 1) and d = Pos truncated
// (at least 0): step d mod n, bar d div n, then the step input's value for the voice.
void OnMultiplexPosition(TModuleMem* mem, std::int32_t voice, float value);
