// Port records of the growing arithmetic inputs, the selectors, mixers, pans, crossfades and routers, named
// by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"
#include "MixState.h"

namespace type_ports {

// 110 Adder, 111 Multiply, 417 Merge: one input per block, events numbered from the template's id.
// Like the other variable arithmetic modules, their records are polyphonic event ports: an event
// module counts its connection list from them.
constexpr TInPortData kInAdderRecords[] = {In("", kPolyEvent, 10000)};
constexpr TOutPortData kOutAdderRecords[] = {Out("", kPolyEvent)};
constexpr TInPortTable kInAdder = Ports(kInAdderRecords);
constexpr TOutPortTable kOutAdder = Ports(kOutAdderRecords);
constexpr TInPortData kInMultiplyRecords[] = {In("", kPolyEvent, 10064)};
constexpr TOutPortData kOutMultiplyRecords[] = {Out("", kPolyEvent)};
constexpr TInPortTable kInMultiply = Ports(kInMultiplyRecords);
constexpr TOutPortTable kOutMultiply = Ports(kOutMultiplyRecords);
constexpr TInPortData kInMergeRecords[] = {In("", kPolyEvent, 10192)};
constexpr TOutPortData kOutMergeRecords[] = {Out("", kPolyEvent)};
constexpr TInPortTable kInMerge = Ports(kInMergeRecords);
constexpr TOutPortTable kOutMerge = Ports(kOutMergeRecords);

// Selectors, distributors, mixers, pans and crossfades: fixed ports, then one copy of each block.
constexpr TInPortData kInSelectorRecords[] = {In("Pos", kPolyAudio, 9017), In("In", kPolyAudio, 9018)};
constexpr TOutPortData kOutSelectorRecords[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kInDistributorRecords[] = {In("Pos", kPolyAudio, 9053), In("In", kPolyAudio, 9054)};
constexpr TOutPortData kOutDistributorRecords[] = {Out("Out", kPolyAudio)};

// The mixers' level and pan inputs are polyphonic event inputs, their signal inputs and outputs
// polyphonic audio; "R" is the stereo mixer's output value 1.
constexpr TInPortData kInMixerRecords[] = {In("Lvl", kPolyEvent, 10256), In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutMixerRecords[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kInStereoMixerRecords[] = {In("Lvl", kPolyEvent, 10288), In("Pan", kPolyEvent, 10309),
                                                 In("In", kPolyAudio, 0)};
constexpr TOutPortData kOutStereoMixerRecords[] = {Out("L", kPolyAudio, StereoMixerSlots::kLeft),
                                                   Out("R", kPolyAudio, StereoMixerSlots::kRight)};
constexpr TInPortData kInCrossfadeRecords[] = {In("X", kPolyAudio, 9000), In("In0", kPolyAudio, 9001),
                                               In("In1", kPolyAudio, 9002)};
constexpr TOutPortData kOutCrossfadeRecords[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kInStereoPanRecords[] = {In("Pan", kPolyAudio, 9058), In("In", kPolyAudio, 9059)};
constexpr TOutPortData kOutStereoPanRecords[] = {Out("L", kPolyAudio), Out("R", kPolyAudio)};
constexpr TInPortTable kInSelector = Ports(kInSelectorRecords);
constexpr TOutPortTable kOutSelector = Ports(kOutSelectorRecords);
constexpr TInPortTable kInDistributor = Ports(kInDistributorRecords);
constexpr TOutPortTable kOutDistributor = Ports(kOutDistributorRecords);
constexpr TInPortTable kInMixer = Ports(kInMixerRecords);
constexpr TOutPortTable kOutMixer = Ports(kOutMixerRecords);
constexpr TInPortTable kInStereoMixer = Ports(kInStereoMixerRecords);
constexpr TOutPortTable kOutStereoMixer = Ports(kOutStereoMixerRecords);
constexpr TInPortTable kInCrossfade = Ports(kInCrossfadeRecords);
constexpr TOutPortTable kOutCrossfade = Ports(kOutCrossfadeRecords);
constexpr TInPortTable kInStereoPan = Ports(kInStereoPanRecords);
constexpr TOutPortTable kOutStereoPan = Ports(kOutStereoPanRecords);

// Routers and the relay: only Pos and Ctl follow the module's signal kind, except on the relay;
// the routers' signal ports always carry events.
constexpr TInPortData kInRouterMTo1Records[] = {In("Pos", kPolyAudio, 9034), In("In", kPolyEvent, 9035)};
constexpr TOutPortData kOutRouterMTo1Records[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInRouter1ToMRecords[] = {In("Pos", kPolyAudio, 9051), In("In", kPolyEvent, 9052)};
constexpr TOutPortData kOutRouter1ToMRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortData kInRelayRecords[] = {In("Ctl", kPolyAudio, 9055), In("In", kPolyAudio, 9056)};
constexpr TOutPortData kOutRelayRecords[] = {Out("Out", kPolyAudio)};
constexpr TInPortData kInRouterRecords[] = {In("Ctl", kPolyAudio, 341), In("In", kPolyEvent, 342)};
constexpr TOutPortData kOutRouterRecords[] = {Out("Out", kPolyEvent)};
constexpr TInPortTable kInRouterMTo1 = Ports(kInRouterMTo1Records);
constexpr TOutPortTable kOutRouterMTo1 = Ports(kOutRouterMTo1Records);
constexpr TInPortTable kInRouter1ToM = Ports(kInRouter1ToMRecords);
constexpr TOutPortTable kOutRouter1ToM = Ports(kOutRouter1ToMRecords);
constexpr TInPortTable kInRelay = Ports(kInRelayRecords);
constexpr TOutPortTable kOutRelay = Ports(kOutRelayRecords);
constexpr TInPortTable kInRouter = Ports(kInRouterRecords);
constexpr TOutPortTable kOutRouter = Ports(kOutRouterRecords);

} // namespace type_ports
