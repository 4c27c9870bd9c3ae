// Port records of the control sources: XY, Constant, the clocks and sequencers, LFOs, ramps, the converters
// to events and the info modules, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "ControlState.h"

namespace type_ports {

// 100 Constant: one output.
constexpr TOutPortData kOutConstantRecords[] = {Out("", kMonoAudio)};
constexpr TOutPortTable kOutConstant = Ports(kOutConstantRecords);

// 25 XY: four inputs, three outputs. X, Y, colour and the object's fourth value on input entries 0
// to 3; the outputs on output values 0 to 2.
constexpr TInPortData kInXYRecords[] = {In("", kMonoAudio, 0), In("", kMonoAudio, 1), In("", kMonoAudio, 2),
                                        In("", kMonoAudio, 3)};
constexpr TOutPortData kOutXYRecords[] = {Out("", kMonoAudio, 0), Out("", kMonoAudio, 1),
                                          Out("", kMonoAudio, 2)};
constexpr TInPortTable kInXY = Ports(kInXYRecords);
constexpr TOutPortTable kOutXY = Ports(kOutXYRecords);

// 240 Sync Clock: a clock-driven source of one value for all voices, written in entry 0 and sent on
// list 0 to every voice of each target.
constexpr TOutPortData kOutSyncClockRecords[] = {Out("Out", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortTable kOutSyncClock = Ports(kOutSyncClockRecords);

// 207 Ramp Osc: F (cycles per second), A, Snc, Ph on input entries 0 to 3; entry 0 the output,
// entries 1 and 2 the stored sync value and the phase.
constexpr TInPortData kInRampOscRecords[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                             In("Snc", kPolyAudio, 2), In("Ph", kPolyAudio, 3)};
constexpr TOutPortData kOutRampOscRecords[] = {Out("Out", kPolyAudio, RampSlots::kOut)};
constexpr TInPortTable kInRampOsc = Ports(kInRampOscRecords);
constexpr TOutPortTable kOutRampOsc = Ports(kOutRampOscRecords);

// 241 Clock Osc: "F" (event id 41) and "Snc" (event id 42) set its increment and restart it; "W"
// and "A" are inputs 0 and 1; "Out" sends on list 0 (entries 0 last value, 1 phase, 2 increment).
constexpr TInPortData kInClockOscRecords[] = {In("F", kPolyEvent, 41), In("A", kPolyAudio, 1),
                                              In("W", kPolyAudio, 0), In("Snc", kPolyEvent, 42)};
constexpr TOutPortData kOutClockOscRecords[] = {Out("Out", kPolyEvent, ClockOscSlots::kOut)};
constexpr TInPortTable kInClockOsc = Ports(kInClockOscRecords);
constexpr TOutPortTable kOutClockOsc = Ports(kOutClockOscRecords);

// 242 to 245 Sequencer with 6, 8, 12, 16 steps: inputs 0 "Clk", 1 "Rst", 2 "GA", then the step
// levels "S1" ... "SN" on inputs 3 to N + 2; the step level, the gate and the step number send on
// lists 0 to 2 (entries 3 to 5 hold the clock and reset flags and the next step's input).
constexpr const char* kSequencerStepNames[16] = {"S1", "S2",  "S3",  "S4",  "S5",  "S6",  "S7",  "S8",
                                                 "S9", "S10", "S11", "S12", "S13", "S14", "S15", "S16"};
template <int N> constexpr std::array<TInPortData, N + 3> SequencerInputs() {
    std::array<TInPortData, N + 3> ports{};
    ports[0] = In("Clk", kPolyAudio, 0);
    ports[1] = In("Rst", kPolyAudio, 1);
    ports[2] = In("GA", kPolyAudio, 2);
    for (int k = 0; k < N; ++k)
        ports[static_cast<std::size_t>(k + 3)] = In(kSequencerStepNames[k], kPolyAudio, k + 3);
    return ports;
}
constexpr auto kInSequencerRecords = SequencerInputs<6>();
constexpr auto kInSequencer2Records = SequencerInputs<8>();
constexpr auto kInSequencer3Records = SequencerInputs<12>();
constexpr auto kInSequencer4Records = SequencerInputs<16>();
constexpr TOutPortData kOutSequencerRecords[] = {Out("Out", kPolyEvent, SequencerSlots::kLevel),
                                                 Out("G", kPolyEvent, SequencerSlots::kGate),
                                                 Out("Stp", kPolyEvent, SequencerSlots::kStep)};
constexpr TInPortTable kInSequencer = Ports(kInSequencerRecords);
constexpr TInPortTable kInSequencer2 = Ports(kInSequencer2Records);
constexpr TInPortTable kInSequencer3 = Ports(kInSequencer3Records);
constexpr TInPortTable kInSequencer4 = Ports(kInSequencer4Records);
constexpr TOutPortTable kOutSequencer = Ports(kOutSequencerRecords);

// 260 LFO: "F", "A", "W", "Snc", "Ph" are inputs 0 to 4; the sine, triangle and pulse send on
// lists 0 to 2 (entries 3 to 5 hold the phase, the pulse state and the sync state).
constexpr TInPortData kInLFORecords[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                         In("W", kPolyAudio, 2), In("Snc", kPolyAudio, 3),
                                         In("Ph", kPolyAudio, 4)};
constexpr TOutPortData kOutLFORecords[] = {Out("Sin", kPolyEvent, LfoSlots::kSine),
                                           Out("Tri", kPolyEvent, LfoSlots::kTriangle),
                                           Out("Pls", kPolyEvent, LfoSlots::kPulse)};
constexpr TInPortTable kInLFO = Ports(kInLFORecords);
constexpr TOutPortTable kOutLFO = Ports(kOutLFORecords);

// 261 Slow Random: "F" and "A" are inputs 0 and 1; "Out" sends on list 0 (entry 2 the smoothing
// state).
constexpr TInPortData kInSlowRandomRecords[] = {In("F", kPolyAudio, 0), In("A", kPolyAudio, 1)};
constexpr TOutPortData kOutSlowRandomRecords[] = {Out("Out", kPolyEvent, SlowRandomSlots::kOut)};
constexpr TInPortTable kInSlowRandom = Ports(kInSlowRandomRecords);
constexpr TOutPortTable kOutSlowRandom = Ports(kOutSlowRandomRecords);

// 446 A to E: the audio input "In" (input 0) sent as an event on list 0 every control period.
constexpr TInPortData kInAToERecords[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutAToERecords[] = {Out("E", kPolyEvent, AToESlots::kOut)};
constexpr TInPortTable kInAToE = Ports(kInAToERecords);
constexpr TOutPortTable kOutAToE = Ports(kOutAToERecords);

// 453 Event Smoother: the target "In" (input 0); "Out" sends on list 0 (entries 1 step, 2 target).
constexpr TInPortData kInEventSmootherRecords[] = {In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutEventSmootherRecords[] = {Out("Out", kPolyEvent, EventSmootherSlots::kOut)};
constexpr TInPortTable kInEventSmoother = Ports(kInEventSmootherRecords);
constexpr TOutPortTable kOutEventSmoother = Ports(kOutEventSmootherRecords);

// 455 Tempo Info: the tempo in beats per second, one value for all voices, on list 0.
constexpr TOutPortData kOutTempoInfoRecords[] = {Out("BPS", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortTable kOutTempoInfo = Ports(kOutTempoInfoRecords);

// 458 System Info: the sample rate, the control rate, the display clock and the CPU load, each on
// the list of its entry; one value for all voices.
constexpr TOutPortData kOutSystemInfoRecords[] = {Out("SR", kMonoEvent, SystemInfoSlots::kSampleRate),
                                                  Out("CR", kMonoEvent, SystemInfoSlots::kControlRate),
                                                  Out("DClk", kMonoEvent, SystemInfoSlots::kDisplayClock),
                                                  Out("CPU", kMonoEvent, SystemInfoSlots::kCpuLoad)};
constexpr TOutPortTable kOutSystemInfo = Ports(kOutSystemInfoRecords);

} // namespace type_ports
