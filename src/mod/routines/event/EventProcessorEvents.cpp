#include "EventProcessorEvents.h"

#include "EventForms.h"
#include "EventProcessorState.h"
#include "MathState.h"
#include "MonoModifierRoutines.h"
#include "Oscillators.h"
#include "TInstr.h"
#include "TableLookup.h"
#include "VoiceTransferEvents.h"

#include <algorithm>
#include <cmath>

namespace {

// --- Control shapers: the polyline through N + 1 levels (inputs 0 to N).

// The segment starts: 0 and the breakpoints, the thirds as their single-precision values.
constexpr double kShaperStarts2[] = {0.0, 0.5};
constexpr double kShaperStarts3[] = {0.0, 0.33333298563957214, 0.6666659712791443};
constexpr double kShaperStarts4[] = {0.0, 0.25, 0.5, 0.75};
// The breakpoints the value is compared with (in double): the thirds as 0.333333 and 0.666666.
constexpr double kShaperBounds2[] = {0.5};
constexpr double kShaperBounds3[] = {0.333333, 0.666666};
constexpr double kShaperBounds4[] = {0.25, 0.5, 0.75};

// N segments: the last breakpoint at or below x picks the segment (NaN: the first), and the outer
// segments extend beyond 0 .. 1.
template <int N, const double (&Starts)[N], const double (&Bounds)[N - 1]>
void Shaper(const EventVoice& v, float value) {
    const double x = value;
    int s = 0;
    while (s < N - 1 && x >= Bounds[s])
        ++s;
    const double y0 = InputValue(v, s);
    const double y1 = InputValue(v, s + 1);
    v.Send(EventValueSlot::kOut, 0,
           static_cast<float>(y0 + static_cast<double>(N) * ((x - Starts[s]) * (y1 - y0))));
}

// --- Gates, separator, routers.

template <bool Open> void Gate(const EventVoice& v, float value) {
    if ((InputValue(v, 0) > 0.0f) == Open) v.Send(EventValueSlot::kOut, 0, value);
}

void Separator(const EventVoice& v, float value) {
    const int out = value > InputValue(v, 0) ? SeparatorSlot::kHigh : SeparatorSlot::kLow;
    v.Send(out, out, value);
}

void ValueRouter(const EventVoice& v, float value) {
    const float x = InputValue(v, 0);
    int out = ValueRouterSlot::kFirst;
    if (x >= 15.0f)
        out = ValueRouterSlot::kLast;
    else if (x >= 1.0f)
        out = static_cast<int>(x);
    v.Send(out, out, value);
}

void Order(const EventVoice& v, float value) {
    for (int out = OrderSlot::kFirst; out < OrderSlot::kCount; ++out)
        v.Send(out, out, value);
}

// --- Randomizer: one step of the instrument's register.

void Randomize(const EventVoice& v, float value) {
    TModuleMem& mem = v.Mem();
    if (mem.mpModule == nullptr) return;
    std::uint32_t& state = mem.mpInstr != nullptr ? mem.mpInstr->mRandomState : mem.mRandomState;
    state = NoiseRegisterStep(state);
    const float r = static_cast<float>(state & 0xFFFFu) * 0.000030518f - 1.0f;
    v.Send(EventValueSlot::kOut, 0, value + r * InputValue(v, 0));
}

// --- Frequency Divider: slot 0 the output, slot 1 the count of positive triggers.

void DividerTrig(const EventVoice& v, float value) {
    if (!(value > 0.0f)) return;
    const float n = InputValue(v, 0);
    const float w = InputValue(v, 1);
    using S = EventDividerSlot;
    const float count = v[S::kTriggers] + 1.0f;
    v[S::kTriggers] = count;
    if (count > n - 1.0f) {
        v.Send(S::kOut, 0, value);
        v[S::kTriggers] = 0.0f;
    } else if (v[S::kOut] != 0.0f && count > n * w - 1.0f) {
        v.Send(S::kOut, 0, 0.0f);
    }
}

void DividerReset(const EventVoice& v, float value) {
    const TModuleMem& mem = v.Mem();
    if (mem.mpModule == nullptr) return;
    if (mem.mpBulkUpdate != nullptr && mem.mpBulkUpdate->load(std::memory_order_acquire) != 0) return;
    if (!(value > 0.0f)) return;
    if (v[EventDividerSlot::kOut] != 0.0f) v.Send(EventDividerSlot::kOut, 0, 0.0f);
    v[EventDividerSlot::kTriggers] = 1.0e30f;
}

// --- Accumulator, Counter, Value, Hold.

void SetValue(const EventVoice& v, float value) {
    v.Send(EventValueSlot::kOut, 0, value);
}

void Accumulate(const EventVoice& v, float value) {
    v.Send(EventValueSlot::kOut, 0, v[EventValueSlot::kOut] + value);
}

template <int Step> void Count(const EventVoice& v, float value) {
    if (value > 0.0f) v.Send(EventValueSlot::kOut, 0, v[EventValueSlot::kOut] + static_cast<float>(Step));
}

void Value(const EventVoice& v, float) {
    v.Send(EventValueSlot::kOut, 0, InputValue(v, 0));
}

void HoldTrig(const EventVoice& v, float value) {
    if (!(value > 0.0f)) return;
    SetInt(v[HoldEventSlot::kElapsed], 0);
    v.Send(HoldEventSlot::kOut, 0, value);
}

// --- Step Filter: slot 0 the last value passed, slot 1 the tolerance.

void StepFilter(const EventVoice& v, float value) {
    const float last = v[StepFilterSlot::kLast];
    const float tol = v[StepFilterSlot::kTolerance];
    const bool passes =
        tol == 0.0f ? (value < last || value > last) : (value < last - tol || value > last + tol);
    if (passes) v.Send(StepFilterSlot::kLast, 0, value);
}

void StepTolerance(const EventVoice& v, float value) {
    v[StepFilterSlot::kTolerance] = std::fabs(value);
}

// --- Iteration: inputs 0 "Inc", 1 "N", 2 "Brk".

void Iterate(const EventVoice& v, float value) {
    v.Send(EventValueSlot::kOut, 0, value);
    const float inc = InputValue(v, 0);
    const std::int32_t steps = SaturatingTrunc(InputValue(v, 1));
    float x = value;
    for (std::int32_t i = 0; i < steps; ++i) {
        if (InputValue(v, 2) > 0.0f) return;
        if (i == kMaxIterationEventsPerFrame) {
            // The rest of the series is cut: reported once, like a cut event loop.
            TModuleMem& mem = v.Mem();
            if (mem.OwnerEnsemble() != nullptr) mem.ReportEventLoop();
            return;
        }
        x += inc;
        v.Send(EventValueSlot::kOut, 0, x);
    }
}

// Limited speed: the value passes, and the series is set up for the module's audio routine, which
// sends the further events at the module's rate: slot 5 = Inc, slot 4 = the count (a saturated
// integer: NaN and N below 1 give none), slot 1 = 0 (the timing), slot 3 = 1.0 (running).
void IterateLimited(const EventVoice& v, float value) {
    v.Send(kIterationValue, 0, value);
    v[kIterationIncrement] = InputValue(v, 0);
    v[kIterationRemaining] = static_cast<float>(std::max(SaturatingTrunc(InputValue(v, 1)), 0));
    v[kIterationTiming] = 0.0f;
    v[kIterationRunning] = 1.0f;
}

// --- Timer: slot 0 "T" (ms), slot 1 "F" (Hz), slot 2 the samples counted by its audio routine.

void TimerTrig(const EventVoice& v, float value) {
    if (!(value > 0.0f)) return;
    using S = TimerSlot;
    const float t =
        static_cast<float>(static_cast<std::uint32_t>(IntOf(v[S::kFrames]))) * v.Mem().mRateFactor;
    SetInt(v[S::kFrames], 0);
    v.Send(S::kTime, 0, t);
    if (t > 0.0f) v.Send(S::kFrequency, 1, 1000.0f / t);
}

// --- Router 1, 2: slot 0 "Out", slot 1 the last "Ctl".

void RouterCtl(const EventVoice& v, float value) {
    v[EventRouterSlot::kControl] = value;
}

template <bool Upper> void RouterInput(const EventVoice& v, float value) {
    if ((v[EventRouterSlot::kControl] > 0.0f) == Upper) v.Send(EventRouterSlot::kOut, 0, value);
}

} // namespace

#define TESSORN_EVENT_FORMS(PolyName, MonoName, Slots, Body)                                                 \
    void PolyName(TModuleMem* mem, std::int32_t voice, float value) {                                        \
        EventForm<true, Slots, &Body>(mem, voice, value);                                                    \
    }                                                                                                        \
    void MonoName(TModuleMem* mem, std::int32_t voice, float value) {                                        \
        EventForm<false, Slots, &Body>(mem, voice, value);                                                   \
    }

TESSORN_EVENT_FORMS(ShaperStep1Event, MonoShaperStep1Event, EventValueSlot::kCount,
                    (Shaper<2, kShaperStarts2, kShaperBounds2>))
TESSORN_EVENT_FORMS(ShaperStep2Event, MonoShaperStep2Event, EventValueSlot::kCount,
                    (Shaper<3, kShaperStarts3, kShaperBounds3>))
TESSORN_EVENT_FORMS(ShaperStep3Event, MonoShaperStep3Event, EventValueSlot::kCount,
                    (Shaper<4, kShaperStarts4, kShaperBounds4>))
TESSORN_EVENT_FORMS(GateOpenEvent, MonoGateOpenEvent, EventValueSlot::kCount, Gate<true>)
TESSORN_EVENT_FORMS(GateClosedEvent, MonoGateClosedEvent, EventValueSlot::kCount, Gate<false>)
TESSORN_EVENT_FORMS(SeparatorEvent, MonoSeparatorEvent, SeparatorSlot::kCount, Separator)
TESSORN_EVENT_FORMS(RandomizeEvent, MonoRandomizeEvent, EventValueSlot::kCount, Randomize)
TESSORN_EVENT_FORMS(DividerTrigEvent, MonoDividerTrigEvent, EventDividerSlot::kCount, DividerTrig)
TESSORN_EVENT_FORMS(DividerResetEvent, MonoDividerResetEvent, EventDividerSlot::kCount, DividerReset)
TESSORN_EVENT_FORMS(AccumulateEvent, MonoAccumulateEvent, EventValueSlot::kCount, Accumulate)
TESSORN_EVENT_FORMS(CountUpEvent, MonoCountUpEvent, EventValueSlot::kCount, Count<1>)
TESSORN_EVENT_FORMS(CountDownEvent, MonoCountDownEvent, EventValueSlot::kCount, Count<-1>)
TESSORN_EVENT_FORMS(ValueEvent, MonoValueEvent, EventValueSlot::kCount, Value)
TESSORN_EVENT_FORMS(HoldTrigEvent, MonoHoldTrigEvent, HoldEventSlot::kCount, HoldTrig)
TESSORN_EVENT_FORMS(OrderEvent, MonoOrderEvent, OrderSlot::kCount, Order)
TESSORN_EVENT_FORMS(ValueRouterEvent, MonoValueRouterEvent, ValueRouterSlot::kCount, ValueRouter)
TESSORN_EVENT_FORMS(StepFilterEvent, MonoStepFilterEvent, StepFilterSlot::kCount, StepFilter)
TESSORN_EVENT_FORMS(StepToleranceEvent, MonoStepFilterTolEvent, StepFilterSlot::kCount, StepTolerance)
TESSORN_EVENT_FORMS(IterationEvent, MonoIterationEvent, EventValueSlot::kCount, Iterate)
TESSORN_EVENT_FORMS(IterationStartEvent, MonoIterationLimitedEvent, kIterationIncrement + 1, IterateLimited)
TESSORN_EVENT_FORMS(TimerTriggerEvent, MonoTimerTrigEvent, TimerSlot::kCount, TimerTrig)
TESSORN_EVENT_FORMS(RouterUpperEvent, MonoRouterUpperEvent, EventRouterSlot::kCount, RouterInput<true>)
TESSORN_EVENT_FORMS(RouterLowerEvent, MonoRouterLowerEvent, EventRouterSlot::kCount, RouterInput<false>)

#undef TESSORN_EVENT_FORMS

void SetValueEvent(TModuleMem* mem, std::int32_t voice, float value) {
    EventForm<true, EventValueSlot::kCount, &SetValue>(mem, voice, value);
}

void RouterCtlEvent(TModuleMem* mem, std::int32_t voice, float value) {
    EventForm<true, EventRouterSlot::kCount, &RouterCtl>(mem, voice, value);
}

namespace {

constexpr EventRoutines kEventProcessorEventRows[] = {
    {84, kBothListed, &ShaperStep1Event, &MonoShaperStep1Event},      // "Ctrl. Shaper 1 BP" "In"
    {85, kBothListed, &ShaperStep2Event, &MonoShaperStep2Event},      // "Ctrl. Shaper 2 BP" "In"
    {86, kBothListed, &ShaperStep3Event, &MonoShaperStep3Event},      // "Ctrl. Shaper 3 BP" "In"
    {87, kBothListed, &GateOpenEvent, &MonoGateOpenEvent},            // no input carries this id
    {88, kBothListed, &GateClosedEvent, &MonoGateClosedEvent},        // no input carries this id
    {89, kBothListed, &SeparatorEvent, &MonoSeparatorEvent},          // "Separator" "In"
    {90, kBothListed, &RandomizeEvent, &MonoRandomizeEvent},          // "Randomizer" "In"
    {91, kBothListed, &DividerTrigEvent, &MonoDividerTrigEvent},      // "Frequency Divider" "Trig"
    {92, kBothListed, &DividerResetEvent, &MonoDividerResetEvent},    // "Frequency Divider" "Rst"
    {105, kBothListed, &AccumulateEvent, &MonoAccumulateEvent},       // "Accumulator" "In"
    {106, kBothListed, &SetValueEvent, &MonoStoreAndPassEvent},       // "Accumulator" "Set"
    {107, kBothListed, &CountUpEvent, &MonoCountUpEvent},             // "Counter" "Up"
    {108, kBothListed, &CountDownEvent, &MonoCountDownEvent},         // "Counter" "Dn"
    {109, kBothListed, &SetValueEvent, &MonoStoreAndPassEvent},       // "Counter" "Set"
    {117, kBothListed, &ValueEvent, &MonoValueEvent},                 // "Value" "In"
    {145, kBothListed, &HoldTrigEvent, &MonoHoldTrigEvent},           // "Hold" "Trig"
    {206, kBothListed, &OrderEvent, &MonoOrderEvent},                 // "Order" "In"
    {224, kBothListed, &ValueRouterEvent, &MonoValueRouterEvent},     // no input carries this id
    {344, kBothListed, &StepFilterEvent, &MonoStepFilterEvent},       // "Step Filter" "In"
    {345, kBothListed, &StepToleranceEvent, &MonoStepFilterTolEvent}, // "Step Filter" "Tol"
    {362, kBothListed, &IterationEvent, &MonoIterationEvent},         // "Iteration" "In"
};

} // namespace

std::span<const EventRoutines> EventProcessorEventRows() {
    return kEventProcessorEventRows;
}
