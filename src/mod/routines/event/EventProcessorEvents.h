// The event routines of the modules that shape, count, filter, gate and route events, each in a
// polyphonic form (the voice's slots, passed on for the voice of the call) and a monophonic form
// (one value per slot, passed on to every voice of each target). Control inputs are read for the
// voice at the moment of the event; a change of a control alone sends nothing.
//
//   Ctrl. Shaper 1, 2, 3 BP "In" (84, 85, 86): slot 0 = the polyline through the levels of inputs 0
//     to n placed evenly over 0 .. 1 (outer segments extended), computed in double; passed on.
//   Gates (87, 88): the value passes (slot 0) while control input 0 is above 0.0 (87) or not (88).
//   Separator "In" (89): above "Thld" (input 0) to "Hi" (slot and output 1), else to "Lo" (0).
//   Randomizer "In" (90): slot 0 = x + "Rng" x (r x 0.000030518 - 1), r the low 16 bits of the
//     instrument's random register after one step; nothing at all without a module.
//   Frequency Divider "Trig" (91), "Rst" (92): every N-th positive event passes, the output returns
//     to 0.0 after N x W of them; a positive "Rst" (not during a bulk update) sends 0.0 when the
//     output is not 0.0 and makes the next trigger pass.
//   Accumulator "Set" (106), Counter "Set" (109): slot 0 = x, passed on. Accumulator "In" (105):
//     slot 0 += x. Counter "Up" (107), "Dn" (108): a positive event adds or subtracts 1.0.
//   Value "In" (117): slot 0 = "Val" (input 0), passed on; the event's own value is not used.
//   Hold "Trig" (145): a positive event restarts the hold count (slot 1) and passes.
//   Order "In" (206): the value on outputs 0, 1, 2 in turn, each pass complete before the next.
//   Router of id 224: the value on output trunc(position) limited to 0 .. 15 (NaN: 0).
//   Step Filter "In" (344), "Tol" (345): a value passes when it leaves the band slot 0 +- slot 1
//     (bounds inside; with tolerance 0 when it differs); "Tol" stores |x| and sends nothing.
//   Iteration "In" (362): x, then x + Inc, x + 2 Inc, ... trunc(N) more (N a saturated integer:
//     NaN and N below 1 give none), each step stopped by a positive "Brk" (input 2) read before
//     it; one call sends at most kMaxIterationEventsPerFrame further events, and a series cut
//     there is reported once like a cut event loop.
//   Iteration with "Limited Speed" (port id 375, handed out by the module's definition): x passes,
//     and the series is set up for the module's audio routine (Inc, the saturated count of N).
//   Timer "Trig" (94): a positive event sends "T" = the counted samples (slot 2, unsigned) x
//     mRateFactor and restarts the count, then "F" = 1000 / T when T is above 0.
//   Router 1, 2 (handed out by its definition): "Ctl" stores slot 1 and sends nothing; the upper
//     input passes while it is above 0.0, the lower one while it is not.
#pragma once

#include "ModuleRoutineTable.h"
#include "RoutineTypes.h"

#include <cstdint>
#include <span>

struct TModuleMem;

// The event rows of this folder, ascending.
std::span<const EventRoutines> EventProcessorEventRows();

// Polyphonic forms.
void ShaperStep1Event(TModuleMem* mem, std::int32_t voice, float value);
void ShaperStep2Event(TModuleMem* mem, std::int32_t voice, float value);
void ShaperStep3Event(TModuleMem* mem, std::int32_t voice, float value);
void GateOpenEvent(TModuleMem* mem, std::int32_t voice, float value);
void GateClosedEvent(TModuleMem* mem, std::int32_t voice, float value);
void SeparatorEvent(TModuleMem* mem, std::int32_t voice, float value);
void RandomizeEvent(TModuleMem* mem, std::int32_t voice, float value);
void DividerTrigEvent(TModuleMem* mem, std::int32_t voice, float value);
void DividerResetEvent(TModuleMem* mem, std::int32_t voice, float value);
void SetValueEvent(TModuleMem* mem, std::int32_t voice, float value);
void AccumulateEvent(TModuleMem* mem, std::int32_t voice, float value);
void CountUpEvent(TModuleMem* mem, std::int32_t voice, float value);
void CountDownEvent(TModuleMem* mem, std::int32_t voice, float value);
void ValueEvent(TModuleMem* mem, std::int32_t voice, float value);
void HoldTrigEvent(TModuleMem* mem, std::int32_t voice, float value);
void OrderEvent(TModuleMem* mem, std::int32_t voice, float value);
void ValueRouterEvent(TModuleMem* mem, std::int32_t voice, float value);
void StepFilterEvent(TModuleMem* mem, std::int32_t voice, float value);
void StepToleranceEvent(TModuleMem* mem, std::int32_t voice, float value);
void IterationEvent(TModuleMem* mem, std::int32_t voice, float value);
void IterationStartEvent(TModuleMem* mem, std::int32_t voice, float value);
void TimerTriggerEvent(TModuleMem* mem, std::int32_t voice, float value);
void RouterCtlEvent(TModuleMem* mem, std::int32_t voice, float value);
void RouterUpperEvent(TModuleMem* mem, std::int32_t voice, float value);
void RouterLowerEvent(TModuleMem* mem, std::int32_t voice, float value);

// Monophonic forms.
void MonoShaperStep1Event(TModuleMem* mem, std::int32_t voice, float value);
void MonoShaperStep2Event(TModuleMem* mem, std::int32_t voice, float value);
void MonoShaperStep3Event(TModuleMem* mem, std::int32_t voice, float value);
void MonoGateOpenEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoGateClosedEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoSeparatorEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoRandomizeEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoDividerTrigEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoDividerResetEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoAccumulateEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoCountUpEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoCountDownEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoValueEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoHoldTrigEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoOrderEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoValueRouterEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoStepFilterEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoStepFilterTolEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoIterationEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoIterationLimitedEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoTimerTrigEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoRouterUpperEvent(TModuleMem* mem, std::int32_t voice, float value);
void MonoRouterLowerEvent(TModuleMem* mem, std::int32_t voice, float value);
