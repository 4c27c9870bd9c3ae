// Port records of the oscillators, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "OscillatorState.h"

namespace type_ports {

// 170 Sawtooth: "P" (event id 35), "A" (input 0); "Out" is per-voice array 2 of 4.
constexpr TInPortData kInSawtoothRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0)};
// The third argument depends on the kind. For an audio output it is the index of the value array
// the oscillator writes, taken from its slot constants so that port and state cannot drift apart.
constexpr TOutPortData kOutSawtoothRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
// Constants at namespace scope in a header have internal linkage, so each source file that
// includes this gets its own copy. Compare tables by content, not by address, across source files.
constexpr TInPortTable kInSawtooth = Ports(kInSawtoothRecords);
constexpr TOutPortTable kOutSawtooth = Ports(kOutSawtoothRecords);

// 204 Noise: "A" (input 0); "Out" is array 0 of 1.
constexpr TInPortData kInNoiseRecords[] = {In("A", kPolyAudio, 0)};
// Noise has no pitch input and a slot layout of its own, so it must not use the slot constant of
// the periodic oscillators.
constexpr TOutPortData kOutNoiseRecords[] = {Out("Out", kPolyAudio, NoiseSlots::kOut)};
constexpr TInPortTable kInNoise = Ports(kInNoiseRecords);
constexpr TOutPortTable kOutNoise = Ports(kOutNoiseRecords);

// The other oscillators: inputs in their order on the module (event inputs with
// their event id, audio inputs with their input index), then the outputs (audio: the index of the
// per-voice value array; events: the connection list).
constexpr TInPortData kInSawFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                           In("A", kPolyAudio, 1)};
// "F" takes audio input 0 here and moves "A" to 1, while Sawtooth has "A" at 0. The index of an
// input must be looked up per type and not assumed from its name. "P" also has event id 34 instead
// of 35, as in every type below that has an "F" input.
constexpr TOutPortData kOutSawFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSawFM = Ports(kInSawFMRecords);
constexpr TOutPortTable kOutSawFM = Ports(kOutSawFMRecords);
constexpr TInPortData kInSawSyncRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                             In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                             In("Ph", kPolyAudio, 3)};
// The first three inputs match SawFM, and the sync types add "Snc" and "Ph" behind them. Event
// inputs take no audio index, so the position on the module and the index differ: "Ph" is at
// position 4, counted from 0, but is audio input 3.
constexpr TOutPortData kOutSawSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSawSync = Ports(kInSawSyncRecords);
constexpr TOutPortTable kOutSawSync = Ports(kOutSawSyncRecords);
constexpr TInPortData kInSawPulseRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                              In("Slp", kPolyAudio, 1)};
// No "F" input here, so "A" is back at 0 and "P" at event id 35, as in Sawtooth; "Slp" follows at
// 1.
constexpr TOutPortData kOutSawPulseRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSawPulse = Ports(kInSawPulseRecords);
constexpr TOutPortTable kOutSawPulse = Ports(kOutSawPulseRecords);
constexpr TInPortData kInBiSawRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                           In("W", kPolyAudio, 1)};
// Same indexes as SawPulse, but the second audio input is called "W".
constexpr TOutPortData kOutBiSawRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInBiSaw = Ports(kInBiSawRecords);
constexpr TOutPortTable kOutBiSaw = Ports(kOutBiSawRecords);
constexpr TInPortData kInTriangleRecords[] = {In("P", kPolyEvent, 37), In("A", kPolyAudio, 0)};
// "P" has event id 37, shared with Parabol below. The id varies between oscillators although the
// port name stays the same.
constexpr TOutPortData kOutTriangleRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInTriangle = Ports(kInTriangleRecords);
constexpr TOutPortTable kOutTriangle = Ports(kOutTriangleRecords);
constexpr TInPortData kInTriFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                           In("A", kPolyAudio, 1)};
// Inputs laid out as in SawFM.
constexpr TOutPortData kOutTriFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInTriFM = Ports(kInTriFMRecords);
constexpr TOutPortTable kOutTriFM = Ports(kOutTriFMRecords);
constexpr TInPortData kInTriSyncRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                             In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                             In("Ph", kPolyAudio, 3)};
// Inputs laid out as in SawSync.
constexpr TOutPortData kOutTriSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInTriSync = Ports(kInTriSyncRecords);
constexpr TOutPortTable kOutTriSync = Ports(kOutTriSyncRecords);
constexpr TInPortData kInTriParSymmRecords[] = {In("P", kPolyEvent, 36), In("A", kPolyAudio, 0),
                                                In("W", kPolyEvent, 18)};
// Two outputs, each with its own value array, so the slots come from TriParSymmSlots. "W" is an
// event input here with id 18, which leaves "A" as the only audio input.
constexpr TOutPortData kOutTriParSymmRecords[] = {Out("Tri", kPolyAudio, TriParSymmSlots::kTri),
                                                  Out("Par", kPolyAudio, TriParSymmSlots::kPar)};
constexpr TInPortTable kInTriParSymm = Ports(kInTriParSymmRecords);
constexpr TOutPortTable kOutTriParSymm = Ports(kOutTriParSymmRecords);
constexpr TInPortData kInParabolRecords[] = {In("P", kPolyEvent, 37), In("A", kPolyAudio, 0)};
// Same inputs as Triangle, event id 37 included.
constexpr TOutPortData kOutParabolRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInParabol = Ports(kInParabolRecords);
constexpr TOutPortTable kOutParabol = Ports(kOutParabolRecords);
constexpr TInPortData kInParFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                           In("A", kPolyAudio, 1)};
// Inputs laid out as in SawFM.
constexpr TOutPortData kOutParFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInParFM = Ports(kInParFMRecords);
constexpr TOutPortTable kOutParFM = Ports(kOutParFMRecords);
constexpr TInPortData kInParSyncRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                             In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                             In("Ph", kPolyAudio, 3)};
// Inputs laid out as in SawSync.
constexpr TOutPortData kOutParSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInParSync = Ports(kInParSyncRecords);
constexpr TOutPortTable kOutParSync = Ports(kOutParSyncRecords);
constexpr TInPortData kInParPWMRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                            In("W", kPolyEvent, 19)};
// "W" is an event input as in TriParSymm but with id 19 instead of 18. In the pulse oscillators
// below, "W" is an audio input.
constexpr TOutPortData kOutParPWMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInParPWM = Ports(kInParPWMRecords);
constexpr TOutPortTable kOutParPWM = Ports(kOutParPWMRecords);
constexpr TInPortData kInSineRecords[] = {In("P", kPolyEvent, 38), In("A", kPolyAudio, 0)};
// "P" has event id 38, which MultiSine uses too.
constexpr TOutPortData kOutSineRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSine = Ports(kInSineRecords);
constexpr TOutPortTable kOutSine = Ports(kOutSineRecords);
constexpr TInPortData kInSineFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                            In("A", kPolyAudio, 0)};
// The order on the module stays P, F, A, but the indexes are swapped against SawFM: "A" is audio
// input 0 and "F" is 1. Sorting the records by index would change the order of the ports.
constexpr TOutPortData kOutSineFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSineFM = Ports(kInSineFMRecords);
constexpr TOutPortTable kOutSineFM = Ports(kOutSineFMRecords);
constexpr TInPortData kInSineSyncRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 1),
                                              In("A", kPolyAudio, 0), In("Snc", kPolyAudio, 2),
                                              In("Ph", kPolyAudio, 3)};
// Keeps the swapped "F" and "A" of SineFM, then adds "Snc" at 2 and "Ph" at 3 as the other sync
// types do.
constexpr TOutPortData kOutSineSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInSineSync = Ports(kInSineSyncRecords);
constexpr TOutPortTable kOutSineSync = Ports(kOutSineSyncRecords);
constexpr TInPortData kInMultiSineRecords[] = {
    In("P", kPolyEvent, 38), In("F1", kPolyAudio, 1), In("A1", kPolyAudio, 0),
    In("F2", kPolyAudio, 3), In("A2", kPolyAudio, 2), In("F3", kPolyAudio, 5),
    In("A3", kPolyAudio, 4), In("F4", kPolyAudio, 7), In("A4", kPolyAudio, 6)};
// The inputs above come in pairs with the amplitude index first: An is audio input 2n - 2 and Fn
// is 2n - 1, so A3 is 4 and F3 is 5. The partial outputs use four value arrays in a row, so S4 is
// kPartial1 + 3. "Out" stands last on the module but keeps the slot shared with the other periodic
// oscillators.
constexpr TOutPortData kOutMultiSineRecords[] = {
    Out("S1", kPolyAudio, MultiSineSlots::kPartial1), Out("S2", kPolyAudio, MultiSineSlots::kPartial1 + 1),
    Out("S3", kPolyAudio, MultiSineSlots::kPartial1 + 2),
    Out("S4", kPolyAudio, MultiSineSlots::kPartial1 + 3), Out("Out", kPolyAudio, PeriodicSlots::kOut)};
// Nine inputs: one event input and audio inputs 0 to 7.
constexpr TInPortTable kInMultiSine = Ports(kInMultiSineRecords);
constexpr TOutPortTable kOutMultiSine = Ports(kOutMultiSineRecords);
constexpr TInPortData kInPulseRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                           In("W", kPolyAudio, 1)};
// Same input layout as BiSaw: "A" at 0 and "W" at 1, both audio.
constexpr TOutPortData kOutPulseRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInPulse = Ports(kInPulseRecords);
constexpr TOutPortTable kOutPulse = Ports(kOutPulseRecords);
constexpr TInPortData kInPulseFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 2),
                                             In("A", kPolyAudio, 0), In("W", kPolyAudio, 1)};
// "A" and "W" keep the indexes they have in Pulse, and "F" goes behind them at 2 although it comes
// second on the module.
constexpr TOutPortData kOutPulseFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInPulseFM = Ports(kInPulseFMRecords);
constexpr TOutPortTable kOutPulseFM = Ports(kOutPulseFMRecords);
constexpr TInPortData kInPulseSyncRecords[] = {In("P", kPolyEvent, 34),  In("F", kPolyAudio, 2),
                                               In("A", kPolyAudio, 0),   In("W", kPolyAudio, 1),
                                               In("Snc", kPolyAudio, 3), In("Ph", kPolyAudio, 4)};
// The first four inputs match PulseFM. "Snc" and "Ph" therefore land at 3 and 4, one higher than
// in the other sync types.
constexpr TOutPortData kOutPulseSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInPulseSync = Ports(kInPulseSyncRecords);
constexpr TOutPortTable kOutPulseSync = Ports(kOutPulseSyncRecords);
constexpr TInPortData kInPulse1RampRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                                In("A", kPolyAudio, 1), In("W", kPolyAudio, 2),
                                                In("Slp", kPolyAudio, 3)};
// Unlike PulseFM, the audio indexes follow the module order: F 0, A 1, W 2, Slp 3.
constexpr TOutPortData kOutPulse1RampRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInPulse1Ramp = Ports(kInPulse1RampRecords);
constexpr TOutPortTable kOutPulse1Ramp = Ports(kOutPulse1RampRecords);
constexpr TInPortData kInPulse2RampRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                                In("A", kPolyAudio, 1),  In("W", kPolyAudio, 2),
                                                In("Up", kPolyAudio, 3), In("Dn", kPolyAudio, 4)};
// The slot comes from Pulse2RampSlots and not from PeriodicSlots, unlike the one-ramp type above.
// The inputs begin as there, with "Up" and "Dn" in place of the single "Slp".
constexpr TOutPortData kOutPulse2RampRecords[] = {Out("Out", kPolyAudio, Pulse2RampSlots::kOut)};
constexpr TInPortTable kInPulse2Ramp = Ports(kInPulse2RampRecords);
constexpr TOutPortTable kOutPulse2Ramp = Ports(kOutPulse2RampRecords);
constexpr TInPortData kInBiPulseRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0),
                                             In("W", kPolyAudio, 1)};
// Same inputs as Pulse.
constexpr TOutPortData kOutBiPulseRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInBiPulse = Ports(kInBiPulseRecords);
constexpr TOutPortTable kOutBiPulse = Ports(kOutBiPulseRecords);
constexpr TInPortData kInImpulseRecords[] = {In("P", kPolyEvent, 35), In("A", kPolyAudio, 0)};
// Same inputs as Sawtooth, event id 35 included.
constexpr TOutPortData kOutImpulseRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInImpulse = Ports(kInImpulseRecords);
constexpr TOutPortTable kOutImpulse = Ports(kOutImpulseRecords);
constexpr TInPortData kInImpulseFMRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                               In("A", kPolyAudio, 1)};
// Inputs laid out as in SawFM, with "F" at 0 and "A" at 1.
constexpr TOutPortData kOutImpulseFMRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInImpulseFM = Ports(kInImpulseFMRecords);
constexpr TOutPortTable kOutImpulseFM = Ports(kOutImpulseFMRecords);
constexpr TInPortData kInImpulseSyncRecords[] = {In("P", kPolyEvent, 34), In("F", kPolyAudio, 0),
                                                 In("A", kPolyAudio, 1), In("Snc", kPolyAudio, 2),
                                                 In("Ph", kPolyAudio, 3)};
// Inputs laid out as in SawSync.
constexpr TOutPortData kOutImpulseSyncRecords[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInImpulseSync = Ports(kInImpulseSyncRecords);
constexpr TOutPortTable kOutImpulseSync = Ports(kOutImpulseSyncRecords);
constexpr TInPortData kInStep4Records[] = {In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),
                                           In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
                                           In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4)};
// In the step types each level is an audio input, and Sn has index n because "A" takes 0. S3 is
// audio input 3 in every one of them.
constexpr TOutPortData kOutStep4Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInStep4 = Ports(kInStep4Records);
constexpr TOutPortTable kOutStep4 = Ports(kOutStep4Records);
constexpr TInPortData kInRamp4Records[] = {In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),
                                           In("S1", kPolyEvent, 20), In("S2", kPolyEvent, 24),
                                           In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 26)};
// In the ramp types the levels are events, so "A" is the only audio input. The ids do not simply
// count up: S1 has its own id per type (20, 21, 22 and 23 for 4, 5, 6 and 8 levels), while S2 and
// S3 are 24 and 25 throughout.
constexpr TOutPortData kOutRamp4Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInRamp4 = Ports(kInRamp4Records);
constexpr TOutPortTable kOutRamp4 = Ports(kOutRamp4Records);
constexpr TInPortData kInStep5Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5)};
// As Step4 with one more level, so the audio inputs run from 0 to 5.
constexpr TOutPortData kOutStep5Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInStep5 = Ports(kInStep5Records);
constexpr TOutPortTable kOutStep5 = Ports(kOutStep5Records);
constexpr TInPortData kInRamp5Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 21), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 28)};
// From S4 on, the id depends on whether the level is the last one. S4 is 26 in Ramp4, where it
// ends the row, but 27 here and in the longer types; S5 is 28 here, as the last, and 29 in Ramp6
// and Ramp8.
constexpr TOutPortData kOutRamp5Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInRamp5 = Ports(kInRamp5Records);
constexpr TOutPortTable kOutRamp5 = Ports(kOutRamp5Records);
constexpr TInPortData kInStep6Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5), In("S6", kPolyAudio, 6)};
// Audio inputs 0 to 6: "A", then S1 to S6.
constexpr TOutPortData kOutStep6Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInStep6 = Ports(kInStep6Records);
constexpr TOutPortTable kOutStep6 = Ports(kOutStep6Records);
constexpr TInPortData kInRamp6Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 22), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 29), In("S6", kPolyEvent, 30)};
// S6 ends the row here and has id 30, while in Ramp8 it has 31. Copying a row from one ramp type
// to another would thus give wrong ids at S1 and at the last level.
constexpr TOutPortData kOutRamp6Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInRamp6 = Ports(kInRamp6Records);
constexpr TOutPortTable kOutRamp6 = Ports(kOutRamp6Records);
constexpr TInPortData kInStep8Records[] = {
    In("P", kPolyEvent, 34), In("A", kPolyAudio, 0),  In("S1", kPolyAudio, 1), In("S2", kPolyAudio, 2),
    In("S3", kPolyAudio, 3), In("S4", kPolyAudio, 4), In("S5", kPolyAudio, 5), In("S6", kPolyAudio, 6),
    In("S7", kPolyAudio, 7), In("S8", kPolyAudio, 8)};
// Audio inputs 0 to 8. With "P" this makes ten inputs, the most of any oscillator here, a number
// that Ramp8 also reaches.
constexpr TOutPortData kOutStep8Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInStep8 = Ports(kInStep8Records);
constexpr TOutPortTable kOutStep8 = Ports(kOutStep8Records);
constexpr TInPortData kInRamp8Records[] = {
    In("P", kPolyEvent, 34),  In("A", kPolyAudio, 0),   In("S1", kPolyEvent, 23), In("S2", kPolyEvent, 24),
    In("S3", kPolyEvent, 25), In("S4", kPolyEvent, 27), In("S5", kPolyEvent, 29), In("S6", kPolyEvent, 31),
    In("S7", kPolyEvent, 32), In("S8", kPolyEvent, 33)};
// S7 and S8 have ids 32 and 33, which no other type here uses. S1 to S6 follow the rules of the
// shorter ramps, with 23 for S1.
constexpr TOutPortData kOutRamp8Records[] = {Out("Out", kPolyAudio, PeriodicSlots::kOut)};
constexpr TInPortTable kInRamp8 = Ports(kInRamp8Records);
constexpr TOutPortTable kOutRamp8 = Ports(kOutRamp8Records);
constexpr TInPortData kInRandomRecords[] = {In("P", kPolyEvent, 34), In("A", kPolyAudio, 0)};
// Takes its slot from RandomSlots, although its inputs look like those of a periodic oscillator
// without extras.
constexpr TOutPortData kOutRandomRecords[] = {Out("Out", kPolyAudio, RandomSlots::kOut)};
constexpr TInPortTable kInRandom = Ports(kInRandomRecords);
constexpr TOutPortTable kOutRandom = Ports(kOutRandomRecords);
constexpr TInPortData kInGeigerRecords[] = {In("P", kPolyEvent, 219), In("Rnd", kPolyEvent, 220)};
// The two outputs number their slots separately. "Out" is an event output, so its 0 means
// connection list 0, while the slot of "Clk" is the index of a value array. Swapping the kinds
// without changing the slots would send readers to the wrong storage.
constexpr TOutPortData kOutGeigerRecords[] = {Out("Out", kPolyEvent, 0),
                                              Out("Clk", kPolyAudio, GeigerSlots::kClk)};
// Both inputs are events, so this is the one type here without an audio input, and it has no "A".
constexpr TInPortTable kInGeiger = Ports(kInGeigerRecords);
constexpr TOutPortTable kOutGeiger = Ports(kOutGeigerRecords);

} // namespace type_ports
