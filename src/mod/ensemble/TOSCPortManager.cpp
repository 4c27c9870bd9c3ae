/*
 * Manages the peers that OSC values are sent to, the settings that outlive a run, and the exchange
 * of tempo and peer news between threads. OscPortList keeps entries at a fixed place once created:
 * they are marked invalid rather than removed, so pointers to them stay usable and readers can
 * walk the list without its lock. TOSCPortManager reads the settings in start, before the network
 * opens, and writes them in stop, before it closes. The send methods that carry values meet in
 * SendChecked, which hands them to a sink if one is set and otherwise to the network.
 */
#include "TOSCPortManager.h"

#include "Settings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Address and port share one 64-bit word so that a single atomic store replaces both, and a reader
// cannot get the address of one peer with the port of another. Address 1 with port 2 gives
// 0x10002.
uint64_t PackAddress(const OscPeerAddress& a) {
    return (uint64_t{a.address} << 16) | a.port;
}

OscPeerAddress UnpackAddress(uint64_t word) {
    return OscPeerAddress{static_cast<uint32_t>(word >> 16), static_cast<uint16_t>(word & 0xFFFFu)};
}

TStr TargetName(int32_t n) {
    return TStr("OscTarget%d", static_cast<int>(n));
}

std::string DottedText(uint32_t a) {
    // Four numbers of up to three digits, three dots and the terminator need exactly 16 bytes.
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (a >> 24) & 0xFFu, (a >> 16) & 0xFFu, (a >> 8) & 0xFFu,
                  a & 0xFFu);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Peers

OscPeerAddress OscPort::GetAddress() const {
    return UnpackAddress(mAddress.load(std::memory_order_acquire));
}

void OscPort::SetAddress(const OscPeerAddress& address) {
    mAddress.store(PackAddress(address), std::memory_order_release);
}

// '|' separates the fields of a stored target, so it must not occur in an identifier. Text beyond
// kMaxIdentifier is cut off and null gives an empty identifier. Lookups clean their argument as
// well, so a name that was cut or changed is still found.
TStr OscPortList::CleanIdentifier(const char* text) {
    char clean[kMaxIdentifier + 1];
    size_t n = 0;
    if (text != nullptr) {
        for (; n < static_cast<size_t>(kMaxIdentifier) && text[n] != '\0'; ++n)
            clean[n] = text[n] == '|' ? '_' : text[n];
    }
    clean[n] = '\0';
    return TStr(static_cast<const char*>(clean));
}

// The caller holds mLock. The flag chooses between entries in use and forgotten ones.
OscPort* OscPortList::findLocked(const TStr& identifier, bool valid) const {
    const int32_t count = mCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i) {
        OscPort* entry = mEntries[i].get();
        if (entry->IsValid() == valid && entry->identifier == identifier) return entry;
    }
    return nullptr;
}

OscPort* OscPortList::find(const TStr& identifier) const {
    const TStr clean = CleanIdentifier(identifier.GetText());
    std::lock_guard<std::mutex> lock(mLock);
    return findLocked(clean, true);
}

// Looks for a valid entry first, then a forgotten one, and creates a new one only if both fail.
// Returns null when the list is full; in that case nothing changes and no listener is called.
OscPort* OscPortList::update(const TStr& identifier, const OscPeerAddress& address) {
    const TStr clean = CleanIdentifier(identifier.GetText());
    OscPort* entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(mLock);
        entry = findLocked(clean, true);
        // A forgotten entry of the identifier comes back (the tables that named it see it again).
        if (entry == nullptr) entry = findLocked(clean, false);
        if (entry == nullptr) {
            const int32_t count = mCount.load(std::memory_order_relaxed);
            if (count >= kMaxEntries) return nullptr;
            mEntries[count] = std::make_unique<OscPort>(clean);
            entry = mEntries[count].get();
            // The count is raised only after the entry is stored, with release order, so a reader
            // that loads the count without the lock finds every entry below it complete.
            mCount.store(count + 1, std::memory_order_release);
        }
        entry->SetAddress(address);
        // Set after the address, so a reader that sees a revived entry become valid also sees its
        // new address.
        entry->mValid.store(true, std::memory_order_release);
    }
    // mLock is already free here, so a listener may call find. mListenerLock is held during the
    // calls, so a listener must not add or remove listeners or call update, which would lock it a
    // second time.
    std::lock_guard<std::mutex> lock(mListenerLock);
    for (const auto& [listener, user] : mListeners)
        listener(user, *this);
    return entry;
}

// The entry keeps its slot and identifier, and a later update of the same identifier revives it at
// the same pointer.
void OscPortList::forget(const TStr& identifier) {
    const TStr clean = CleanIdentifier(identifier.GetText());
    std::lock_guard<std::mutex> lock(mLock);
    if (OscPort* entry = findLocked(clean, true)) {
        entry->SetAddress(OscPeerAddress{});
        entry->mValid.store(false, std::memory_order_release);
    }
}

void OscPortList::collectValid(std::vector<OscPort*>& entries) const {
    const int32_t count = mCount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        if (mEntries[i]->IsValid()) entries.push_back(mEntries[i].get());
}

// Fills the caller's array and stops at room, so it needs no allocation, unlike the overload that
// grows a vector.
int32_t OscPortList::collectValid(OscPort** entries, int32_t room) const {
    const int32_t count = mCount.load(std::memory_order_acquire);
    int32_t stored = 0;
    for (int32_t i = 0; i < count && stored < room; ++i)
        if (mEntries[i]->IsValid()) entries[stored++] = mEntries[i].get();
    return stored;
}

void OscPortList::addChangeListener(ChangeListener listener, void* user) {
    std::lock_guard<std::mutex> lock(mListenerLock);
    mListeners.emplace_back(listener, user);
}

// Function and user pointer both have to match. A pair that was added twice is removed completely.
void OscPortList::removeChangeListener(ChangeListener listener, void* user) {
    std::lock_guard<std::mutex> lock(mListenerLock);
    std::erase(mListeners, std::make_pair(listener, user));
}

// ---------------------------------------------------------------------------------------------
// Life cycle and settings

TOSCPortManager::~TOSCPortManager() {
    // Has to come before stop, after which isOpen would report false.
    SetSettingInt(TStr("OscWasRunning"), isOpen() ? 1 : 0);
    stop();
    // Destroys the network while the other members still exist.
    mNetwork.reset();
}

void TOSCPortManager::AttachNetwork(std::unique_ptr<IOscNetwork> network) {
    if (mNetwork != nullptr && mNetwork->IsOpen()) mNetwork->Close();
    mNetwork = std::move(network);
}

bool TOSCPortManager::start() {
    if (mNetwork == nullptr) return false;
    if (mNetwork->IsOpen()) return true;
    // True means that no complete identity was stored. The name is then built from the last number
    // of the local address: an address ending in 17 gives a name ending in "-17".
    if (readSettings()) {
        const std::string dotted = DottedText(mNetwork->LocalAddress());
        mLocalIdent = TStr("Tessorn-%s", dotted.substr(dotted.rfind('.') + 1).c_str());
    }
    return mNetwork->Open(mLocalPort);
}

void TOSCPortManager::stop() {
    if (!isOpen()) return;
    writeSettings();
    mNetwork->Close();
}

void TOSCPortManager::setLocalPort(int32_t port) {
    // Ports up to 1024 are raised to 1025; the upper limit makes the value fit into 16 bits.
    mLocalPort = static_cast<uint16_t>(std::clamp(port, 1025, 65535));
}

void TOSCPortManager::setSyncMode(int32_t mode) {
    mNetworkSync = std::clamp(mode, 0, 4);
    if (mNetworkSync == 2 || mNetworkSync == 4) mResync.store(true, std::memory_order_release);
}

void TOSCPortManager::setTimeMaster(OscPort* entry) {
    mTimeMaster.store(entry, std::memory_order_release);
    // The clock state is 2 while a peer leads and 0 when entry is null.
    if (mNetwork != nullptr) mNetwork->SetClockState(entry != nullptr ? 2 : 0);
}

uint64_t TOSCPortManager::timeTagFor(double delay) const {
    // In OSC a time tag of 1 means "immediately".
    if (mNetwork == nullptr) return 1;
    // The delay is scaled by the clock speed before the offset is added: 0.5 at speed 1 with an
    // offset of 0.02 gives 0.52.
    return mNetwork->TimeTagOrNow(delay * mNetwork->ClockSpeed() + mTimeOffset);
}

bool TOSCPortManager::readSettings() {
    bool buildDefault = true;
    const TStr ident = GetSettingString(TStr("OscLocalIdent"), TStr(""));
    const int port = GetSettingInt(TStr("OscLocalPort"), -1);
    // Name and port count only as a pair; if either is missing, both are left alone and start
    // builds the default name.
    if (ident.GetLength() > 0 && port != -1) {
        mLocalIdent = ident;
        setLocalPort(port);
        buildDefault = false;
    }
    // The offset is stored as the float's bits in an integer value.
    const float offsetDefault = -1.0f;
    int32_t defaultBits = 0;
    std::memcpy(&defaultBits, &offsetDefault, sizeof defaultBits);
    const int32_t bits = GetSettingInt(TStr("OscTimeOffset"), defaultBits);
    float offset = 0.0f;
    std::memcpy(&offset, &bits, sizeof offset);
    // The default of -1 marks a missing value, so any negative offset leaves mTimeOffset as it is.
    if (offset >= 0.0f) mTimeOffset = offset;

    for (int32_t n = 1; n <= kStoredTargets; ++n) {
        const TStr value = GetSettingString(TargetName(n), TStr(""));
        const std::string text = value.GetText();
        const size_t first = text.find('|');
        const size_t last = text.rfind('|');
        // A value without two separators is not a peer.
        if (first == std::string::npos || last == first) continue;
        // A target is stored as name, host and port. In "Desk|host|9000" the separators are at 4
        // and 9, so the host is the four characters from position 5.
        const std::string host = text.substr(first + 1, last - first - 1);
        const int peerPort =
            static_cast<int>(static_cast<uint32_t>(std::atoi(text.c_str() + last + 1)) % 65536u);
        OscPeerAddress address{0xFFFFFFFFu, 0};
        // A host that cannot be resolved still enters the list under its identifier, with a
        // placeholder address.
        if (mNetwork == nullptr || !mNetwork->Resolve(host.c_str(), peerPort, address))
            address = OscPeerAddress{0xFFFFFFFFu, 0};
        mPortList.update(TStr(text.substr(0, first).c_str()), address);
    }

    const TStr master = GetSettingString(TStr("OscTimeMasterIdent"), TStr(""));
    // Needs the targets loaded above, because the master is looked up among them; an unknown name
    // sets no master.
    if (master.GetLength() > 0) setTimeMaster(mPortList.find(master));
    setSyncMode(GetSettingInt(TStr("OscNetSyncState"), 0));
    // The time master's clock runs from the settings on.
    if (mNetworkSync == 1 && mNetwork != nullptr) mNetwork->SetClockState(1);
    return buildDefault;
}

void TOSCPortManager::writeSettings() {
    SetSettingString(TStr("OscLocalIdent"), mLocalIdent);
    SetSettingInt(TStr("OscLocalPort"), mLocalPort);
    SetSettingInt(TStr("OscNetSyncState"), mNetworkSync);
    const float offset = static_cast<float>(mTimeOffset);
    int32_t bits = 0;
    std::memcpy(&bits, &offset, sizeof bits);
    SetSettingInt(TStr("OscTimeOffset"), bits);
    OscPort* master = getTimeMaster();
    // The master's name is written only in mode 2 with a valid master; otherwise the stored name
    // stays.
    if (mNetworkSync == 2 && master != nullptr && master->IsValid())
        SetSettingString(TStr("OscTimeMasterIdent"), master->identifier);

    std::vector<OscPort*> peers;
    mPortList.collectValid(peers);
    for (int32_t n = 1; n <= kStoredTargets; ++n) {
        if (static_cast<size_t>(n) > peers.size()) {
            // Removes slots beyond the current list: after a drop from five peers to three,
            // targets 4 and 5 would otherwise return at the next start.
            DeleteSetting(TargetName(n));
            continue;
        }
        const OscPort& peer = *peers[n - 1];
        const OscPeerAddress address = peer.GetAddress();
        if (address.IsEmpty()) continue;
        SetSettingString(TargetName(n), TStr("%s|%s|%u", peer.identifier.GetText(),
                                             DottedText(address.address).c_str(), unsigned{address.port}));
    }
}

// ---------------------------------------------------------------------------------------------
// Sending

int32_t TOSCPortManager::SendChecked(int32_t channel, OscPort* entry, const char* address, double delay,
                                     int32_t count, const float* values) {
    // Nothing is sent without running audio and a valid peer, and the caller gets its channel back
    // unchanged.
    if (!IsAudioRunning() || entry == nullptr || !entry->IsValid()) return channel;
    // The sink takes the place of the network, so it also works when none is attached. It is not
    // given the delay.
    if (mSink != nullptr) {
        mSink(mSinkContext, *entry, TStr(address), values, count);
        return channel;
    }
    if (mNetwork == nullptr) return channel;
    const OscPeerAddress to = entry->GetAddress();
    return mNetwork->QueueValues(channel, to, address, delay, count, values);
}

int32_t TOSCPortManager::sendFloat(int32_t channel, OscPort* entry, const char* address, float value) {
    return SendChecked(channel, entry, address, 0.0, 1, &value);
}

int32_t TOSCPortManager::send3Floats(int32_t channel, OscPort* entry, const char* address, float a, float b,
                                     float c) {
    const float values[3] = {a, b, c};
    return SendChecked(channel, entry, address, 0.0, 3, values);
}

int32_t TOSCPortManager::sendValues(int32_t channel, OscPort* entry, const char* address, double delay,
                                    int32_t count, const float* values) {
    return SendChecked(channel, entry, address, delay, count, values);
}

int32_t TOSCPortManager::sendFloatToAll(int32_t channel, const char* address, float value) {
    // A stack array with room for the whole list, so sending to all peers allocates nothing for
    // collecting them.
    OscPort* peers[OscPortList::kMaxEntries];
    const int32_t count = mPortList.collectValid(peers, OscPortList::kMaxEntries);
    for (int32_t i = 0; i < count; ++i)
        sendFloat(channel, peers[i], address, value);
    return 0;
}

void TOSCPortManager::sendPings() {
    if (IsAudioRunning() && mNetwork != nullptr && mNetwork->IsOpen()) mNetwork->QueuePings();
}

void TOSCPortManager::SendFloats(OscPort& target, const OscAddress& address, const float* values,
                                 int32_t count) {
    SendChecked(0, &target, address.GetText(), 0.0, count, values);
}

// ---------------------------------------------------------------------------------------------
// Peers learnt on the audio thread

void TOSCPortManager::PostPeerUpdate(const char* identifier, const OscPeerAddress& address) {
    mPeerRing.Push([&](PeerUpdate& slot) {
        CopyBoundedText(slot.identifier, sizeof slot.identifier, identifier);
        slot.address = address;
    });
}

// Applies the waiting updates to the list and so runs the change listeners; call it from a thread
// that may block.
int32_t TOSCPortManager::ApplyPeerUpdates() {
    return mPeerRing.Drain([&](const PeerUpdate& slot) {
        mPortList.update(TStr(static_cast<const char*>(slot.identifier)), slot.address);
    });
}

// ---------------------------------------------------------------------------------------------
// Tempo exchange

void TOSCPortManager::setTempo(double bpm) {
    mTempoToSend.store(bpm, std::memory_order_relaxed);
    mTempoChanged.store(true, std::memory_order_release);
}

bool TOSCPortManager::takeTempoToSend(double& bpm) {
    // The exchange reads and clears the flag in one step, so one change is taken once; without a
    // change bpm keeps its value.
    if (!mTempoChanged.exchange(false, std::memory_order_acq_rel)) return false;
    bpm = mTempoToSend.load(std::memory_order_relaxed);
    return true;
}

// The same handover in the other direction, for a tempo that comes in, with a value and flag of
// its own.
void TOSCPortManager::receiveTempo(double bpm) {
    mReceivedTempo.store(bpm, std::memory_order_relaxed);
    mTempoReceived.store(true, std::memory_order_release);
}

bool TOSCPortManager::takeReceivedTempo(double& bpm) {
    if (!mTempoReceived.exchange(false, std::memory_order_acq_rel)) return false;
    bpm = mReceivedTempo.load(std::memory_order_relaxed);
    return true;
}
