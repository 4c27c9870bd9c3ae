// Port records of the arithmetic functions, the shapers and signal modifiers, named by type. The rows of the
// type table point at them.
#pragma once

#include "TypePorts.h"
#include "MathState.h"

namespace type_ports {

// Functions of one input (polyphonic event records; the module switches them to audio).
constexpr TInPortData kInInvertRecords[] = {In("", kPolyEvent, 9)};
// With one event output the last argument of Out is left to its default; the event functions with
// several outputs number them from 0 in array order.
constexpr TOutPortData kOutInvertRecords[] = {Out("", kPolyEvent)};
// The last argument of In goes with the kind: an event input gives its event id, here 14, and an
// audio input its slot. The event ids in this header are all different, so a copied row needs an
// id of its own.
constexpr TInPortData kInReciprocalRecords[] = {In("", kPolyEvent, 14)};
constexpr TOutPortData kOutReciprocalRecords[] = {Out("", kPolyEvent)};
// ExpF and LogF carry mirrored labels, P to F here and F to P there. ExpF has id 101 while ExpA,
// declared after it, has 100, so an id cannot be worked out from a record's place in the header.
constexpr TInPortData kInExpFRecords[] = {In("P", kPolyEvent, 101)};
constexpr TOutPortData kOutExpFRecords[] = {Out("F", kPolyEvent)};
constexpr TInPortData kInExpARecords[] = {In("Lvl", kPolyEvent, 100)};
constexpr TOutPortData kOutExpARecords[] = {Out("A", kPolyEvent)};
// The labels mirror those of ExpA: its output label A is the input here, and its input label Lvl
// is the output.
constexpr TInPortData kInLogARecords[] = {In("A", kPolyEvent, 102)};
constexpr TOutPortData kOutLogARecords[] = {Out("Lvl", kPolyEvent)};
constexpr TInPortData kInLogFRecords[] = {In("F", kPolyEvent, 103)};
constexpr TOutPortData kOutLogFRecords[] = {Out("P", kPolyEvent)};
constexpr TInPortData kInRectifyRecords[] = {In("In", kPolyEvent, 353)};
constexpr TOutPortData kOutRectifyRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInRectifySignRecords[] = {In("In", kPolyEvent, 354)};
// Sign comes first, so Out is output 1 here but output 0 in Rectify. Code that addresses outputs
// by index cannot treat the two types alike.
constexpr TOutPortData kOutRectifySignRecords[] = {Out("Sign", kPolyEvent, 0), Out("Out", kPolyEvent, 1)};
constexpr TInPortData kInSquareRootRecords[] = {In("In", kPolyEvent, 209)};
constexpr TOutPortData kOutSquareRootRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInInvSquareRootRecords[] = {In("In", kPolyEvent, 357)};
constexpr TOutPortData kOutInvSquareRootRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInMathSineRecords[] = {In("In", kPolyEvent, 358)};
constexpr TOutPortData kOutMathSineRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInSineCosineRecords[] = {In("In", kPolyEvent, 208)};
// Output 0 is the sine, the same index as the single output of MathSine; the cosine is the
// additional output 1.
constexpr TOutPortData kOutSineCosineRecords[] = {Out("Sin", kPolyEvent, 0), Out("Cos", kPolyEvent, 1)};
constexpr TInPortData kInArcSinRecords[] = {In("In", kPolyEvent, 359)};
constexpr TOutPortData kOutArcSinRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInArcCosRecords[] = {In("In", kPolyEvent, 360)};
constexpr TOutPortData kOutArcCosRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInArcTanRecords[] = {In("In", kPolyEvent, 361)};
constexpr TOutPortData kOutArcTanRecords[] = {Out("Out", kPolyEvent)};
// Each table is built from a record array declared above it. The array has to come first, because
// a constexpr initializer can only use names that are already declared.
constexpr TInPortTable kInInvert = Ports(kInInvertRecords);
// Constants at namespace scope have internal linkage, so each source file that includes this
// header gets its own tables and records. Compare records by address only when both pointers come
// from the same source file.
constexpr TOutPortTable kOutInvert = Ports(kOutInvertRecords);
constexpr TInPortTable kInReciprocal = Ports(kInReciprocalRecords);
constexpr TOutPortTable kOutReciprocal = Ports(kOutReciprocalRecords);
constexpr TInPortTable kInExpF = Ports(kInExpFRecords);
constexpr TOutPortTable kOutExpF = Ports(kOutExpFRecords);
constexpr TInPortTable kInExpA = Ports(kInExpARecords);
constexpr TOutPortTable kOutExpA = Ports(kOutExpARecords);
constexpr TInPortTable kInLogA = Ports(kInLogARecords);
constexpr TOutPortTable kOutLogA = Ports(kOutLogARecords);
constexpr TInPortTable kInLogF = Ports(kInLogFRecords);
constexpr TOutPortTable kOutLogF = Ports(kOutLogFRecords);
constexpr TInPortTable kInRectify = Ports(kInRectifyRecords);
constexpr TOutPortTable kOutRectify = Ports(kOutRectifyRecords);
constexpr TInPortTable kInRectifySign = Ports(kInRectifySignRecords);
// Ports is given nothing but the array, so the number of ports follows from the array's length:
// two here, one for kOutRectify. Adding a record needs no count to be changed elsewhere in this
// header.
constexpr TOutPortTable kOutRectifySign = Ports(kOutRectifySignRecords);
constexpr TInPortTable kInSquareRoot = Ports(kInSquareRootRecords);
constexpr TOutPortTable kOutSquareRoot = Ports(kOutSquareRootRecords);
constexpr TInPortTable kInInvSquareRoot = Ports(kInInvSquareRootRecords);
constexpr TOutPortTable kOutInvSquareRoot = Ports(kOutInvSquareRootRecords);
constexpr TInPortTable kInMathSine = Ports(kInMathSineRecords);
constexpr TOutPortTable kOutMathSine = Ports(kOutMathSineRecords);
constexpr TInPortTable kInSineCosine = Ports(kInSineCosineRecords);
constexpr TOutPortTable kOutSineCosine = Ports(kOutSineCosineRecords);
constexpr TInPortTable kInArcSin = Ports(kInArcSinRecords);
constexpr TOutPortTable kOutArcSin = Ports(kOutArcSinRecords);
constexpr TInPortTable kInArcCos = Ports(kInArcCosRecords);
constexpr TOutPortTable kOutArcCos = Ports(kOutArcCosRecords);
constexpr TInPortTable kInArcTan = Ports(kInArcTanRecords);
constexpr TOutPortTable kOutArcTan = Ports(kOutArcTanRecords);

// Functions of two or three inputs (polyphonic event records).
constexpr TInPortData kInDivideRecords[] = {In("", kPolyEvent, 15), In("", kPolyEvent, 16)};
constexpr TOutPortData kOutDivideRecords[] = {Out("", kPolyEvent)};
// Operand order matters in a difference. Record 0 has id 329 and record 1 has id 330; swapping
// only the ids or only the records would pair an operand with the other one's id.
constexpr TInPortData kInSubtractRecords[] = {In("", kPolyEvent, 329), In("", kPolyEvent, 330)};
constexpr TOutPortData kOutSubtractRecords[] = {Out("", kPolyEvent)};
// Three inputs with ids 331 to 333 in port order, directly after the two ids of Subtract.
constexpr TInPortData kInMultAddRecords[] = {In("", kPolyEvent, 331), In("", kPolyEvent, 332),
                                             In("", kPolyEvent, 333)};
constexpr TOutPortData kOutMultAddRecords[] = {Out("", kPolyEvent)};
constexpr TInPortData kInModuloRecords[] = {In("A", kPolyEvent, 210), In("B", kPolyEvent, 211)};
// Both results come from the same pair of inputs; Div is output 0 and Mod output 1.
constexpr TOutPortData kOutModuloRecords[] = {Out("Div", kPolyEvent, 0), Out("Mod", kPolyEvent, 1)};
constexpr TInPortData kInCompareRecords[] = {In("A", kPolyEvent, 351), In("B", kPolyEvent, 352)};
// The two labels are complements: for A = 2 and B = 2 the relation that holds is <=, at index 1.
constexpr TOutPortData kOutCompareRecords[] = {Out(">", kPolyEvent, 0), Out("<=", kPolyEvent, 1)};
constexpr TInPortData kInCompareEqualRecords[] = {In("A", kPolyEvent, 212), In("B", kPolyEvent, 213)};
// Index 1 is < here but <= in Compare, so equal inputs fall under = at index 2 and not under index
// 1. The outputs of the two types are not interchangeable by index.
constexpr TOutPortData kOutCompareEqualRecords[] = {Out(">", kPolyEvent, 0), Out("<", kPolyEvent, 1),
                                                    Out("=", kPolyEvent, 2), Out("!=", kPolyEvent, 3)};
// The base X is port 0 with id 355 and the exponent Y is port 1 with id 356; the output label X^Y
// depends on that order.
constexpr TInPortData kInPowerRecords[] = {In("X", kPolyEvent, 355), In("Y", kPolyEvent, 356)};
constexpr TOutPortData kOutPowerRecords[] = {Out("X^Y", kPolyEvent)};
constexpr TInPortTable kInDivide = Ports(kInDivideRecords);
constexpr TOutPortTable kOutDivide = Ports(kOutDivideRecords);
constexpr TInPortTable kInSubtract = Ports(kInSubtractRecords);
constexpr TOutPortTable kOutSubtract = Ports(kOutSubtractRecords);
constexpr TInPortTable kInMultAdd = Ports(kInMultAddRecords);
constexpr TOutPortTable kOutMultAdd = Ports(kOutMultAddRecords);
constexpr TInPortTable kInModulo = Ports(kInModuloRecords);
constexpr TOutPortTable kOutModulo = Ports(kOutModuloRecords);
constexpr TInPortTable kInCompare = Ports(kInCompareRecords);
constexpr TOutPortTable kOutCompare = Ports(kOutCompareRecords);
constexpr TInPortTable kInCompareEqual = Ports(kInCompareEqualRecords);
constexpr TOutPortTable kOutCompareEqual = Ports(kOutCompareEqualRecords);
constexpr TInPortTable kInPower = Ports(kInPowerRecords);
constexpr TOutPortTable kOutPower = Ports(kOutPowerRecords);

// 134 Quantize.
constexpr TInPortData kInQuantizeRecords[] = {In("St", kPolyAudio, 1), In("Ofs", kPolyAudio, 0),
                                              In("In", kPolyEvent, 93)};
constexpr TOutPortData kOutQuantizeRecords[] = {Out("Out", kPolyEvent, 0), Out("Err", kPolyEvent, 1)};
// The three inputs mix both kinds. St is port 0 but has slot 1, Ofs is port 1 but has slot 0, and
// In is an event input with id 93. A port index must therefore not be used as a slot.
constexpr TInPortTable kInQuantize = Ports(kInQuantizeRecords);
constexpr TOutPortTable kOutQuantize = Ports(kOutQuantizeRecords);

// Shapers, clippers and signal modifiers (360 to 376): polyphonic audio ports; each record's slot
// is the input's place in the voice memory's input table, which can differ from the port order
// (the Clipper lists its limits first).
constexpr TInPortData kInSaturatorRecords[] = {In("In", kPolyAudio, 0)};
// An audio output names its slot through a constant instead of counting from 0. This section uses
// three such constants, from MathSlot, SampleHoldSlot and AudioDividerSlot, and each has to match
// the voice memory of its own type.
constexpr TOutPortData kOutSaturatorRecords[] = {Out("Out", kPolyAudio, MathSlot::kOut)};
// Only In is audio and has a slot, 0. The other four inputs are events with ids 335 to 338, so
// their numbers are not places in the input table.
constexpr TInPortData kInSaturator2Records[] = {In("In", kPolyAudio, 0), In("LA", kPolyEvent, 335),
                                                In("KH", kPolyEvent, 336), In("KHA", kPolyEvent, 337),
                                                In("Offs", kPolyEvent, 338)};
// Port 0 (Max) maps to slot 1, port 1 (Min) to slot 2 and port 2 (In) to slot 0. Renumbering the
// slots in port order would make the signal arrive where a limit is expected.
constexpr TInPortData kInClipperRecords[] = {In("Max", kPolyAudio, 1), In("Min", kPolyAudio, 2),
                                             In("In", kPolyAudio, 0)};
// As in the Clipper, the signal is the last port but has slot 0; M, the first port, has slot 1.
constexpr TInPortData kInModClipperRecords[] = {In("M", kPolyAudio, 1), In("In", kPolyAudio, 0)};
constexpr TInPortData kInMirror1Records[] = {In("In", kPolyAudio, 0), In("Max", kPolyAudio, 1)};
// The slots are those of the Clipper, In 0, Max 1 and Min 2, but here the ports are listed in slot
// order. Mirror1 has the first two of them.
constexpr TInPortData kInMirror2Records[] = {In("In", kPolyAudio, 0), In("Max", kPolyAudio, 1),
                                             In("Min", kPolyAudio, 2)};
// Slot 0 belongs to M here and the signal has slot 1, so it is no general rule that In is found in
// slot 0.
constexpr TInPortData kInChopperRecords[] = {In("M", kPolyAudio, 0), In("In", kPolyAudio, 1),
                                             In("X", kPolyAudio, 2)};
constexpr TInPortData kInShaper1BPRecords[] = {In("In", kPolyAudio, 0), In("Bp", kPolyAudio, 1),
                                               In("Sl", kPolyAudio, 2)};
// Each further pair takes the next two slots: pair n has Bp at 2n - 1 and Sl at 2n, so Bp2 is at 3
// and Sl2 at 4.
constexpr TInPortData kInShaper2BPRecords[] = {In("In", kPolyAudio, 0), In("Bp1", kPolyAudio, 1),
                                               In("Sl1", kPolyAudio, 2), In("Bp2", kPolyAudio, 3),
                                               In("Sl2", kPolyAudio, 4)};
// Slots 0 to 4 are laid out as in Shaper2BP; Sl+ and Sl- follow at 5 and 6.
constexpr TInPortData kInShaper3BPRecords[] = {
    In("In", kPolyAudio, 0),  In("Bp1", kPolyAudio, 1), In("Sl1", kPolyAudio, 2), In("Bp2", kPolyAudio, 3),
    In("SL2", kPolyAudio, 4), In("Sl+", kPolyAudio, 5), In("Sl-", kPolyAudio, 6)};
constexpr TInPortData kInParabolShpRecords[] = {In("In", kPolyAudio, 0), In("Lin", kPolyAudio, 1),
                                                In("Par", kPolyAudio, 2)};
// Extends the inputs of ParabolShp, whose slots 0 to 2 stay the same, by Cub at slot 3.
constexpr TInPortData kInCubicShpRecords[] = {In("In", kPolyAudio, 0), In("Lin", kPolyAudio, 1),
                                              In("Par", kPolyAudio, 2), In("Cub", kPolyAudio, 3)};
constexpr TInPortData kInSlewLimiterRecords[] = {In("In", kPolyAudio, 0), In("Up", kPolyAudio, 1),
                                                 In("Dn", kPolyAudio, 2)};
// Rel is an event input with id 68, so In is the only input here with a slot.
constexpr TInPortData kInPeakDetectRecords[] = {In("In", kPolyAudio, 0), In("Rel", kPolyEvent, 68)};
// The trigger is port 0 and slot 0, and the sampled signal is port 1 and slot 1.
constexpr TInPortData kInSampleHoldRecords[] = {In("Trig", kPolyAudio, 0), In("In", kPolyAudio, 1)};
constexpr TOutPortData kOutSampleHoldRecords[] = {Out("Out", kPolyAudio, SampleHoldSlot::kOut)};
// Four audio inputs whose slots equal their port indexes, 0 to 3.
constexpr TInPortData kInAudioFreqDividerRecords[] = {In("In", kPolyAudio, 0), In("C+", kPolyAudio, 1),
                                                      In("C-", kPolyAudio, 2), In("A", kPolyAudio, 3)};
constexpr TOutPortData kOutAudioFreqDividerRecords[] = {Out("Out", kPolyAudio, AudioDividerSlot::kOut)};
constexpr TOutPortTable kOutSaturator = Ports(kOutSaturatorRecords);
constexpr TOutPortTable kOutSampleHold = Ports(kOutSampleHoldRecords);
constexpr TOutPortTable kOutAudioFreqDivider = Ports(kOutAudioFreqDividerRecords);
constexpr TInPortTable kInSaturator = Ports(kInSaturatorRecords);
constexpr TInPortTable kInSaturator2 = Ports(kInSaturator2Records);
// The table keeps the array's order, which is the port order; a slot has to be read from the
// record. Entry 0 is Max with slot 1.
constexpr TInPortTable kInClipper = Ports(kInClipperRecords);
constexpr TInPortTable kInModClipper = Ports(kInModClipperRecords);
constexpr TInPortTable kInMirror1 = Ports(kInMirror1Records);
constexpr TInPortTable kInMirror2 = Ports(kInMirror2Records);
constexpr TInPortTable kInChopper = Ports(kInChopperRecords);
constexpr TInPortTable kInShaper1BP = Ports(kInShaper1BPRecords);
constexpr TInPortTable kInShaper2BP = Ports(kInShaper2BPRecords);
constexpr TInPortTable kInShaper3BP = Ports(kInShaper3BPRecords);
constexpr TInPortTable kInParabolShp = Ports(kInParabolShpRecords);
constexpr TInPortTable kInCubicShp = Ports(kInCubicShpRecords);
constexpr TInPortTable kInSlewLimiter = Ports(kInSlewLimiterRecords);
constexpr TInPortTable kInPeakDetect = Ports(kInPeakDetectRecords);
constexpr TInPortTable kInSampleHold = Ports(kInSampleHoldRecords);
constexpr TInPortTable kInAudioFreqDivider = Ports(kInAudioFreqDividerRecords);

// 345 Unit Delay.
constexpr TInPortData kInUnitDelayRecords[] = {
    {"", 0, kPolyAudio, 0, 0.0f, "In", -1.0f, 1.0f, 0.0f, 0.0f, 10, 0,
     "Input for the signal to be delayed by one sample period."},
};
// The values are positional, so their order must follow the members of TOutPortData. The slot is
// the fourth value, as it is in the input record above, where it is 0.
constexpr TOutPortData kOutUnitDelayRecords[] = {
    {"", 0, kPolyAudio, UnitDelaySlot::kOut, 0, "Output for the delayed signal."},
};
constexpr TInPortTable kInUnitDelay = Ports(kInUnitDelayRecords);
constexpr TOutPortTable kOutUnitDelay = Ports(kOutUnitDelayRecords);

} // namespace type_ports
