// Port records of the structure types: macros, instruments, their terminals, sends and receives, OSC, the
// audio devices, the master settings, GIOPTest, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"

namespace type_ports {

// 4 Macro, 9 Instrument: no ports of their own; the records are the templates of the ports that
// each In or Out terminal inside adds (polyphonic events in a macro, mono events in an instrument).
constexpr TInPortData kInMacroRecords[] = {In("In", kPolyEvent, -1)};
constexpr TOutPortData kOutMacroRecords[] = {Out("Out", kPolyEvent, -1)};
constexpr TInPortTable kInMacro = Ports(kInMacroRecords, 0);
constexpr TOutPortTable kOutMacro = Ports(kOutMacroRecords, 0);
constexpr TInPortData kInInstrumentRecords[] = {In("In", kMonoEvent, -1)};
constexpr TOutPortData kOutInstrumentRecords[] = {Out("Out", kMonoEvent, -1)};
constexpr TInPortTable kInInstrument = Ports(kInInstrumentRecords, 0);
constexpr TOutPortTable kOutInstrument = Ports(kOutInstrumentRecords, 0);

// Terminals 5, 6, 11, 12: one port each, whose kind follows what the terminal stands for.
constexpr TOutPortData kOutInRecords[] = {Out("", kPolyEvent, -1)};
constexpr TOutPortTable kOutIn = Ports(kOutInRecords);
constexpr TInPortData kInOutRecords[] = {In("", kPolyEvent, -1)};
constexpr TInPortTable kInOut = Ports(kInOutRecords);
constexpr TInPortData kInSendRecords[] = {In("", kPolyEvent, -1)};
constexpr TInPortTable kInSend = Ports(kInSendRecords);
constexpr TOutPortData kOutReceiveRecords[] = {Out("", kPolyEvent, -1)};
constexpr TOutPortTable kOutReceive = Ports(kOutReceiveRecords);

// 13 OSC Send, 14 OSC Receive: one block port, repeated up to 10 times.
constexpr TInPortData kInOscSendRecords[] = {In("In", kMonoEvent, 364)};
constexpr TInPortTable kInOscSend = Ports(kInOscSendRecords);
constexpr TOutPortData kOutOscReceiveRecords[] = {Out("Out", kMonoEvent)};
constexpr TOutPortTable kOutOscReceive = Ports(kOutOscReceiveRecords);

// 454 Master Tune/Level: event inputs that set the tune ("Tun") and the master level ("Lvl") of
// the ensemble.
constexpr TInPortData kInMasterRecords[] = {In("Tun", kMonoEvent, 118), In("Lvl", kMonoEvent, 334)};
constexpr TInPortTable kInMaster = Ports(kInMasterRecords);

// 500 Audio In, 501 Audio Out: one port per device channel.
constexpr auto kOutAudioInRecords =
    ChannelPorts<TOutPortData>([](const char* name, int kind, int slot) { return Out(name, kind, slot); });
constexpr auto kInAudioOutRecords =
    ChannelPorts<TInPortData>([](const char* name, int kind, int slot) { return In(name, kind, slot); });
constexpr TOutPortTable kOutAudioIn = Ports(kOutAudioInRecords);
constexpr TInPortTable kInAudioOut = Ports(kInAudioOutRecords);

// 502 GIOPTest: fixed "+", "-", "*" and the input block "0" to "3"; fixed "Out1", "Out2" and the
// output block "0" to "2". The records carry no descriptions.
constexpr TInPortData kInGIOPTestRecords[] = {
    In("+", kMonoAudio, 0), In("-", kMonoAudio, 0), In("*", kMonoAudio, 0), In("0", kMonoAudio, 0),
    In("1", kMonoAudio, 0), In("2", kMonoAudio, 0), In("3", kMonoAudio, 0)};
constexpr TOutPortData kOutGIOPTestRecords[] = {Out("Out1", kMonoAudio), Out("Out2", kMonoAudio),
                                                Out("0", kMonoAudio), Out("1", kMonoAudio),
                                                Out("2", kMonoAudio)};
constexpr TInPortTable kInGIOPTest = Ports(kInGIOPTestRecords);
constexpr TOutPortTable kOutGIOPTest = Ports(kOutGIOPTestRecords);

} // namespace type_ports
