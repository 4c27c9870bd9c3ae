// The per-voice value slots of the control modules, one layout per kind: the control-rate ticks
// (ControlRoutines.cpp: LFO 260, Slow Random 261, Hold 420, A to E 446, Event Smoother 453, System
// Info 458, the clocks 63, 64, 240 and Tempo Info 455), the Ramp oscillator 207 (RampRoutines.cpp)
// and the event generators (Generators.cpp: Clock Oscillator 241, Sequencer 242 to 245). Slot s is
// value s of a one-voice memory, or voice v of array s of a memory of several voices.
//
// An event output of these modules keeps the value it sent in the slot of its own number: event
// output k sends slot k, so a slot name below also names its output's list.
//
// Slots that hold a 32-bit integer in the float's place (marked below) are read and written only
// through an IntWord accessor over their number. The header holds numbers only and includes
// nothing.
#pragma once

// LFO 260: the three shapes, each sent on its own event output, then the running state.
struct LfoSlots {
    enum : int {
        kSine = 0,
        kTriangle = 1,
        kPulse = 2,     // the pulse's present level, +A or -A
        kPhase = 3,     // -1 .. 1
        kPulseHigh = 4, // 1.0 while the pulse is high, 0.0 while low
        kSyncHigh = 5,  // 1.0 while Snc is above 0, 0.0 otherwise
        kCount = 6,
    };
};

// Slow Random 261: Out, then the smoothed draw (slot 1 is unused).
struct SlowRandomSlots {
    enum : int { kOut = 0, kSmoothed = 2, kCount = 3 };
};

// Hold 420: the held value (0.0 once the hold time has passed) and the seconds it has been held.
struct HoldSlots {
    enum : int { kValue = 0, kElapsed = 1, kCount = 2 };
};

// A to E 446: the audio input's value as sent.
struct AToESlots {
    enum : int { kOut = 0, kCount = 1 };
};

// Event Smoother 453: the present value (sent on output 0), the step per tick toward the target
// (0.0 once there) and the target last received.
struct EventSmootherSlots {
    enum : int { kOut = 0, kStep = 1, kTarget = 2, kCount = 3 };
};

// System Info 458 (one voice): one value per output.
struct SystemInfoSlots {
    enum : int { kSampleRate = 0, kControlRate = 1, kDisplayClock = 2, kCpuLoad = 3, kCount = 4 };
};

// 1/96 Clock 63, Song Position 64, Sync Clock 240, Tempo Info 455: the one value they send, in
// the first voice's slot 0.
struct ClockSourceSlots {
    enum : int { kOut = 0, kCount = 1 };
};

// Ramp oscillator 207: the output, the negated sync value of the previous frame, and the phase in
// [0, 1) (modes 0 and 1; the Hi-Res mode keeps its phase in the module's ramp block).
struct RampSlots {
    enum : int { kOut = 0, kSyncMemory = 1, kPhase = 2, kCount = 3 };
};

// Clock Oscillator 241: the value sent last, the phase (-1 .. 1) and the increment per sample (the
// F event routine stores it).
struct ClockOscSlots {
    enum : int { kOut = 0, kPhase = 1, kIncrement = 2, kCount = 3 };
};

// Sequencer 242 to 245: the three event outputs, then the edge words of Clk and Rst and the input
// index of the next step (integers).
struct SequencerSlots {
    enum : int {
        kLevel = 0,     // the step level
        kGate = 1,      // GA on a rising clock, 0.0 on a falling one
        kStep = 2,      // the step number, 1 .. N
        kClockHigh = 3, // (integer)
        kResetHigh = 4, // (integer)
        kNextInput = 5, // (integer)
        kCount = 6,
    };
};

// The layouts as the module types fix them.
static_assert(LfoSlots::kSine == 0 && LfoSlots::kTriangle == 1 && LfoSlots::kPulse == 2 &&
              LfoSlots::kPhase == 3 && LfoSlots::kPulseHigh == 4 && LfoSlots::kSyncHigh == 5 &&
              LfoSlots::kCount == 6);
static_assert(SlowRandomSlots::kOut == 0 && SlowRandomSlots::kSmoothed == 2 && SlowRandomSlots::kCount == 3);
static_assert(HoldSlots::kValue == 0 && HoldSlots::kElapsed == 1 && HoldSlots::kCount == 2);
static_assert(AToESlots::kOut == 0 && AToESlots::kCount == 1);
static_assert(EventSmootherSlots::kOut == 0 && EventSmootherSlots::kStep == 1 &&
              EventSmootherSlots::kTarget == 2 && EventSmootherSlots::kCount == 3);
static_assert(SystemInfoSlots::kSampleRate == 0 && SystemInfoSlots::kControlRate == 1 &&
              SystemInfoSlots::kDisplayClock == 2 && SystemInfoSlots::kCpuLoad == 3 &&
              SystemInfoSlots::kCount == 4);
static_assert(ClockSourceSlots::kOut == 0 && ClockSourceSlots::kCount == 1);
static_assert(RampSlots::kOut == 0 && RampSlots::kSyncMemory == 1 && RampSlots::kPhase == 2 &&
              RampSlots::kCount == 3);
static_assert(ClockOscSlots::kOut == 0 && ClockOscSlots::kPhase == 1 && ClockOscSlots::kIncrement == 2 &&
              ClockOscSlots::kCount == 3);
static_assert(SequencerSlots::kLevel == 0 && SequencerSlots::kGate == 1 && SequencerSlots::kStep == 2 &&
              SequencerSlots::kClockHigh == 3 && SequencerSlots::kResetHigh == 4 &&
              SequencerSlots::kNextInput == 5 && SequencerSlots::kCount == 6);
