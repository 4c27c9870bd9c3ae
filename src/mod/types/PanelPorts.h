// Port records of the panel elements: faders, buttons, lists, switches, lamps, meters, pictures and texts,
// named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"

namespace type_ports {

// 20 and 21 Fader: one event output, sent on list 0 from output slot 0 when the panel moves it.
constexpr TOutPortData kOutFaderRecords[] = {Out("", kMonoEvent)};
constexpr TOutPortTable kOutFader = Ports(kOutFaderRecords);

// 24 Switch: input block "In".
constexpr TInPortData kInSwitchRecords[] = {In("In", kPolyEvent, -1)};
constexpr TOutPortData kOutSwitchRecords[] = {Out("", kPolyEvent)};
constexpr TInPortTable kInSwitch = Ports(kInSwitchRecords);
constexpr TOutPortTable kOutSwitch = Ports(kOutSwitchRecords);

// The old 2x2 switch: two switched pairs of inputs. Loaded modules keep their ports until they are
// converted into a macro of two Switches.
constexpr TInPortData kInSwitch2x2Records[] = {In("In 1", kPolyEvent, -1), In("In 2", kPolyEvent, -1),
                                               In("In 3", kPolyEvent, -1), In("In 4", kPolyEvent, -1)};
constexpr TOutPortData kOutSwitch2x2Records[] = {Out("Out 1", kPolyEvent), Out("Out 2", kPolyEvent)};
constexpr TInPortTable kInSwitch2x2 = Ports(kInSwitch2x2Records);
constexpr TOutPortTable kOutSwitch2x2 = Ports(kOutSwitch2x2Records);

// 27 Lamp, 30 Meter, 36 Multi Text: the shown signal on input 0 of the voice memory's input table;
// in a polyphonic instrument it takes a polyphonic signal, and the view shows voice 0.
constexpr TInPortData kInDisplayRecords[] = {In("In", kPolyAudio, 0)};
constexpr TInPortTable kInDisplay = Ports(kInDisplayRecords);

// 28 Level Lamp, 31 Level Meter: one voice; their level routine gathers the power of input 0.
constexpr TInPortData kInLevelRecords[] = {In("In", kMonoAudio, 0)};
constexpr TInPortTable kInLevel = Ports(kInLevelRecords);

// 29 RGB Lamp: red, green and blue on inputs 0 to 2, as the displays above.
constexpr TInPortData kInRGBLampRecords[] = {In("R", kPolyAudio, 0), In("G", kPolyAudio, 1),
                                             In("B", kPolyAudio, 2)};
constexpr TInPortTable kInRGBLamp = Ports(kInRGBLampRecords);

} // namespace type_ports
