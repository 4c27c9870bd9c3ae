// Port records of the logic gates and the event processors, named by type. The rows of the type table point
// at them.
#pragma once

#include "TypePorts.h"

namespace type_ports {

// Logic gates (408 to 411) and Order (412): polyphonic event ports; each output sends on its own
// list.
constexpr TInPortData kInAndRecords[] = {In("A", kPolyEvent, 110), In("B", kPolyEvent, 111)};
constexpr TInPortData kInOrRecords[] = {In("A", kPolyEvent, 112), In("B", kPolyEvent, 113)};
constexpr TInPortData kInExorRecords[] = {In("A", kPolyEvent, 114), In("B", kPolyEvent, 115)};
constexpr TInPortData kInNotRecords[] = {In("In", kPolyEvent, 116)};
constexpr TOutPortData kOutAndRecords[] = {Out("Out", kPolyEvent, 0), Out("Not", kPolyEvent, 1)};
constexpr TInPortData kInOrderRecords[] = {In("In", kPolyEvent, 206)};
constexpr TOutPortData kOutOrderRecords[] = {Out("1", kPolyEvent, 0), Out("2", kPolyEvent, 1),
                                             Out("3", kPolyEvent, 2)};
constexpr TInPortTable kInAnd = Ports(kInAndRecords);
constexpr TInPortTable kInOr = Ports(kInOrRecords);
constexpr TInPortTable kInExor = Ports(kInExorRecords);
constexpr TInPortTable kInNot = Ports(kInNotRecords);
constexpr TOutPortTable kOutAnd = Ports(kOutAndRecords);
constexpr TInPortTable kInOrder = Ports(kInOrderRecords);
constexpr TOutPortTable kOutOrder = Ports(kOutOrderRecords);

// 413 Iteration.
constexpr TInPortData kInIterationRecords[] = {In("In", kMonoAudio, 362), In("Inc", kMonoAudio, 0),
                                               In("N", kMonoAudio, 0), In("Brk", kMonoAudio, 0)};
constexpr TOutPortData kOutIterationRecords[] = {Out("Out", kMonoAudio)};
constexpr TInPortTable kInIteration = Ports(kInIterationRecords);
constexpr TOutPortTable kOutIteration = Ports(kOutIterationRecords);

// 415 Value: an event on "In" sends the current "Val" (input slot 0) on "Out", which keeps it in
// slot 0. 418 Step Filter: "In" passes what leaves the band of "Tol" around the last value passed
// (slot 0; the tolerance in slot 1).
constexpr TInPortData kInValueRecords[] = {In("In", kPolyEvent, 117), In("Val", kPolyAudio, 0)};
constexpr TOutPortData kOutValueRecords[] = {Out("Out", kPolyEvent, 0)};
constexpr TInPortData kInStpFltRecords[] = {In("In", kPolyEvent, 344), In("Tol", kPolyEvent, 345)};
constexpr TOutPortData kOutStpFltRecords[] = {Out("Out", kPolyEvent, 0)};
constexpr TInPortTable kInValue = Ports(kInValueRecords);
constexpr TOutPortTable kOutValue = Ports(kOutValueRecords);
constexpr TInPortTable kInStpFlt = Ports(kInStpFltRecords);
constexpr TOutPortTable kOutStpFlt = Ports(kOutStpFltRecords);

} // namespace type_ports
