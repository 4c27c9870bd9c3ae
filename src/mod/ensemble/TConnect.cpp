/*
 * Stores and restores a value source's OSC targets and its module's membership in the ensemble's
 * named OSC connections. Write and Read must agree on the layout: version, target identifiers,
 * then a name and word per connection. Read looks each identifier up in the port list and joins
 * the connections through UpdateEntry. ReadIds handles the separate id lists, and every count read
 * here passes ReadCount before a loop uses it.
 */
#include "TConnect.h"

#include "PortRecord.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TMessageText.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"

#include <algorithm>

namespace {

TEnsemble* EnsembleOf(const TSrcVar* source) {
    return source != nullptr && source->mpModule != nullptr ? source->mpModule->mpEnsemble : nullptr;
}

int32_t ReadCount(TInOut& in, int32_t limit, int64_t entryBytes) {
    const int32_t count = portrecord::ReadInt(in);
    // The byte check uses the smallest size an entry can have, so it rejects impossible counts
    // early but does not prove that the entries are complete.
    if (count < 0 || count > limit || !in.CanHold(count, entryBytes))
        ThrowMessageId(portrecord::kMsgNotValidFile);
    return count;
}

} // namespace

int32_t TConnect::Add(OscPort* target) {
    if (Contains(target)) return 1;
    if (mCount >= kMaxTargets) return -1;
    // New targets take the slot after the last, so slots 0 to mCount - 1 stay filled without gaps;
    // the loops and searches here rely on that.
    mTargets[mCount] = target;
    return mCount++;
}

bool TConnect::Contains(const OscPort* target) const {
    return std::find(mTargets.begin(), mTargets.begin() + mCount, target) != mTargets.begin() + mCount;
}

void TConnect::Remove(const OscPort* target) {
    // Shifts the kept targets down and clears the freed slots: A, B, C without B becomes A, C,
    // null with a count of 2.
    const auto end = std::remove(mTargets.begin(), mTargets.begin() + mCount, target);
    std::fill(end, mTargets.begin() + mCount, nullptr);
    mCount = static_cast<int32_t>(end - mTargets.begin());
    if (mCount == 0) mWord = 0;
}

void TConnect::Write(TInOut& out) const {
    out << kVersion << mCount;
    for (int32_t i = 0; i < mCount; ++i)
        out << mTargets[i]->identifier;
    const TEnsemble* ensemble = EnsembleOf(mpOwner);
    const TEnsCom* com = ensemble != nullptr ? ensemble->GetEnsCom() : nullptr;
    if (com == nullptr) {
        // The reader expects a connection count in this version even when there is no ensemble, so
        // a zero is written.
        out << 0;
        return;
    }
    // The names come from the ensemble's connections that list the owner's module, not from this
    // table.
    const std::vector<OscConnection*> connections = com->FindConnectionsOf(mpOwner->mpModule);
    out << static_cast<int32_t>(connections.size());
    for (const OscConnection* connection : connections)
        out << connection->GetName() << connection->GetWord();
}

void TConnect::Read(TInOut& in) {
    const int32_t version = portrecord::ReadInt(in);
    // An identifier takes at least its 4-byte length.
    const int32_t count = ReadCount(in, kMaxTargets, 4);
    TEnsemble* ensemble = EnsembleOf(mpOwner);
    TOSCPortManager* ports = ensemble != nullptr ? ensemble->GetOSCPortManager() : nullptr;
    for (int32_t i = 0; i < count; ++i) {
        TStr identifier;
        in >> identifier;
        portrecord::CheckRead(in);
        // The identifier has been consumed by now, so skipping it keeps the stream in step for the
        // connections that follow.
        if (ports == nullptr) continue;
        OscPortList& list = ports->GetPortList();
        OscPort* entry = list.find(identifier);
        // An unknown identifier gets a new port entry with a default address, so the target is
        // kept although its address is not known from the record.
        if (entry == nullptr) entry = list.update(identifier, OscPeerAddress{});
        // A full port list leaves the target out.
        if (entry != nullptr) Add(entry);
    }
    // Records before version 2 end after the targets.
    if (version < 2) return;
    // A connection takes at least its name's length and its word.
    const int32_t connections = ReadCount(in, INT32_MAX, 8);
    for (int32_t i = 0; i < connections; ++i) {
        TStr name;
        in >> name;
        const int32_t word = portrecord::ReadInt(in);
        // The connection is made at once, also while a paste is under way.
        if (mpOwner != nullptr) UpdateEntry(mpOwner->mpModule, name, word);
    }
}

void TConnect::UpdateEntry(TSModul* module, const TStr& name, int32_t word) {
    TEnsCom* com =
        module != nullptr && module->mpEnsemble != nullptr ? module->mpEnsemble->GetEnsCom() : nullptr;
    if (com == nullptr) return;
    OscConnection* connection = com->FindConnection(name);
    // The word is used only when the connection is made here; for an existing one it is ignored.
    if (connection == nullptr) connection = com->AddConnection(name, word);
    if (connection != nullptr) connection->AddMember(module);
}

void TConnect::RefreshOscTargets(TSModul* module, const TStr& name) {
    TEnsCom* com =
        module != nullptr && module->mpEnsemble != nullptr ? module->mpEnsemble->GetEnsCom() : nullptr;
    if (com == nullptr) return;
    // Unlike UpdateEntry, this does not create a missing connection.
    if (OscConnection* connection = com->FindConnection(name)) connection->RemoveMember(module);
}

void TConnect::ReadIds(TInOut& in, ConnectIdList& list) {
    portrecord::ReadInt(in); // version
    const int32_t count = ReadCount(in, ConnectIdList::kMaxIds, 4);
    list.mCount = 0;
    list.mIds.fill(-1);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = portrecord::ReadInt(in);
        const auto end = list.mIds.begin() + list.mCount;
        // Compares only with the ids kept so far: 7, 9, 7 gives 7, 9 and a count of 2. The count
        // checked above keeps the index inside the array.
        if (std::find(list.mIds.begin(), end, id) == end) list.mIds[list.mCount++] = id;
    }
    const TEnsemble* ensemble = EnsembleOf(list.mpOwner);
    if (ensemble != nullptr && ensemble->ReadsForeignConnectionIds()) {
        // Raised after duplicates are dropped, and only in used slots, so the -1 fillers stay: id
        // 5 becomes 0x40000005.
        for (int32_t i = 0; i < list.mCount; ++i)
            list.mIds[i] = RaiseId(list.mIds[i]);
    }
}
