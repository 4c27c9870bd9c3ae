// Port records of the MIDI types: the MIDI inputs, the MIDI outputs and the instrument's MIDI settings, named
// by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "ControlState.h"

namespace type_ports {

// MIDI modules: each sends its value on list 0 from output slot 0; a few keep internal values in
// further slots (Gate and ST Gate: the open voice in slot 1; Spread: the unison index in slot 1 and
// the spread amount in slot 2).
constexpr TOutPortData kOutNotePitchRecords[] = {Out("", kPolyEvent)};
constexpr TOutPortData kOutPitchBendRecords[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOutGateRecords[] = {Out("", kPolyEvent)};
constexpr TOutPortData kOutSTGateRecords[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOutControllerRecords[] = {Out("", kMonoEvent)};
constexpr TOutPortData kOutStartStopRecords[] = {Out("G", kMonoEvent, 0), Out("Rst", kMonoEvent, 1)};
constexpr TOutPortData kOutSpreadRecords[] = {Out("", kPolyEvent)};
constexpr TOutPortTable kOutNotePitch = Ports(kOutNotePitchRecords);
constexpr TOutPortTable kOutPitchBend = Ports(kOutPitchBendRecords);
constexpr TOutPortTable kOutGate = Ports(kOutGateRecords);
constexpr TOutPortTable kOutSTGate = Ports(kOutSTGateRecords);
constexpr TOutPortTable kOutController = Ports(kOutControllerRecords);
constexpr TOutPortTable kOutStartStop = Ports(kOutStartStopRecords);
constexpr TOutPortTable kOutSpread = Ports(kOutSpreadRecords);

// 63 1/96 Clock, 64 Song Position (and 240 Sync Clock among the control sources): clock-driven sources of one
// value for all voices, written in entry 0 and sent on list 0 to every voice of each target ("Clk": the clock
// value, "Pos": the song position in clock ticks).
constexpr TOutPortData kOutClock96Records[] = {Out("Clk", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortData kOutSongPositionRecords[] = {Out("Pos", kMonoEvent, ClockSourceSlots::kOut)};
constexpr TOutPortTable kOutClock96 = Ports(kOutClock96Records);
constexpr TOutPortTable kOutSongPosition = Ports(kOutSongPositionRecords);

// 80 to 89 MIDI Out: event inputs that send a MIDI message of the instrument. Note Pitch/Gate and
// Poly Aftertouch read the note from "P" (input 0) per voice; Song Position sends the position
// "Pos" (input 0) on a positive "Trig"; Start/Stop keeps its reset mark in value word 0. The other
// modules have one event input each.
constexpr TInPortData kInNoteOutRecords[] = {In("P", kPolyAudio, 0), In("G", kPolyEvent, 125)};
constexpr TInPortData kInPitchbendOutRecords[] = {In("", kMonoEvent, 126)};
constexpr TInPortData kInControllerOutRecords[] = {In("", kMonoEvent, 123)};
constexpr TInPortData kInChanATOutRecords[] = {In("", kMonoEvent, 128)};
constexpr TInPortData kInPolyATOutRecords[] = {In("P", kPolyAudio, 0), In("AT", kPolyEvent, 346)};
constexpr TInPortData kInSelPolyATOutRecords[] = {In("", kMonoEvent, 124)};
constexpr TInPortData kInProgChOutRecords[] = {In("", kMonoEvent, 127)};
constexpr TInPortData kInStartStopOutRecords[] = {In("G", kMonoEvent, 347), In("Rst", kMonoEvent, 348)};
constexpr TInPortData kInClockOutRecords[] = {In("", kMonoEvent, 349)};
constexpr TInPortData kInSongPositionOutRecords[] = {In("Pos", kMonoAudio, 0), In("Trig", kMonoEvent, 350)};
constexpr TInPortTable kInNoteOut = Ports(kInNoteOutRecords);
constexpr TInPortTable kInPitchbendOut = Ports(kInPitchbendOutRecords);
constexpr TInPortTable kInControllerOut = Ports(kInControllerOutRecords);
constexpr TInPortTable kInChanATOut = Ports(kInChanATOutRecords);
constexpr TInPortTable kInPolyATOut = Ports(kInPolyATOutRecords);
constexpr TInPortTable kInSelPolyATOut = Ports(kInSelPolyATOutRecords);
constexpr TInPortTable kInProgChOut = Ports(kInProgChOutRecords);
constexpr TInPortTable kInStartStopOut = Ports(kInStartStopOutRecords);
constexpr TInPortTable kInClockOut = Ports(kInClockOutRecords);
constexpr TInPortTable kInSongPositionOut = Ports(kInSongPositionOutRecords);

// 457 Tuning, 459 Note Range, 460 Midi Channel: event inputs that set the instrument's setting and
// outputs that send it, each on the list of its entry, one value for all voices.
constexpr TInPortData kInTuningRecords[] = {In("Tun", kMonoEvent, 159), In("Spr", kMonoEvent, 160),
                                            In("Shft", kMonoEvent, 161)};
constexpr TOutPortData kOutTuningRecords[] = {Out("Tun", kMonoEvent, 0), Out("Spr", kMonoEvent, 1),
                                              Out("Shft", kMonoEvent, 2)};
constexpr TInPortData kInNoteRangeRecords[] = {In("Upr", kMonoEvent, 162), In("Lwr", kMonoEvent, 163)};
constexpr TOutPortData kOutNoteRangeRecords[] = {Out("Upr", kMonoEvent, 0), Out("Lwr", kMonoEvent, 1)};
constexpr TInPortData kInMidiChannelRecords[] = {In("ICh", kMonoEvent, 245), In("OCh", kMonoEvent, 246)};
constexpr TOutPortData kOutMidiChannelRecords[] = {Out("ICh", kMonoEvent, 0), Out("OCh", kMonoEvent, 1)};
constexpr TInPortTable kInTuning = Ports(kInTuningRecords);
constexpr TOutPortTable kOutTuning = Ports(kOutTuningRecords);
constexpr TInPortTable kInNoteRange = Ports(kInNoteRangeRecords);
constexpr TOutPortTable kOutNoteRange = Ports(kOutNoteRangeRecords);
constexpr TInPortTable kInMidiChannel = Ports(kInMidiChannelRecords);
constexpr TOutPortTable kOutMidiChannel = Ports(kOutMidiChannelRecords);

} // namespace type_ports
