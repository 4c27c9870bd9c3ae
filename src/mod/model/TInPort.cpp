/*
 * Keeps one input of a module wired to at most one output and answers where its signal comes from
 * and where it goes. Connect and Disconnect keep four things in step: the source pointer, the
 * wire, the stored child and output indices, and the connection list of the output. FindSource
 * walks upstream through pass-through modules to the real producer, while CollectTargets walks
 * downstream to the real consumers, which are then flagged for a rebuild. ReadBody restores only
 * the stored indices, so a freshly read input can have indices but no source pointer until Connect
 * runs.
 */
#include "TInPort.h"

#include "PortRecord.h"
#include "PortSides.h"
#include "TCopyMap.h"
#include "TEnsemble.h"
#include "TInOut.h"
#include "TInstr.h"
#include "TMessageText.h"
#include "TOutPort.h"
#include "TSModul.h"
#include "DocumentObserver.h"
#include "ViewCommands.h"
#include "Wire.h"

#include <algorithm>
#include <cstring>

namespace {

using namespace portsides;

// The most hops that one source resolution follows; a longer chain is a loop.
constexpr int kMaxSourceHops = 1 << 16;

} // namespace

TInPort::TInPort(TSModul* module) : mpMod(module) {}

TInPort::~TInPort() {
    if (mpSource != nullptr) {
        Disconnect(mpSource);
    }
    // A source whose index is unknown (-1) is not removed by Disconnect: the output must not keep
    // this input.
    if (mpSource != nullptr) {
        DetachFrom(mpSource);
    }
    // ReadBody may have handed the ensemble a multi-source record that refers to this input, so
    // the entry has to go before the input does.
    if (mpMod->mpEnsemble != nullptr) {
        mpMod->mpEnsemble->ForgetMultiSource(this);
    }
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TInPort::InitFromPortData(const TInPortData* record) {
    if (record == nullptr) {
        return;
    }
    // Text that has been changed survives: it is replaced only while it still counts as the
    // default or where the record forbids editing.
    if ((mFlags & kDefaultName) != 0 || record->nameEditable == 0) {
        mName = TextOf(record->name);
    }
    if ((mFlags & kDefaultInfo) != 0 || record->infoEditable == 0) {
        mInfo = TextOf(record->info);
    }
    mKind = static_cast<PortKind>(record->kind);
    mSlot = record->slot;
}

int TInPort::SetDefaultLabel() {
    const int i = GetIndex();
    const int inputs = mpMod->mNumInPorts;
    switch (mpMod->mType) {
    case MT_Selector:
    case MT_RouterMTo1:
        if (i >= 1) {
            // The width follows the highest label. With 11 inputs the labels run from 0 to 9 and
            // need one digit; a twelfth input gets label 10, so all of them are padded to two
            // places.
            mName = inputs <= 11 ? TStr("%d", i - 1) : TStr("%2d", i - 1);
            return 1;
        }
        return 0;
    case MT_Crossfade:
        if (i >= 1) {
            // Inputs after the first come in pairs, one for each end of a fade. Index 3 gives (3 -
            // 1) / 2 = 1 and is odd, so "1 0"; index 4 gives 3 / 2 = 1 and is even, so "1 1". Up
            // to 21 inputs make ten pairs, 0 to 9, which fit one digit.
            const char* end = (i % 2) != 0 ? "0" : "1";
            mName = inputs <= 21 ? TStr("%d %s", (i - 1) / 2, end) : TStr("%2d %s", (i - 1) / 2, end);
            return 1;
        }
        return 0;
    case MT_Relay:
    case MT_Router:
        if (i == 1) {
            mName = "1";
            return 1;
        }
        if (i == 2) {
            mName = "0";
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

int TInPort::GetIndex() const {
    for (int i = 0; i < mpMod->mNumInPorts; ++i) {
        if (mpMod->mppInPort[i] == this) {
            return i;
        }
    }
    return -1;
}

bool TInPort::FollowsConnection() const {
    return IsVariableKind() || mpMod->IsStructure();
}

bool TInPort::IsEvent() const {
    // Structures are asked first because their own signal kind does not count here: each input
    // takes the kind of the In terminal behind it, and an input without a terminal is no event.
    if (mpMod->IsStructure()) {
        const int t = GetTerminalChildIndex();
        return t >= 0 && mpMod->mppChild[t]->mSignalKind == TSModul::kSignalEvent;
    }
    if (IsVariableKind()) {
        return mpMod->mSignalKind == TSModul::kSignalEvent;
    }
    return false;
}

int TInPort::GetTerminalChildIndex() const {
    if (!mpMod->IsStructure()) {
        return -1;
    }
    const int index = GetIndex();
    return index >= 0 ? mpMod->FindTerminalChild(MT_In, index) : -1;
}

// ---------------------------------------------------------------------------------------------
// Connection

bool TInPort::CanConnectFrom(const TOutPort* output) const {
    if (output == nullptr || output->mpMod == mpMod) {
        return false;
    }
    // An event output may feed either kind of input and an audio input takes either kind of
    // signal, so only audio into a non-audio input gets past this test.
    if (IsEventKind(output->mKind) || IsAudioKind(mKind)) {
        return true;
    }
    // An audio signal into an event input: only where the kind follows the connection and the
    // input does not carry events now.
    return FollowsConnection() && !IsEvent();
}

int TInPort::ConnectFrom(TOutPort* output) {
    return Connect(output, true);
}

int TInPort::Connect(TOutPort* output, bool checkPolyphony) {
    if (output == nullptr || !CanConnectFrom(output)) {
        return 1;
    }
    // Refused on this side too, so that the input never points at an output that does not list it.
    if (output->IsFull() && output != mpSource) {
        MessageOkId(kMsgTooManyWires);
        return 1;
    }

    // A null result means that no hold was in force, and only then is it released below. A hold
    // taken by an outer caller therefore outlasts this call.
    TSModul* previousOwner = mpMod->HoldUpdateOwner(true);
    if (mpSource != nullptr) {
        Disconnect(mpSource);
        // Disconnect returns without doing anything while the source child index is -1, for
        // instance when the module had no parent at connection time. DetachFrom does not look at
        // the index.
        if (mpSource != nullptr) {
            DetachFrom(mpSource);
        }
    }
    if (previousOwner == nullptr) {
        mpMod->HoldUpdateOwner(false);
    }

    mpSource = output;
    // A wire from a Voice Spreader is drawn from the output that feeds the spreader.
    TOutPort* wireOutput = output;
    const TSModul* source = output->mpMod;
    if (source->IsVoiceSpreader() && source->mNumInPorts > 0 && source->mppInPort[0] != nullptr &&
        source->mppInPort[0]->mpSource != nullptr) {
        wireOutput = source->mppInPort[0]->mpSource;
    }
    // The input owns the wire: Disconnect and DetachFrom delete it. Only the drawing starts at the
    // spreader's feeder; the source pointer, the indices and the connection list all refer to the
    // output passed in.
    mpWire = new Wire(this, wireOutput);
    mSourceChild = mpMod->mpParent != nullptr ? mpMod->mpParent->IndexOfChild(source) : -1;
    mSourceOutput = output->GetIndex();
    output->AddConnection(this, mpWire);
    // Needed even after Disconnect has marked the old targets: Disconnect clears kInvalidPoly
    // after its marking, and a Switch input that carries this flag leads to no targets.
    MarkTargetsChanged();

    // A Voice Spreader takes polyphonic signals by design of this check, and a module without
    // voice memory is left out unless it is an Instrument.
    if (checkPolyphony && !mpMod->IsVoiceSpreader() &&
        (mpMod->mpMem != nullptr || mpMod->mType == MT_Instrument)) {
        CheckPolyphony();
    }
    return 0;
}

void TInPort::Disconnect(TOutPort* output) {
    if (output == nullptr || mSourceChild == -1) {
        return;
    }
    // Kept in a local because the member is cleared before the output is told.
    TOutPort* source = mpSource;
    if (source == nullptr) {
        // Only the stored indices of a wire not yet made.
        mSourceChild = mSourceOutput = -1;
        return;
    }
    MarkTargetsChanged();
    Wire* wire = mpWire;
    // All links are cleared before RemoveConnection and the delete, so code reached from there
    // already finds this input unconnected.
    mpSource = nullptr;
    mpWire = nullptr;
    mSourceChild = mSourceOutput = -1;
    source->RemoveConnection(this);
    delete wire;
    if (mpMod->mType == MT_AudioOut) {
        if (DocumentObserver* controller = ControllerOf(mpMod)) {
            controller->CallBridgeDevice(1, mSlot, 1);
        }
        // Has to follow the clearing of mpSource: the scan looks for inputs still fed by this
        // source and would otherwise find this one.
        ReleaseMonitoredSource(source);
    }
    // Without a source there is no polyphony conflict left, so the mark and its display go too.
    if ((mFlags & kInvalidPoly) != 0) {
        mFlags &= ~kInvalidPoly;
        mpMod->UpdateStructureView(kViewRedraw);
    }
}

void TInPort::ReleaseMonitoredSource(TOutPort* source) const {
    const TSModul* module = mpMod;
    if (!module->IsMonitored() || !source->IsDisabled() || source->mpMod->mType == MT_AudioIn) {
        return;
    }
    // One remaining mono audio input on the same source is enough to keep that source switched
    // off.
    for (int i = 0; i < module->mNumInPorts; ++i) {
        const TInPort* input = module->mppInPort[i];
        if (input != nullptr && input->mKind == PK_MonoAudio && input->mpSource == source) {
            return;
        }
    }
    source->ClearDisabled();
}

// Unlike Disconnect, this works with a source child index of -1 and insists on the exact output.
// It marks no targets, leaves kInvalidPoly as it is and asks for no redraw.
void TInPort::DetachFrom(TOutPort* output) {
    if (output == nullptr || mpSource != output) {
        return;
    }
    Wire* wire = mpWire;
    mpSource = nullptr;
    mpWire = nullptr;
    mSourceChild = mSourceOutput = -1;
    output->RemoveConnection(this);
    delete wire;
}

int TInPort::Reconnect(TOutPort* oldOutput, TOutPort* newOutput) {
    // The old wire goes first, so if the new output is then refused the input stays unconnected.
    Disconnect(oldOutput);
    return ConnectFrom(newOutput);
}

int TInPort::InsertBetween(TOutPort* oldOutput, TOutPort* newOutput, TInPort* other) {
    if (other != nullptr) {
        // Done while this input still holds its own place on the old output, so that output needs
        // one more free place for the moment. The result is not passed on; the return value speaks
        // only for the second connection.
        other->ConnectFrom(oldOutput);
    }
    Disconnect(oldOutput);
    return ConnectFrom(newOutput);
}

// ---------------------------------------------------------------------------------------------
// State

void TInPort::Mute() {
    if ((mFlags & kMuted) != 0) {
        return;
    }
    mFlags |= kMuted | kChanged;
    mpMod->UpdateStructureView(kViewRedraw);
    // The early return above means that the module is muted along only when the state of the input
    // really changes.
    if (TSModul* module = MutedWith(*this)) {
        module->Mute();
    }
}

void TInPort::Unmute() {
    if ((mFlags & kMuted) == 0) {
        return;
    }
    mFlags &= ~kMuted;
    mFlags |= kChanged;
    mpMod->UpdateStructureView(kViewRedraw);
    if (TSModul* module = MutedWith(*this)) {
        module->Unmute();
    }
}

void TInPort::SetName(const TStr& name) {
    // The controller hears of a rename only when MirrorName reports true.
    if (MirrorName(*this, name)) {
        if (DocumentObserver* controller = ControllerOf(mpMod)) {
            controller->InPortRenamed(this);
        }
    }
}

void TInPort::SetInfo(const TStr& info) {
    MirrorInfo(*this, info);
}

void TInPort::SetMonoKind() {
    if (TakesMonoKind(*this)) {
        MirrorKind(*this, &MonoKindOf);
    }
}

void TInPort::SetPolyKind() {
    if (TakesPolyKind(*this)) {
        MirrorKind(*this, &PolyKindOf);
    }
}

// ---------------------------------------------------------------------------------------------
// Resolution

TOutPort* TInPort::FindSource(bool skipMuted) const {
    const TInPort* input = this;
    for (int hop = 0; hop < kMaxSourceHops; ++hop) {
        // Tested again on every hop, so a muted input anywhere along the chain cuts the signal,
        // not just the one asked.
        if (skipMuted && (input->mFlags & kUnconnectedMask) != 0) {
            return nullptr;
        }
        TOutPort* output = input->mpSource;
        if (output == nullptr || (skipMuted && output->IsMuted())) {
            return nullptr;
        }
        const TSModul* module = output->mpMod;
        const TInPort* next = nullptr;
        if (module->IsStructure()) {
            // Through the Out terminal inside that stands for the output.
            const int t = module->FindTerminalChild(MT_Out, output->GetIndex());
            if (t < 0) {
                return nullptr;
            }
            const TSModul* terminal = module->mppChild[t];
            next = terminal->mNumInPorts > 0 ? terminal->mppInPort[0] : nullptr;
        } else if (module->mType == MT_Switch) {
            for (int i = 0; i < module->mNumInPorts && next == nullptr; ++i) {
                const TInPort* candidate = module->mppInPort[i];
                if (candidate != nullptr && candidate->IsSelected()) {
                    next = candidate;
                }
            }
        } else if (module->mType == MT_In) {
            const TSModul* parent = module->mpParent;
            const int index = module->mTerminalIndex;
            if (parent != nullptr && index >= 0 && index < parent->mNumInPorts) {
                next = parent->mppInPort[index];
            }
        } else if (module->mType == MT_Receive) {
            const TSModul* send =
                module->mpInstr != nullptr ? module->mpInstr->FindSendByName(module->mSendName) : nullptr;
            if (send != nullptr && send->mNumInPorts > 0) {
                next = send->mppInPort[0];
            }
        } else {
            if (skipMuted && module->IsInactivityCandidate()) {
                return nullptr;
            }
            return output;
        }
        if (next == nullptr) {
            return nullptr;
        }
        input = next;
    }
    return nullptr; // a loop of terminals, Switches or Send/Receive pairs
}

void TInPort::ResolveSource() {
    // Cleared first, so that an early exit leaves no stale source or memory behind.
    mpResolvedSource = nullptr;
    mpResolvedMem = nullptr;
    if ((mFlags & kUnconnectedMask) != 0) {
        return;
    }
    mpResolvedSource = FindSource(true);
    if (mpResolvedSource != nullptr) {
        mpResolvedMem = mpResolvedSource->mpMod->mpMem;
    }
}

void TInPort::CollectTargets(std::vector<TInPort*>& list, std::size_t capacity) const {
    Walk walk{&list, capacity, {}};
    CollectTargets(walk);
}

// The path holds only the outputs between the start and here, and each is removed on the way back.
// This cuts loops but not repeats: a target reached over two separate routes is listed twice.
void TInPort::CollectTargetsOf(const TOutPort* output, Walk& walk) {
    if (output == nullptr || std::find(walk.path.begin(), walk.path.end(), output) != walk.path.end()) {
        return;
    }
    walk.path.push_back(output);
    for (int i = 0; i < output->mNumConnections; ++i) {
        if (output->mppInPort[i] != nullptr) {
            output->mppInPort[i]->CollectTargets(walk);
        }
    }
    walk.path.pop_back();
}

void TInPort::CollectTargets(Walk& walk) const {
    const TSModul* module = mpMod;
    auto firstOutput = [](const TSModul* m) -> const TOutPort* {
        return m->mNumOutPorts > 0 ? m->mppOutPort[0] : nullptr;
    };
    if (module->IsStructure()) {
        const int index = GetIndex();
        // Goes through all In terminals with this index, whereas the upstream lookup settles for
        // the one that FindTerminalChild returns.
        for (int i = 0; index >= 0 && module->mppChild != nullptr && i < module->mNumChildren; ++i) {
            const TSModul* child = module->mppChild[i];
            if (child != nullptr && child->mType == MT_In && child->mTerminalIndex == index) {
                CollectTargetsOf(firstOutput(child), walk);
            }
        }
        return;
    }
    switch (module->mType) {
    case MT_Switch:
        // A Switch input that is muted, invalid, disabled or not selected passes nothing on, so
        // nothing behind it depends on it.
        if ((mFlags & (kUnconnectedMask | kNotSelected)) == 0) {
            CollectTargetsOf(firstOutput(module), walk);
        }
        return;
    case MT_Out: {
        const TSModul* parent = module->mpParent;
        const int index = module->mTerminalIndex;
        if (parent != nullptr && index >= 0 && index < parent->mNumOutPorts) {
            CollectTargetsOf(parent->mppOutPort[index], walk);
        }
        return;
    }
    case MT_Send:
        if (module->mpInstr != nullptr) {
            // One Send can feed several Receives: n counts through the matches until the lookup
            // returns null.
            for (int n = 0;; ++n) {
                const TSModul* receive = module->mpInstr->FindTerminalByLabel(module->mName, n);
                if (receive == nullptr) {
                    break;
                }
                CollectTargetsOf(firstOutput(receive), walk);
            }
        }
        return;
    default:
        break;
    }
    // The capacity covers the whole list, including entries the caller put there before the walk.
    if (walk.list->size() >= walk.capacity) {
        MessageOkId(kMsgTooManyWires);
        return;
    }
    walk.list->push_back(const_cast<TInPort*>(this));
}

void TInPort::MarkTargetsChanged() {
    const int type = mpMod->mType;
    // A forwarding input is not marked itself; the flag goes to the inputs at the far end, whose
    // run-time connections depend on it.
    if (mpMod->IsStructure() || ForwardsInputs(type)) {
        std::vector<TInPort*> targets;
        CollectTargets(targets, kMaxTargets);
        for (TInPort* target : targets) {
            target->MarkChanged();
        }
    } else {
        MarkChanged();
    }
}

void TInPort::CheckPolyphony() {
    const bool wasInvalid = (mFlags & kInvalidPoly) != 0;
    mFlags &= ~kInvalidPoly;
    // Mutes are ignored here, so muting something on the way does not change whether the wire
    // counts as valid.
    const TOutPort* source = FindSource(false);
    // FindSource stops at a spreader as at any ordinary module, so the search restarts once from
    // the spreader's first input to judge the signal that feeds it.
    if (source != nullptr && source->mpMod->IsVoiceSpreader()) {
        const TSModul* spreader = source->mpMod;
        source = spreader->mNumInPorts > 0 && spreader->mppInPort[0] != nullptr
                     ? spreader->mppInPort[0]->FindSource(false)
                     : nullptr;
    }
    if (source != nullptr) {
        const TSModul* from = source->mpMod;
        const TInstr* fromInstr = from->mpInstr;
        // A polyphonic kind alone is not enough: an output in an instrument with one voice counts
        // as mono.
        const bool polySource = IsPolyKind(source->mKind) && !from->IsForcedMono() && fromInstr != nullptr &&
                                fromInstr->mVoices > 1;
        // Both ends must belong to the same instrument. A polyphonic signal that leaves its
        // instrument is invalid even at a polyphonic input.
        const bool takesIt = fromInstr == mpMod->mpInstr && IsPolyKind(mKind) && !mpMod->IsForcedMono();
        if (polySource && !takesIt) {
            mFlags |= kInvalidPoly;
        }
    }
    const bool isInvalid = (mFlags & kInvalidPoly) != 0;
    if (isInvalid != wasInvalid) {
        // An invalid input counts as unconnected at run time, so becoming valid calls for a
        // rebuild of the connection.
        if (!isInvalid) {
            mFlags |= kChanged;
        }
        mpMod->UpdateStructureView(kViewRedraw);
    }
}

// ---------------------------------------------------------------------------------------------
// Records

void TInPort::Write(TInOut& out, const TCopyMap* remap) {
    // The default flags are worked out afresh on each write, because they decide below whether the
    // texts are stored and tell the reader whether to expect them.
    mFlags &= ~(kDefaultName | kDefaultInfo);
    if (const TInPortData* record = GetPortData()) {
        if (mName == TextOf(record->name)) {
            mFlags |= kDefaultName;
        }
        if (mInfo == TextOf(record->info)) {
            mFlags |= kDefaultInfo;
        }
    }
    // Renumbering works on local copies, so writing a copied part leaves the indices of this input
    // alone.
    int32_t child = mSourceChild;
    int32_t output = mSourceOutput;
    if (remap != nullptr) {
        if (remap->root == mpMod) {
            child = output = -1; // the source lies outside the copied part
        } else if (remap->root == mpMod->mpParent) {
            child = remap->NewIndexOf(mSourceChild);
            if (child < 0) {
                child = output = -1;
            }
        }
    }
    portrecord::WriteHead(out, kClassTag, kRecordVersion);
    // ReadBody reads the fields in exactly this order, with the flags ahead of the texts they
    // govern.
    out << static_cast<int>(mKind) << static_cast<int>(mSlot) << static_cast<int>(child)
        << static_cast<int>(output) << static_cast<int>(mFlags);
    if ((mFlags & kDefaultName) == 0) {
        out << mName;
    }
    if ((mFlags & kDefaultInfo) == 0) {
        out << mInfo;
    }
    portrecord::WriteEnd(out);
}

void TInPort::Read(TInOut& in) {
    ReadBody(in, false, nullptr);
}

void TInPort::ReadOld(TInOut& in, std::vector<TSourceIndex>* sources) {
    ReadBody(in, true, sources);
}

// Everything is read into locals and the members are set only after the final checks, so a record
// that throws leaves the port as it was.
void TInPort::ReadBody(TInOut& in, bool old, std::vector<TSourceIndex>* sources) {
    using portrecord::ReadInt;
    portrecord::ReadHead(in, kClassTag, kRecordVersion);
    const int32_t kind = ReadInt(in);
    if (!IsValidPortKind(kind)) {
        ThrowMessageId(portrecord::kMsgNotValidFile);
    }
    // A stored slot above 0 becomes 0: the definition sets it later.
    const int32_t slot = std::min(ReadInt(in), 0);

    std::vector<TSourceIndex> pairs;
    if (old) {
        const int32_t n = ReadInt(in);
        if (n < 0 || n > kMaxStoredSources) {
            ThrowMessageId(portrecord::kMsgNotValidFile);
        }
        // One pair at a time, so that a count larger than the data allocates no more than is there.
        for (int32_t i = 0; i < n; ++i) {
            TSourceIndex pair;
            pair.child = ReadInt(in);
            pair.output = ReadInt(in);
            pairs.push_back(pair);
        }
    } else {
        TSourceIndex pair;
        pair.child = ReadInt(in);
        pair.output = ReadInt(in);
        pairs.push_back(pair);
    }
    // Records before version 120 hold three more numbers here; they must be read past or the flags
    // would come from the wrong place.
    if (mpMod->mFileVersion < 120) {
        for (int i = 0; i < 3; ++i) {
            ReadInt(in);
        }
    }
    uint32_t flags = static_cast<uint32_t>(ReadInt(in));
    // This bit is shared with kLateSource, so neither meaning survives loading.
    flags &= ~kVisited;
    // Only old records keep their stored polyphony mark; for newer ones it starts cleared.
    if (!old) {
        flags &= ~kInvalidPoly;
    }
    // A name or info marked as the default is the port's default text (a structure's ports get
    // theirs from no other place).
    const TInPortData* record = GetPortData();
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

    mKind = static_cast<PortKind>(kind);
    mSlot = slot;
    // Only the first pair stays in the port, and an old record with no pairs gives -1 for both. No
    // wire is made here; until one is, Disconnect just resets these indices.
    mSourceChild = pairs.empty() ? -1 : pairs[0].child;
    mSourceOutput = pairs.empty() ? -1 : pairs[0].output;
    mFlags = flags;
    mName = name;
    mInfo = info;
    if (old) {
        // A caller's list receives every pair, even none or a single one; the ensemble is told
        // only when there are at least two.
        if (sources != nullptr) {
            *sources = pairs;
        } else if (pairs.size() >= 2 && mpMod->mpEnsemble != nullptr) {
            mpMod->mpEnsemble->AddMultiSource(this, pairs);
        }
    }
}

void ReadInPortByVersion(TInOut& in, TInPort& port) {
    if (port.mpMod->mFileVersion >= 309) {
        port.Read(in);
    } else {
        port.ReadOld(in);
    }
}

void TInPort::CreateView(StructureView& view) {
    // The index is looked up at this moment, so the input should already be in its module's list;
    // otherwise -1 is passed.
    mpView = CreatePortView(view, *mpMod, true, GetIndex());
}
