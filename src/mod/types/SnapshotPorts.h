// Port records of the snapshot types, named by type. The rows of the type table point at them.
#pragma once

#include "TypePorts.h"

namespace type_ports {

// 461 Snapshot: the value inputs "Snp" (snapshot number) and "Bnk" (bank number) on input slots 0
// and 1, then the event inputs of the snapshot operations. Output w sends value word w on list w:
// Snp, Bnk, then what each operation sent last.
constexpr TInPortData kInSnapshotRecords[] = {
    In("Snp", kMonoAudio, 0),   In("Bnk", kMonoAudio, 1),   In("Recl", kMonoEvent, 241),
    In("St", kMonoEvent, 242),  In("A", kMonoEvent, 250),   In("B", kMonoEvent, 251),
    In("Mph", kMonoEvent, 252), In("Sw", kMonoEvent, 258),  In("MT", kMonoEvent, 253),
    In("Rnd", kMonoEvent, 255), In("Amt", kMonoEvent, 256), In("Mrg", kMonoEvent, 257)};
constexpr TOutPortData kOutSnapshotRecords[] = {
    Out("Snp", kMonoEvent, 0), Out("Bnk", kMonoEvent, 1),  Out("Recl", kMonoEvent, 2),
    Out("St", kMonoEvent, 3),  Out("A", kMonoEvent, 4),    Out("B", kMonoEvent, 5),
    Out("Mph", kMonoEvent, 6), Out("Sw", kMonoEvent, 7),   Out("MT", kMonoEvent, 8),
    Out("Rnd", kMonoEvent, 9), Out("Amt", kMonoEvent, 10), Out("Mrg", kMonoEvent, 11)};
constexpr TInPortTable kInSnapshot = Ports(kInSnapshotRecords);
constexpr TOutPortTable kOutSnapshot = Ports(kOutSnapshotRecords);

// 462 Set Random: one event input that seeds the instrument's random state; no outputs.
constexpr TInPortData kInSetRandomRecords[] = {In("In", kMonoEvent, 221)};
constexpr TInPortTable kInSetRandom = Ports(kInSetRandomRecords);

// 464 Snap Value.
constexpr TInPortData kInSnapValueRecords[] = {In("", kMonoEvent, 363)};
constexpr TOutPortData kOutSnapValueRecords[] = {Out("", kMonoEvent)};
constexpr TInPortTable kInSnapValue = Ports(kInSnapValueRecords);
constexpr TOutPortTable kOutSnapValue = Ports(kOutSnapValueRecords);

} // namespace type_ports
