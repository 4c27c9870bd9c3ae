// Port records of the envelopes, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "EnvelopeState.h"

namespace type_ports {

// Inputs in their order on the module (event inputs with their event id, audio inputs with their
// input index), then the outputs (audio: the index of the per-voice value array; events: the
// connection list).
constexpr TInPortData kInHEnvRecords[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                          In("H", kPolyEvent, 66)};
// The only envelope here whose "Out" sends events: the number names a connection list, where the
// others name a value array. The kind has to be looked at before the number is used.
constexpr TOutPortData kOutHEnvRecords[] = {Out("Out", kPolyEvent, kEnvelopeEventList)};
// Ports is given just the array, so a port added to the records needs no count changed here. As a
// constexpr at namespace scope the table has internal linkage: each source file gets its own copy,
// with its own address.
constexpr TInPortTable kInHEnv = Ports(kInHEnvRecords);
constexpr TOutPortTable kOutHEnv = Ports(kOutHEnvRecords);
// Adds "R" to the inputs of the H envelope; the first three keep their numbers. "Out" is an audio
// value here, not an event.
constexpr TInPortData kInHREnvRecords[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                           In("H", kPolyEvent, 66), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutHREnvRecords[] = {Out("Out", kPolyAudio, HoldReleaseEnvSlot::kOut)};
constexpr TInPortTable kInHREnv = Ports(kInHREnvRecords);
constexpr TOutPortTable kOutHREnv = Ports(kOutHREnvRecords);
constexpr TInPortData kInDEnvRecords[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                          In("D", kPolyEvent, 68)};
constexpr TOutPortData kOutDEnvRecords[] = {Out("Out", kPolyAudio, DecayEnvSlot::kOut)};
constexpr TInPortTable kInDEnv = Ports(kInDEnvRecords);
constexpr TOutPortTable kOutDEnv = Ports(kOutDEnvRecords);
// DR, DSR, AR, ADR and ADSR share one set of event ids: "G" 226, "A" 227, "D" 228, "R" 229, "S"
// 230. A type without one of these ports skips its id and does not move the others up, so "D" is
// 228 here even with no "A".
constexpr TInPortData kInDREnvRecords[] = {In("G", kPolyEvent, 226), In("D", kPolyEvent, 228),
                                           In("R", kPolyEvent, 229)};
// StageEnvSlot::kOut is the output of every type with a "G" input except the three ramps, so
// moving that slot moves the output of all of them.
constexpr TOutPortData kOutDREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInDREnv = Ports(kInDREnvRecords);
constexpr TOutPortTable kOutDREnv = Ports(kOutDREnvRecords);
// "S" stands before "R" on the module but has the higher id, 230 against 229, so an id cannot be
// worked out from the port's position.
constexpr TInPortData kInDSREnvRecords[] = {In("G", kPolyEvent, 226), In("D", kPolyEvent, 228),
                                            In("S", kPolyEvent, 230), In("R", kPolyEvent, 229)};
constexpr TOutPortData kOutDSREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInDSREnv = Ports(kInDSREnvRecords);
constexpr TOutPortTable kOutDSREnv = Ports(kOutDSREnvRecords);
// The types with a "B" input use another set of ids: "G" 64, "A" 67, "D2" 68, "D1" 69, "R" 70, "S"
// 71, "B" 72. It is "D2", not "D1", that has the 68 of "D" in the D, AD and AHDSR envelopes.
constexpr TInPortData kInDBDREnvRecords[] = {In("G", kPolyEvent, 64), In("D1", kPolyEvent, 69),
                                             In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68),
                                             In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutDBDREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInDBDREnv = Ports(kInDBDREnvRecords);
constexpr TOutPortTable kOutDBDREnv = Ports(kOutDBDREnvRecords);
constexpr TInPortData kInDBDSREnvRecords[] = {In("G", kPolyEvent, 64), In("D1", kPolyEvent, 69),
                                              In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68),
                                              In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutDBDSREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInDBDSREnv = Ports(kInDBDSREnvRecords);
constexpr TOutPortTable kOutDBDSREnv = Ports(kOutDBDSREnvRecords);
// Two inputs carry the label "A": audio input 1 and the event input with id 67. A port has to be
// found by position or kind here, as the label fits both.
constexpr TInPortData kInADEnvRecords[] = {In("Trig", kPolyAudio, 0), In("A", kPolyAudio, 1),
                                           In("A", kPolyEvent, 67), In("D", kPolyEvent, 68)};
constexpr TOutPortData kOutADEnvRecords[] = {Out("Out", kPolyAudio, AttackDecayEnvSlot::kOut)};
constexpr TInPortTable kInADEnv = Ports(kInADEnvRecords);
constexpr TOutPortTable kOutADEnv = Ports(kOutADEnvRecords);
constexpr TInPortData kInAREnvRecords[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                           In("R", kPolyEvent, 229)};
constexpr TOutPortData kOutAREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInAREnv = Ports(kInAREnvRecords);
constexpr TOutPortTable kOutAREnv = Ports(kOutAREnvRecords);
constexpr TInPortData kInADREnvRecords[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                            In("D", kPolyEvent, 228), In("R", kPolyEvent, 229)};
constexpr TOutPortData kOutADREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInADREnv = Ports(kInADREnvRecords);
constexpr TOutPortTable kOutADREnv = Ports(kOutADREnvRecords);
constexpr TInPortData kInADSREnvRecords[] = {In("G", kPolyEvent, 226), In("A", kPolyEvent, 227),
                                             In("D", kPolyEvent, 228), In("S", kPolyEvent, 230),
                                             In("R", kPolyEvent, 229)};
constexpr TOutPortData kOutADSREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInADSREnv = Ports(kInADSREnvRecords);
constexpr TOutPortTable kOutADSREnv = Ports(kOutADSREnvRecords);
constexpr TInPortData kInADBDREnvRecords[] = {In("G", kPolyEvent, 64),  In("A", kPolyEvent, 67),
                                              In("D1", kPolyEvent, 69), In("B", kPolyEvent, 72),
                                              In("D2", kPolyEvent, 68), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutADBDREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInADBDREnv = Ports(kInADBDREnvRecords);
constexpr TOutPortTable kOutADBDREnv = Ports(kOutADBDREnvRecords);
constexpr TInPortData kInADBDSREnvRecords[] = {
    In("G", kPolyEvent, 64),  In("A", kPolyEvent, 67), In("D1", kPolyEvent, 69), In("B", kPolyEvent, 72),
    In("D2", kPolyEvent, 68), In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutADBDSREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInADBDSREnv = Ports(kInADBDSREnvRecords);
constexpr TOutPortTable kOutADBDSREnv = Ports(kOutADBDSREnvRecords);
// "G" is 63 here and in no other envelope of this list; the types with "B" have 64. The other ids
// are the ones those types use, without 69 and 72.
constexpr TInPortData kInAHDSREnvRecords[] = {In("G", kPolyEvent, 63), In("A", kPolyEvent, 67),
                                              In("H", kPolyEvent, 66), In("D", kPolyEvent, 68),
                                              In("S", kPolyEvent, 71), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutAHDSREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInAHDSREnv = Ports(kInAHDSREnvRecords);
constexpr TOutPortTable kOutAHDSREnv = Ports(kOutAHDSREnvRecords);
constexpr TInPortData kInAHDBDREnvRecords[] = {
    In("G", kPolyEvent, 64), In("A", kPolyEvent, 67),  In("H", kPolyEvent, 66), In("D1", kPolyEvent, 69),
    In("B", kPolyEvent, 72), In("D2", kPolyEvent, 68), In("R", kPolyEvent, 70)};
constexpr TOutPortData kOutAHDBDREnvRecords[] = {Out("Out", kPolyAudio, StageEnvSlot::kOut)};
constexpr TInPortTable kInAHDBDREnv = Ports(kInAHDBDREnvRecords);
constexpr TOutPortTable kOutAHDBDREnv = Ports(kOutAHDBDREnvRecords);
// The ramps number by role: "T1" upward from 73, "TR" fixed at 78, "L1" upward from 79, and "LS"
// right after the last level. Two levels come before it here, so it gets 79 + 2 = 81.
constexpr TInPortData kInRamp4EnvRecords[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("LS", kPolyEvent, 81), In("TR", kPolyEvent, 78)};
// Two outputs of different sorts: the number of "Out" is a value array, that of "St" a connection
// list, the same one the H envelope uses for its "Out".
constexpr TOutPortData kOutRamp4EnvRecords[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                                Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kInRamp4Env = Ports(kInRamp4EnvRecords);
constexpr TOutPortTable kOutRamp4Env = Ports(kOutRamp4EnvRecords);
// One time and one level more than the ramp above: "T4" takes 76, and "L3" takes 81, which is "LS"
// there, so "LS" moves to 82. Id 81 alone does not say which port is meant; the type is needed
// too.
constexpr TInPortData kInRamp5EnvRecords[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("L3", kPolyEvent, 81), In("T4", kPolyEvent, 76),
    In("LS", kPolyEvent, 82), In("TR", kPolyEvent, 78)};
constexpr TOutPortData kOutRamp5EnvRecords[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                                Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kInRamp5Env = Ports(kInRamp5EnvRecords);
constexpr TOutPortTable kOutRamp5Env = Ports(kOutRamp5EnvRecords);
// "T5" at 77 takes the last id before "TR", and "L4" at 82 pushes "LS" to 83. A longer ramp could
// not go on with this numbering, since its next time would land on 78.
constexpr TInPortData kInRamp6EnvRecords[] = {
    In("G", kPolyEvent, 65),  In("T1", kPolyEvent, 73), In("L1", kPolyEvent, 79), In("T2", kPolyEvent, 74),
    In("L2", kPolyEvent, 80), In("T3", kPolyEvent, 75), In("L3", kPolyEvent, 81), In("T4", kPolyEvent, 76),
    In("L4", kPolyEvent, 82), In("T5", kPolyEvent, 77), In("LS", kPolyEvent, 83), In("TR", kPolyEvent, 78)};
constexpr TOutPortData kOutRamp6EnvRecords[] = {Out("Out", kPolyAudio, RampEnvSlot::kOut),
                                                Out("St", kPolyEvent, kEnvelopeEventList)};
constexpr TInPortTable kInRamp6Env = Ports(kInRamp6EnvRecords);
constexpr TOutPortTable kOutRamp6Env = Ports(kOutRamp6EnvRecords);

} // namespace type_ports
