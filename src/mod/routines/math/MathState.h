// The per-voice value slots of the math modules, the signal modifiers, the audio-to-event
// converters, the Timer and the Audio Smoother: their audio steps (MathKernels.h,
// MonoModifierRoutines.cpp) and event routines (MathEventRoutines.cpp) name a slot from here. Slot s
// is value s of a one-voice memory, or voice v of array s of a memory of several voices. The
// event forms keep their inputs behind their results; the audio forms read their inputs from the
// input table and keep only the results.
#pragma once

// One result in slot 0: Invert 112, Reciprocal 113, Expon. (F) 117, Expon. (A) 118, Log. (A) 119,
// Log. (F) 120, Rectify 122, Square Root 127, 1 / Square Root 128, Sine 129, ArcSin 131, ArcCos
// 132, ArcTan 133, the audio forms of Divide 114, Subtract 115, Mult/Add 116 and Power 126, the
// shapers and clippers 360 to 371 (Saturator 2 361 aside) and the Slew Limiter 372 (its state).
struct MathSlot {
    enum : int { kOut = 0 };
};

// Divide 114, Subtract 115 and Power 126: the result, then the two inputs the events store.
struct TwoInputMathSlot {
    enum : int { kOut = 0, kX, kY, kCount };
};

// Mult/Add 116: a * b + c, then the three inputs.
struct MultAddSlot {
    enum : int { kOut = 0, kA, kB, kC, kCount };
};

// Modulo 121: "Mod" and "Div", then A and B.
struct ModuloSlot {
    enum : int { kMod = 0, kDiv, kA, kB, kCount };
};

// Rectify/Sign 123: "Out" and "Sign".
struct RectifySignSlot {
    enum : int { kOut = 0, kSign, kCount };
};

// Sine/Cosine 130.
struct SineCosineSlot {
    enum : int { kSine = 0, kCosine, kCount };
};

// Quantize 134: "Out" and "Err".
struct QuantizeSlot {
    enum : int { kOut = 0, kError, kCount };
};

// Compare 124: ">" and "<=", then A and B.
struct CompareSlot {
    enum : int { kGreater = 0, kNotGreater, kA, kB, kCount };
};

// Compare/Equal 125: ">", "<", "=", "!=", then A and B.
struct CompareEqualSlot {
    enum : int { kGreater = 0, kLess, kEqual, kNotEqual, kA, kB, kCount };
};

// Logic AND, OR, EXOR and NOT: "Out" and "Not", then the truth of A and B (integers 1 or 0; NOT
// stores no input).
struct LogicSlot {
    enum : int { kOut = 0, kNot, kATruth, kBTruth, kCount };
};

// Level Lamp 28, Level Meter 31: the highest squared level and the decaying squared level.
struct LevelFollowerSlot {
    enum : int { kHighest = 0, kDecaying, kCount };
};

// Peak Detector 373: the peak and the release factor its Rel input writes.
struct PeakDetectorSlot {
    enum : int { kPeak = 0, kRelease, kCount };
};

// Sample + Hold 374: Trig of the previous frame and the held output.
struct SampleHoldSlot {
    enum : int { kLastTrig = 0, kOut, kCount };
};

// Frequency Divider 376 (audio): the sign at the last crossing, the output, the polarity, and the
// counts of the positive and the negative period.
struct AudioDividerSlot {
    enum : int { kSign = 0, kOut, kPolarity, kPositiveCount, kNegativeCount, kCount };
};

// Unit Delay 345: the stored input and the output.
struct UnitDelaySlot {
    enum : int { kStored = 0, kOut, kCount };
};

// Timer 419: "T" (ms), "F" (Hz), and the frames counted by the audio routine (a 32-bit integer).
struct TimerSlot {
    enum : int { kTime = 0, kFrequency, kFrames, kCount };
};

// A to E (Trig) 447, A to E (Perm) 448, A to Gate 449: the value sent on event output 0, then a
// trigger flag (an integer) or the phase.
struct AudioToEventSlot {
    enum : int { kValue = 0, kFlag, kCount };
    static constexpr int kPhase = kFlag;
};

// Audio Smoother 452: the output, the step per frame and the target its event routine writes.
struct SmootherSlot {
    enum : int { kOut = 0, kStep, kTarget, kCount };
};

// Saturator 2 361: the output, the input offset, the four curve values of the positive side and
// the four of the negative side (knee, width, scale, output offset); its event routines keep their
// control values behind them (Saturator2Routines.h).
struct Saturator2Slot {
    enum : int {
        kOut = 0,
        kInputOffset,
        kKneePlus,
        kWidthPlus,
        kScalePlus,
        kOffsetPlus,
        kKneeMinus,
        kWidthMinus,
        kScaleMinus,
        kOffsetMinus,
        kCurveCount,
    };
};

static_assert(MathSlot::kOut == 0);
static_assert(TwoInputMathSlot::kX == 1 && TwoInputMathSlot::kY == 2 && TwoInputMathSlot::kCount == 3);
static_assert(MultAddSlot::kA == 1 && MultAddSlot::kB == 2 && MultAddSlot::kC == 3 &&
              MultAddSlot::kCount == 4);
static_assert(ModuloSlot::kMod == 0 && ModuloSlot::kDiv == 1 && ModuloSlot::kA == 2 && ModuloSlot::kB == 3 &&
              ModuloSlot::kCount == 4);
static_assert(RectifySignSlot::kOut == 0 && RectifySignSlot::kSign == 1 && RectifySignSlot::kCount == 2);
static_assert(SineCosineSlot::kSine == 0 && SineCosineSlot::kCosine == 1 && SineCosineSlot::kCount == 2);
static_assert(QuantizeSlot::kOut == 0 && QuantizeSlot::kError == 1 && QuantizeSlot::kCount == 2);
static_assert(CompareSlot::kGreater == 0 && CompareSlot::kNotGreater == 1 && CompareSlot::kA == 2 &&
              CompareSlot::kB == 3 && CompareSlot::kCount == 4);
static_assert(CompareEqualSlot::kGreater == 0 && CompareEqualSlot::kLess == 1 &&
              CompareEqualSlot::kEqual == 2 && CompareEqualSlot::kNotEqual == 3 &&
              CompareEqualSlot::kA == 4 && CompareEqualSlot::kB == 5 && CompareEqualSlot::kCount == 6);
static_assert(LogicSlot::kOut == 0 && LogicSlot::kNot == 1 && LogicSlot::kATruth == 2 &&
              LogicSlot::kBTruth == 3 && LogicSlot::kCount == 4);
static_assert(LevelFollowerSlot::kHighest == 0 && LevelFollowerSlot::kDecaying == 1);
static_assert(PeakDetectorSlot::kPeak == 0 && PeakDetectorSlot::kRelease == 1);
static_assert(SampleHoldSlot::kLastTrig == 0 && SampleHoldSlot::kOut == 1);
static_assert(AudioDividerSlot::kSign == 0 && AudioDividerSlot::kOut == 1 &&
              AudioDividerSlot::kPolarity == 2 && AudioDividerSlot::kPositiveCount == 3 &&
              AudioDividerSlot::kNegativeCount == 4);
static_assert(UnitDelaySlot::kStored == 0 && UnitDelaySlot::kOut == 1);
static_assert(TimerSlot::kTime == 0 && TimerSlot::kFrequency == 1 && TimerSlot::kFrames == 2 &&
              TimerSlot::kCount == 3);
static_assert(AudioToEventSlot::kValue == 0 && AudioToEventSlot::kFlag == 1 && AudioToEventSlot::kPhase == 1);
static_assert(SmootherSlot::kOut == 0 && SmootherSlot::kStep == 1 && SmootherSlot::kTarget == 2 &&
              SmootherSlot::kCount == 3);
static_assert(Saturator2Slot::kInputOffset == 1 && Saturator2Slot::kKneePlus == 2 &&
              Saturator2Slot::kOffsetPlus == 5 && Saturator2Slot::kKneeMinus == 6 &&
              Saturator2Slot::kOffsetMinus == 9 && Saturator2Slot::kCurveCount == 10);
