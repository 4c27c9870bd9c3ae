/*
 * Implements the output end of a connection and the queries, state changes and file record that
 * belong to it. Connecting and disconnecting start at the input: ConnectTo calls TInPort::Connect,
 * while AddConnection and RemoveConnection edit only this side's two parallel arrays of inputs and
 * wires. An output of a structure has no signal of its own, so IsEvent and IsAudio ask the Out
 * terminal inside that stands for it. Mute and Unmute tell the consumers of the signal, and name,
 * info and kind changes go through the Mirror helpers.
 */
#include "TOutPort.h"

#include "PortRecord.h"
#include "PortSides.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInPort.h"
#include "TMessageText.h"
#include "TSModul.h"
#include "DocumentObserver.h"
#include "ViewCommands.h"
#include "Wire.h"

namespace {

using namespace portsides;

} // namespace

TOutPort::TOutPort(TSModul* module) : mpMod(module) {}

// Each pass takes the first connection and tries up to three steps, each only if the count has not
// moved. The last one, RemoveConnection, always succeeds because entry 0 is the very pointer it
// looks for, even when that pointer is null.
TOutPort::~TOutPort() {
    while (mNumConnections > 0) {
        const int before = mNumConnections;
        TInPort* first = mppInPort[0];
        if (first != nullptr) {
            first->Disconnect(this);
        }
        // Disconnect does nothing for an input whose source index is unknown (-1): take the
        // connection away directly, so that the loop always ends.
        if (mNumConnections == before && first != nullptr) {
            first->DetachFrom(this);
        }
        if (mNumConnections == before) {
            RemoveConnection(first);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TOutPort::InitFromPortData(const TOutPortData* record) {
    if (record == nullptr) {
        return;
    }
    // A text is overwritten while it is still the default or when the type does not let it be
    // edited; an edited name of an editable port survives.
    if ((mFlags & kDefaultName) != 0 || record->nameEditable == 0) {
        mName = TextOf(record->name);
    }
    if ((mFlags & kDefaultInfo) != 0 || record->infoEditable == 0) {
        mInfo = TextOf(record->info);
    }
    mKind = static_cast<PortKind>(record->kind);
    mSlot = record->slot;
}

int TOutPort::MakeDefaultLabel() {
    switch (mpMod->mType) {
    case MT_Distributor:
    case MT_Router1ToM:
    case MT_Crossfade:
        // Indexes start at 0, so up to 10 outputs need one digit. With 12 outputs, index 3 becomes
        // " 3" and lines up with "11".
        mName = mpMod->mNumOutPorts <= 10 ? TStr("%d", GetIndex()) : TStr("%2d", GetIndex());
        return 1;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Connections

bool TOutPort::AddConnection(TInPort* input, Wire* wire) {
    // The check must come before the writes, as both arrays have a fixed size of 40.
    if (IsFull()) {
        MessageOkId(kMsgTooManyWires);
        return false;
    }
    mppInPort[mNumConnections] = input;
    mppWire[mNumConnections] = wire;
    ++mNumConnections;
    if (mpMod->mType == MT_AudioIn) {
        if (DocumentObserver* controller = ControllerOf(mpMod)) {
            controller->CallBridgeDevice(0, mSlot, 0);
        }
    }
    return true;
}

void TOutPort::RemoveConnection(TInPort* input) {
    int found = -1;
    for (int i = 0; i < mNumConnections; ++i) {
        if (mppInPort[i] == input) {
            found = i;
            break;
        }
    }
    if (found < 0) {
        return;
    }
    // Both arrays move in step so that mppWire[i] stays the wire of mppInPort[i]. Removing B from
    // A, B, C leaves A, C and a cleared third entry.
    for (int i = found + 1; i < mNumConnections; ++i) {
        mppInPort[i - 1] = mppInPort[i];
        mppWire[i - 1] = mppWire[i];
    }
    --mNumConnections;
    mppInPort[mNumConnections] = nullptr;
    mppWire[mNumConnections] = nullptr;
    // The device call waits for the last connection: with two inputs wired, removing the first
    // makes no call.
    if (mpMod->mType == MT_AudioIn && mNumConnections == 0) {
        if (DocumentObserver* controller = ControllerOf(mpMod)) {
            controller->CallBridgeDevice(0, mSlot, 1);
        }
    }
}

int TOutPort::ConnectTo(TInPort* input) {
    // A null input gives 1, the same result as a refused connection.
    return input != nullptr ? input->Connect(this, false) : 1;
}

bool TOutPort::CanConnectTo(const TInPort* input) const {
    return input != nullptr && input->CanConnectFrom(this);
}

void TOutPort::CollectTargets(std::vector<TInPort*>& list, std::size_t capacity) const {
    TInPort::Walk walk{&list, capacity, {}};
    TInPort::CollectTargetsOf(this, walk);
}

void TOutPort::MarkTargetsChanged() {
    std::vector<TInPort*> targets;
    // The targets are gathered completely before the first one is marked.
    CollectTargets(targets, TInPort::kMaxTargets);
    for (TInPort* target : targets) {
        target->MarkChanged();
    }
}

// ---------------------------------------------------------------------------------------------
// State

void TOutPort::Mute() {
    if (IsMuted()) {
        return;
    }
    // The flag is set before the module is muted, so a call that comes back to this output returns
    // at the check above.
    mFlags |= kMuted;
    mpMod->UpdateStructureView(kViewRedraw);
    if (TSModul* module = MutedWith(*this)) {
        module->Mute();
    }
    MarkTargetsChanged();
}

void TOutPort::Unmute() {
    if (!IsMuted()) {
        return;
    }
    mFlags &= ~kMuted;
    mpMod->UpdateStructureView(kViewRedraw);
    if (TSModul* module = MutedWith(*this)) {
        module->Unmute();
    }
    MarkTargetsChanged();
}

void TOutPort::SetName(const TStr& name) {
    // The controller is told only when MirrorName reports true.
    if (MirrorName(*this, name)) {
        if (DocumentObserver* controller = ControllerOf(mpMod)) {
            controller->OutPortRenamed(this);
        }
    }
}

void TOutPort::SetInfo(const TStr& info) {
    MirrorInfo(*this, info);
}

void TOutPort::SetMonoKind() {
    if (TakesMonoKind(*this)) {
        MirrorKind(*this, &MonoKindOf);
    }
}

void TOutPort::SetPolyKind() {
    if (TakesPolyKind(*this)) {
        MirrorKind(*this, &PolyKindOf);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

int TOutPort::GetIndex() const {
    for (int i = 0; i < mpMod->mNumOutPorts; ++i) {
        if (mpMod->mppOutPort[i] == this) {
            return i;
        }
    }
    // Reached when the module's array does not hold this port; callers must expect -1.
    return -1;
}

int TOutPort::GetTerminalChildIndex() const {
    if (!mpMod->IsStructure()) {
        return -1;
    }
    const int index = GetIndex();
    // The n-th output of a structure belongs to the n-th Out terminal, so the output's own index
    // is the search key.
    return index >= 0 ? mpMod->FindTerminalChild(MT_Out, index) : -1;
}

bool TOutPort::FollowsConnection() const {
    return IsVariableKind() || mpMod->IsStructure();
}

// The structure test comes first because such a port's own kind is not consulted. A missing
// terminal or a signal kind that is neither event nor audio makes both IsEvent and IsAudio false,
// so one is not the negation of the other.
bool TOutPort::IsEvent() const {
    if (mpMod->IsStructure()) {
        const int t = GetTerminalChildIndex();
        return t >= 0 && mpMod->mppChild[t]->mSignalKind == TSModul::kSignalEvent;
    }
    if (IsVariableKind()) {
        return mpMod->mSignalKind == TSModul::kSignalEvent;
    }
    return IsEventKind(mKind);
}

bool TOutPort::IsAudio() const {
    if (mpMod->IsStructure()) {
        const int t = GetTerminalChildIndex();
        return t >= 0 && mpMod->mppChild[t]->mSignalKind == TSModul::kSignalAudio;
    }
    if (IsVariableKind()) {
        return mpMod->mSignalKind == TSModul::kSignalAudio;
    }
    return IsAudioKind(mKind);
}

bool TOutPort::FeedsEvents() const {
    for (int i = 0; i < mNumConnections; ++i) {
        const TInPort* input = mppInPort[i];
        if (input != nullptr &&
            (input->IsEvent() || (!input->FollowsConnection() && IsEventKind(input->mKind)))) {
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Records

void TOutPort::Write(TInOut& out) {
    // The default flags are worked out afresh on each write by comparing with the type's texts.
    // Without a record both stay clear, and the texts are written out.
    mFlags &= ~(kDefaultName | kDefaultInfo);
    const TModDat* data = mpMod->GetModDat();
    if (data != nullptr && data->recordsPresent != 0) {
        if (const TOutPortData* record = GetPortData()) {
            if (mName == TextOf(record->name)) {
                mFlags |= kDefaultName;
            }
            if (mInfo == TextOf(record->info)) {
                mFlags |= kDefaultInfo;
            }
        }
    }
    portrecord::WriteHead(out, kClassTag, kRecordVersion);
    out << static_cast<int>(mKind) << static_cast<int>(mSlot) << static_cast<int>(mFlags & ~kDisabled);
    // The flags just written tell Read whether a text follows, so these conditions must match the
    // ones there.
    if ((mFlags & kDefaultName) == 0) {
        out << mName;
    }
    if ((mFlags & kDefaultInfo) == 0) {
        out << mInfo;
    }
    portrecord::WriteEnd(out);
}

// Everything is read into locals and assigned at the end, so a record that throws leaves the port
// as it was.
void TOutPort::Read(TInOut& in) {
    using portrecord::ReadInt;
    portrecord::ReadHead(in, kClassTag, kRecordVersion);
    int32_t kind = ReadInt(in);
    const int32_t slot = ReadInt(in);
    // Records of these versions hold three more integers before the flags. They must be consumed,
    // or the flags would be read from the wrong place.
    if (mpMod->mFileVersion < 120) {
        for (int i = 0; i < 3; ++i) {
            ReadInt(in);
        }
    }
    const uint32_t flags = static_cast<uint32_t>(ReadInt(in)) & ~kDisabled;
    // A name or info marked as the default is the port's default text (a structure's ports get
    // theirs from no other place).
    const TOutPortData* record = GetPortData();
    // The default text is used only if the type has a record; otherwise the current name stays.
    TStr name = (flags & kDefaultName) != 0 && record != nullptr ? TextOf(record->name) : mName;
    TStr info = (flags & kDefaultInfo) != 0 && record != nullptr ? TextOf(record->info) : mInfo;
    if ((flags & kDefaultName) == 0) {
        in >> name;
    }
    if ((flags & kDefaultInfo) == 0) {
        in >> info;
    }
    portrecord::CheckRead(in);
    portrecord::ReadEnd(in);
    // The Gate's output is always a polyphonic event output.
    if (mpMod->mType == MT_Gate) {
        kind = PK_PolyEvent;
    }
    // The check runs on the plain integer before the cast, and after the Gate's kind was replaced,
    // so a Gate's stored kind cannot fail it.
    if (!IsValidPortKind(kind)) {
        ThrowMessageId(portrecord::kMsgNotValidFile);
    }
    // Module types whose stored output names are not kept.
    if (DropsStoredOutputNames(mpMod->mType)) {
        name = TStr();
    }
    mKind = static_cast<PortKind>(kind);
    mSlot = slot;
    mFlags = flags;
    mName = name;
    mInfo = info;
}

void TOutPort::CreateView(StructureView& view) {
    mpView = CreatePortView(view, *mpMod, false, GetIndex());
}
