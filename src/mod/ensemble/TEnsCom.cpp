/*
 * Keeps the ensemble's OSC connections, its list of gliding instruments, the learn selection and
 * the value-source links waiting for resolution. A received message enters at dispatch, which
 * either serves the members of the matching connection or queues the unknown address;
 * ProcessQueuedAddresses later turns queued addresses into connections. Shared arrays are changed
 * in a fixed order: the busy mark goes up, entries are written, the count is published, and the
 * mark goes down. Learn state changes run as commands, through the undo manager or directly.
 * Modules and sources are held as plain pointers, so ForgetModule and ForgetSource must run before
 * one is destroyed.
 */
#include "TEnsCom.h"

#include "AudioProcessingLink.h"
#include "ModuleCommands.h"
#include "TreeWalk.h"
#include "ModuleTypeId.h"
#include "OscCommands.h"
#include "SrcVarConnection.h"
#include "TEnsemble.h"
#include "TMessageText.h"
#include "TModuleMem.h"
#include "TOSCPortManager.h"
#include "TSModul.h"
#include "TSrcVar.h"
#include "UndoManager.h"

#include <algorithm>
#include <cstring>

TEnsCom::TEnsCom(TEnsemble* ensemble) : mpEnsemble(ensemble) {}

// The slots own their connections. No block hold is taken here, so dispatching must have ended
// before destruction.
TEnsCom::~TEnsCom() {
    for (auto& slot : mConnections)
        delete slot.exchange(nullptr);
}

bool TEnsCom::IsGliding(const TSModul* module) const {
    // The acquire load pairs with the release store of the count, so the entries below it are
    // visible here.
    const int32_t count = mCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        if (mGliding[i].load(std::memory_order_acquire) == module) return true;
    return false;
}

bool TEnsCom::AddGlidingInstrument(TSModul* module) {
    if (module == nullptr) {
        return false;
    }
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        // A module already listed counts as success, even when the list is full.
        if (mGliding[i].load(std::memory_order_relaxed) == module) {
            return true;
        }
    }
    if (count >= kMaxGliding) {
        return false;
    }
    mBusy.store(true, std::memory_order_release);
    // The entry is written before the count that exposes it. With two entries, the module goes to
    // index 2 and the count then becomes 3, so a reader never takes index 2 as valid while it is
    // still empty.
    mGliding[count].store(module, std::memory_order_relaxed);
    mCount.store(count + 1, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
    return true;
}

// Finds the module by a linear search and closes the gap behind it. A module that is not listed
// leaves flag and count untouched.
void TEnsCom::RemoveGlidingInstrument(const TSModul* module) {
    const int32_t count = mCount.load(std::memory_order_relaxed);
    for (int32_t i = 0; i < count; ++i) {
        if (mGliding[i].load(std::memory_order_relaxed) != module) {
            continue;
        }
        // The audio thread removes finished glides itself (the busy flag is clear then, and it walks
        // from the end); the flag is only raised when nobody has raised it.
        const bool raised = !mBusy.exchange(true, std::memory_order_acq_rel);
        // Shifting keeps the order: removing B from A, B, C moves C to index 1, clears index 2 and
        // sets the count to 2. A walk from the end has already visited the entries that move.
        for (int32_t j = i + 1; j < count; ++j) {
            mGliding[j - 1].store(mGliding[j].load(std::memory_order_relaxed), std::memory_order_relaxed);
        }
        mGliding[count - 1].store(nullptr, std::memory_order_relaxed);
        mCount.store(count - 1, std::memory_order_release);
        // Only the call that raised the flag lowers it; otherwise a change in progress elsewhere
        // would lose its mark too early.
        if (raised) {
            mBusy.store(false, std::memory_order_release);
        }
        return;
    }
}

void TEnsCom::ClearGliding() {
    mBusy.store(true, std::memory_order_release);
    for (auto& entry : mGliding) {
        entry.store(nullptr, std::memory_order_relaxed);
    }
    mCount.store(0, std::memory_order_release);
    mBusy.store(false, std::memory_order_release);
}

// The count may have shrunk since the caller read it, so a stale index answers null and callers
// must check for that.
TSModul* TEnsCom::GetGliding(int32_t index) const {
    if (index < 0 || index >= mCount.load(std::memory_order_acquire)) {
        return nullptr;
    }
    return mGliding[index].load(std::memory_order_acquire);
}

// ---------------------------------------------------------------------------------------------
// OSC connections

bool OscConnection::HasMember(const TSModul* module) const {
    // The count is read once, so the search and the comparison use the same end even if the member
    // count changes meanwhile.
    const int32_t count = GetMemberCount();
    return std::find(mMembers.begin(), mMembers.begin() + count, module) != mMembers.begin() + count;
}

bool OscConnection::AddMember(TSModul* module) {
    if (module == nullptr) return false;
    // Tested before the capacity, so adding an existing member to a full connection still
    // succeeds.
    if (HasMember(module)) return true;
    const int32_t count = GetMemberCount();
    if (count >= kMaxMembers) return false;
    // A counter rather than a flag: the connection stays busy until every overlapping change has
    // finished.
    mBusy.fetch_add(1, std::memory_order_acq_rel);
    mMembers[count] = module;
    mCount.store(count + 1, std::memory_order_release);
    mBusy.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void OscConnection::RemoveMember(const TSModul* module) {
    const int32_t count = GetMemberCount();
    const auto end = mMembers.begin() + count;
    const auto found = std::find(mMembers.begin(), end, module);
    if (found == end) return;
    mBusy.fetch_add(1, std::memory_order_acq_rel);
    // Closes the gap from the left, which std::copy allows for overlapping ranges because the
    // destination starts before the source. The last slot is then a duplicate and is cleared.
    std::copy(found + 1, end, found);
    mMembers[count - 1] = nullptr;
    mCount.store(count - 1, std::memory_order_release);
    mBusy.fetch_sub(1, std::memory_order_acq_rel);
}

// Does not look for an existing connection of the same name. Callers check first, because lookup
// and dispatch stop at the first match and a second one would get no messages.
OscConnection* TEnsCom::AddConnection(const TStr& name, int32_t argumentCount) {
    for (auto& slot : mConnections) {
        if (slot.load(std::memory_order_acquire) != nullptr) continue;
        auto* connection = new OscConnection(name, argumentCount);
        // Stored only after construction has finished; the release store makes the whole object
        // visible to a thread that loads the slot with acquire.
        slot.store(connection, std::memory_order_release);
        // A plain integer, unlike the slots: the dispatch path goes by the slots and does not read
        // this count.
        ++mConnectionCount;
        return connection;
    }
    MessageOkId(kMsgTooManyConnections);
    return nullptr;
}

OscConnection* TEnsCom::EnsureConnection(const TStr& name, int32_t argumentCount) {
    if (OscConnection* connection = FindConnection(name)) return connection;
    return AddConnection(name, argumentCount);
}

OscConnection* TEnsCom::FindConnection(const TStr& name) const {
    for (const auto& slot : mConnections) {
        const OscConnection* connection = slot.load(std::memory_order_acquire);
        if (connection != nullptr && connection->GetName() == name)
            return const_cast<OscConnection*>(connection);
    }
    return nullptr;
}

// A pointer that is in no slot is ignored and not deleted, so a repeated call with an old pointer
// does no second delete.
void TEnsCom::RemoveConnection(OscConnection* connection) {
    if (connection == nullptr) return;
    bool found = false;
    for (auto& slot : mConnections) {
        if (slot.load(std::memory_order_acquire) != connection) continue;
        // The slot is emptied before the hold below, so a dispatch that starts later cannot find
        // the connection and only one already running has to be waited out.
        slot.store(nullptr, std::memory_order_release);
        --mConnectionCount;
        found = true;
    }
    if (!found) return;
    // The audio thread may be serving it: deleted only while no block runs.
    TBlockHold hold(mpEnsemble);
    delete connection;
}

// The returned pointers still belong to the slots and become invalid once RemoveConnection is
// called for them.
std::vector<OscConnection*> TEnsCom::FindConnectionsOf(const TSModul* module) const {
    std::vector<OscConnection*> found;
    for (const auto& slot : mConnections) {
        OscConnection* connection = slot.load(std::memory_order_acquire);
        if (connection != nullptr && connection->HasMember(module)) found.push_back(connection);
    }
    return found;
}

std::vector<TStr> TEnsCom::GetConnectionNames() const {
    std::vector<TStr> names;
    for (const auto& slot : mConnections)
        if (const OscConnection* connection = slot.load(std::memory_order_acquire))
            names.push_back(connection->GetName());
    // Slot order depends on which slots were free, so the names are sorted by their bytes; upper
    // case comes before lower case.
    std::sort(names.begin(), names.end(),
              [](const TStr& a, const TStr& b) { return std::strcmp(a.GetText(), b.GetText()) < 0; });
    return names;
}

// ---------------------------------------------------------------------------------------------
// Received messages

bool TEnsCom::StartOsc() {
    TOSCPortManager* ports = mpEnsemble != nullptr ? mpEnsemble->GetOSCPortManager() : nullptr;
    if (ports == nullptr) return false;
    // A running port manager is stopped through StopOsc, which also takes this listener off, so a
    // restart does not register it twice.
    if (ports->isOpen()) StopOsc();
    if (!ports->start()) return false;
    // The listener is added only after a successful start; a failed start leaves nothing
    // registered by this call.
    if (IOscNetwork* network = ports->GetNetwork()) network->AddEnsembleListener(this);
    return true;
}

void TEnsCom::StopOsc() {
    TOSCPortManager* ports = mpEnsemble != nullptr ? mpEnsemble->GetOSCPortManager() : nullptr;
    if (ports == nullptr) return;
    ports->stop();
    if (IOscNetwork* network = ports->GetNetwork()) network->RemoveEnsembleListener(this);
}

// Called from dispatch for an address without a connection. It only fills a ring entry; making the
// connection allocates and may show a message, which is left to ProcessQueuedAddresses.
void TEnsCom::QueueAddress(const char* address, int32_t argumentCount) {
    mQueued.Push([&](QueuedAddress& entry) {
        CopyBoundedText(entry.name, sizeof entry.name, address);
        entry.argumentCount = argumentCount;
    });
}

int32_t TEnsCom::ProcessQueuedAddresses() {
    int32_t made = 0;
    mQueued.Drain([&](const QueuedAddress& entry) {
        const TStr name(static_cast<const char*>(entry.name));
        // An address can be queued several times before this runs. The first entry makes the
        // connection and the later ones are dropped here because the name is now found.
        if (FindConnection(name) != nullptr || mConnectionCount > kMaxLearnt) return;
        // Testing the limit here keeps AddConnection from showing its own message for every
        // repeat. With 63 connections the address is learnt; with 64 it goes to the refused list
        // instead.
        if (mConnectionCount < kMaxConnections) {
            if (AddConnection(name, entry.argumentCount) != nullptr) ++made;
        } else if (std::find(mRefused.begin(), mRefused.end(), entry.name) == mRefused.end()) {
            // Once per address: the same sender repeats its message many times a second.
            mRefused.emplace_back(entry.name);
            MessageOkId(kMsgTooManyConnections);
        }
    });
    return made;
}

// The realtime address is handled first and never looked up among the connections. For other
// addresses the first slot with an equal name is served.
bool TEnsCom::dispatch(const OscValues& message, bool& parseError) {
    parseError = false;
    if (message.address == nullptr) return false;
    if (std::strcmp(message.address, "/__REALTIME") == 0) {
        // Without an argument there is no status to act on, yet the message counts as handled.
        if (message.count == 0) return true;
        float status = 0.0f;
        if (!message.Read(0, status)) {
            parseError = true;
            return true;
        }
        HandleRealtime(static_cast<int32_t>(status));
        return true;
    }
    // The texts are compared directly instead of through FindConnection, which would need a TStr
    // built for each message.
    const OscConnection* connection = nullptr;
    for (const auto& slot : mConnections) {
        const OscConnection* c = slot.load(std::memory_order_acquire);
        if (c != nullptr && std::strcmp(c->GetName().GetText(), message.address) == 0) {
            connection = c;
            break;
        }
    }
    if (connection == nullptr) {
        // Only messages with arguments are learnt, since a connection records the argument count
        // of the message that created it.
        if (message.count > 0) QueueAddress(message.address, message.count);
        return false;
    }
    // A message that arrives while members are being changed is dropped for this connection, not
    // kept for later.
    if (connection->IsBusy()) return false;
    const int32_t members = connection->GetMemberCount();
    // A parse error ends the loop: members before it have already taken the message, those after
    // it get nothing.
    for (int32_t i = 0; i < members && !parseError; ++i) {
        TSModul* module = connection->GetMember(i);
        if (module != nullptr) ServeMember(module, message, parseError);
    }
    return false;
}

// The module type and the argument count decide what happens. An OSC receive module sends
// arguments to its outputs; for others one argument sets the source's value and three form a MIDI
// message. Other counts are ignored.
void TEnsCom::ServeMember(TSModul* module, const OscValues& message, bool& parseError) {
    TSrcVar* source = module->mpSrcVar;
    if (source == nullptr || source->mpOscTable == nullptr) return;
    const int32_t n = message.count;
    float value = 0.0f;
    if (module->mType == MT_OscReceive) {
        TModuleMem* mem = module->mpMem;
        if (mem == nullptr) return;
        // Bounded by the ports and by the module memory, and in the loop also by the arguments.
        // With 4 ports, 3 memory outputs and 2 arguments, outputs 0 and 1 are written and output 2
        // keeps its value.
        const int32_t outputs = std::min<int32_t>(module->mNumOutPorts, mem->mNumOut);
        for (int32_t j = 0; j < outputs && j < n; ++j) {
            // Outputs before the unreadable argument have already been sent and are not taken
            // back.
            if (!message.Read(j, value)) {
                parseError = true;
                return;
            }
            mem->SetOutputAndSend(j, value, j);
        }
        return;
    }
    if (n == 1) {
        if (!message.Read(0, value)) {
            parseError = true;
            return;
        }
        source->SetNormalizedValue(value, false);
    } else if (n == 3) {
        // All three are read before any is used, so an instrument never receives a partly read
        // message. A module of another type reports a parse error too, but does nothing with valid
        // values.
        float words[3];
        for (int32_t j = 0; j < 3; ++j) {
            if (!message.Read(j, words[j])) {
                parseError = true;
                return;
            }
        }
        if (module->mType == MT_Instrument)
            module->HandleMidiMessage(static_cast<int32_t>(words[0]), static_cast<int32_t>(words[1]),
                                      words[2]);
    }
}

void TEnsCom::HandleRealtime(int32_t status) {
    IAudioProcessing* engine = GetAudioProcessing(mpEnsemble);
    TOSCPortManager* ports = mpEnsemble != nullptr ? mpEnsemble->GetOSCPortManager() : nullptr;
    if (engine == nullptr || ports == nullptr) return;
    const int32_t mode = ports->mNetworkSync;
    // Modes 2 and 4 take start, continue and stop; the clock tick below is taken in mode 4 alone.
    const bool follows = mode == 2 || mode == 4;
    switch (status) {
    case 248:
        if (mode == 4) {
            // The engine gets the tick only while audio runs, but the received mark is set either
            // way.
            if (engine->IsAudioRunning()) engine->HandleMidiSystemMessage(8, 0, 0);
            ports->mRealtimeReceived.store(true, std::memory_order_release);
        }
        break;
    case 250:
    case 251:
    case 252:
        // Start (from position 0), continue and stop, as the clock takes them from MIDI.
        if (follows) engine->HandleMidiSystemMessage(status - 240, 0, 0);
        break;
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Connection learning

namespace {

// Takes ownership of the command. The undo manager receives it when undoable; otherwise its steps
// run here in order and it is destroyed on return.
void Run(TEnsemble* ensemble, std::unique_ptr<BaseCommand> command, bool undoable) {
    if (undoable && ensemble != nullptr) {
        ensemble->GetUndoManager().Execute(std::move(command));
    } else {
        command->OnRecord();
        command->Do();
        command->OnDiscard();
    }
}

bool Selected(const std::vector<TSrcVar*>& selection, const TSrcVar* source) {
    return std::find(selection.begin(), selection.end(), source) != selection.end();
}

} // namespace

void TEnsCom::AddLearning(TSrcVar* source, bool direction, bool undoable) {
    // Sources picked for one direction must not be connected in the other, so adding with
    // direction set while mode 2 is active resets the selection first.
    if ((direction && mLearnMode == 2) || (!direction && mLearnMode == 1)) ResetLearning(undoable);
    Run(mpEnsemble, std::make_unique<SetLearnModusCommand>(*this, direction ? 1 : 2), undoable);
    Run(mpEnsemble, std::make_unique<AddLearningCommand>(*this, source), undoable);
}

void TEnsCom::RemoveLearning(TSrcVar* source, bool undoable) {
    Run(mpEnsemble, std::make_unique<RemoveLearningCommand>(*this, source), undoable);
    // The mode returns to 0 only when the last source has left; while others remain selected, the
    // direction stands.
    if (mSelection.empty()) Run(mpEnsemble, std::make_unique<SetLearnModusCommand>(*this, 0), undoable);
}

void TEnsCom::ResetLearning(bool undoable) {
    Run(mpEnsemble, std::make_unique<ResetLearningCommand>(*this), undoable);
}

bool TEnsCom::IsLearningMode1(const TSrcVar* source) const {
    return mLearnMode == 1 && Selected(mSelection, source);
}

bool TEnsCom::IsLearningMode2(const TSrcVar* source) const {
    return mLearnMode == 2 && Selected(mSelection, source);
}

// Joins each selected source with the picked one and then ends learning. Everything lies in one
// undo group, so a single undo takes back both the links and the reset.
bool TEnsCom::Connect(TSrcVar* source) {
    if ((mLearnMode == 1 || mLearnMode == 2) && Selected(mSelection, source)) {
        MessageOkId(kMsgIllegalConnection);
        return false;
    }
    UndoManager& undo = mpEnsemble->GetUndoManager();
    undo.BeginGroup("Connect");
    try {
        // A copy is walked, so changes to the selection while links are made cannot invalidate the
        // loop.
        const std::vector<TSrcVar*> selection = mSelection;
        for (TSrcVar* selected : selection) {
            // The argument order carries the direction: in mode 1 the selected source comes first,
            // otherwise the picked one does.
            if (mLearnMode == 1)
                TSrcVar::AddConnection(selected, source, true);
            else
                TSrcVar::AddConnection(source, selected, true);
        }
        ResetLearning(true);
    } catch (...) {
        // The links made before the failure are rolled back. The group must still be closed before
        // the exception goes on, or later commands would fall into it.
        undo.RollbackGroup();
        undo.EndGroup();
        throw;
    }
    undo.EndGroup();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Value-source links read from a stream

namespace {

// Index into the endpoint and pending lists. A source without a module counts as kind 1.
size_t KindOf(const TSrcVar* source) {
    const TSModul* module = source->mpModule;
    return module != nullptr && module->mType == MT_Instrument ? 0 : 1;
}

// Keeps the lists free of duplicates, so a source registered twice is resolved once.
void AddOnce(std::vector<TSrcVar*>& list, TSrcVar* source) {
    if (std::find(list.begin(), list.end(), source) == list.end()) list.push_back(source);
}

} // namespace

void TEnsCom::RegisterEndpoint(TSrcVar* source) {
    if (source != nullptr) AddOnce(mEndpoints[KindOf(source)], source);
}

void TEnsCom::RegisterPending(TSrcVar* source) {
    if (source != nullptr) AddOnce(mPending[KindOf(source)], source);
}

// Must run after all sources of the stream are registered, because an id can name an endpoint that
// was read later than its follower.
void TEnsCom::ResolvePending(bool undoable) {
    for (size_t kind = 0; kind < mPending.size(); ++kind) {
        // Each kind is matched only against endpoints of the same kind, so an equal id on an
        // instrument and on another module is not confused.
        for (TSrcVar* source : mPending[kind])
            if (source->mpLeaders != nullptr) source->mpLeaders->ResolveIds(mEndpoints[kind], undoable);
    }
    ClearLists();
}

void TEnsCom::ClearLists() {
    for (auto& list : mEndpoints)
        list.clear();
    for (auto& list : mPending)
        list.clear();
}

void TEnsCom::NumberConnections(TSModul* structure) {
    if (structure == nullptr || mpEnsemble == nullptr) return;
    TEnsemble* ensemble = mpEnsemble;
    treewalk::Walk(structure, [ensemble](TSModul& module) {
        // A module can hold two sources, and each existing one takes its own number; a missing one
        // uses none up.
        for (TSrcVar* source : {module.mpSrcVar, module.mpSrcVar2})
            if (source != nullptr) source->mConnectionId = ensemble->TakeSourceNumber(true);
    });
}

// The const_cast only satisfies the walk's signature; the visitor reads and changes nothing.
int32_t TEnsCom::MaxValueSourceNumber(const TSModul* structure) {
    // Numbers from here on are raised ones of a foreign stream, never handed out.
    constexpr int32_t kLimit = 0x40000000;
    // Starting at -1 makes RecountIds continue with 0 when no source has a number.
    int32_t largest = -1;
    if (structure == nullptr) return largest;
    treewalk::Walk(const_cast<TSModul*>(structure), [&largest](TSModul& module) {
        if (!module.HasTypeParameters()) return;
        for (const TSrcVar* source : {module.mpSrcVar, module.mpSrcVar2})
            if (source != nullptr && source->mConnectionId < kLimit)
                largest = std::max(largest, source->mConnectionId);
    });
    return largest;
}

// Sets the counter from the tree as it stands: if the largest number is 17, the next source gets
// 18.
void TEnsCom::RecountIds() {
    if (mpEnsemble == nullptr) return;
    mpEnsemble->SetNextSourceNumber(MaxValueSourceNumber(mpEnsemble->mpTopModule) + 1);
}

// Must be called before the source is deleted, as these lists would otherwise keep a dangling
// pointer that Connect or ResolvePending uses.
void TEnsCom::ForgetSource(const TSrcVar* source) {
    std::erase(mSelection, source);
    for (auto& list : mEndpoints)
        std::erase(list, source);
    for (auto& list : mPending)
        std::erase(list, source);
}

// A connection that loses its last member stays in its slot, so its address remains known.
void TEnsCom::ForgetModule(const TSModul* module) {
    for (const auto& slot : mConnections)
        if (OscConnection* connection = slot.load(std::memory_order_acquire))
            connection->RemoveMember(module);
    RemoveGlidingInstrument(module);
}
