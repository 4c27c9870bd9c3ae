// TOSCPortManager: the OSC endpoint of one ensemble, made with the ensemble and deleted with it, as
// the module model sees it: the local identifier and port, the known peers (OscPortList), the
// settings, the sync mode and tempo exchange that the audio engine reads, and the senders that the
// value sources and panels call. The network itself (the socket, the send and receive rings, the
// schedule of received bundles and the message dispatch) is an IOscNetwork that the controller
// makes and attaches (AttachNetwork); without one nothing is sent and OSC cannot start.
//
// Threads: settings, start and stop, and the port list's changes run on the user interface thread.
// The audio thread reads the port list without locks (entries are never moved or deleted while
// the list lives; an entry's address is one atomic word) and hands learnt peers to the user
// interface thread through a fixed ring (PostPeerUpdate, ApplyPeerUpdates).
#pragma once

#include "SpscRing.h"
#include "TStr.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class TEnsCom;

// Copies the text (null: empty) into a fixed buffer, cut to fit with its zero; no allocation (the
// audio thread's queues use it).
inline void CopyBoundedText(char* out, size_t size, const char* text) {
    size_t n = 0;
    for (; text != nullptr && n + 1 < size && text[n] != '\0'; ++n)
        out[n] = text[n];
    out[n] = '\0';
}

// The address under which a module or panel control sends its values: '/' and the name, cut to
// 126 characters, in a fixed buffer (senders on the audio thread build it without allocating).
class OscAddress {
public:
    static constexpr size_t kSize = 128;
    OscAddress() = default;
    explicit OscAddress(const char* name) { SetName(name); }
    // '/' and the name (null: none), cut to fit.
    void SetName(const char* name) { CopyBoundedText(mText + 1, kSize - 1, name); }
    const char* GetText() const { return mText; }

private:
    char mText[kSize] = {'/', '\0'};
};

// A peer's UDP address: IPv4 address in host order and port; 0 in either: never sent to.
struct OscPeerAddress {
    uint32_t address = 0;
    uint16_t port = 0;
    bool IsEmpty() const { return address == 0 || port == 0; }
    bool operator==(const OscPeerAddress&) const = default;
};

// One known peer. The identifier is fixed when the entry is made; the address and the valid flag
// change. Forgetting a peer clears its address and the flag; the entry stays.
class OscPort {
public:
    explicit OscPort(const TStr& ident) : identifier(ident) {}
    OscPeerAddress GetAddress() const;
    void SetAddress(const OscPeerAddress& address);
    bool IsValid() const { return mValid.load(std::memory_order_acquire); }

    const TStr identifier;

private:
    friend class OscPortList;
    std::atomic<uint64_t> mAddress{0};
    std::atomic<bool> mValid{false};
};

class OscPortList {
public:
    // Room for peers; an update for a new identifier when every entry is taken is refused.
    static constexpr int32_t kMaxEntries = 64;
    // Identifiers are cut to this many bytes; '|' becomes '_' (it separates the stored fields).
    static constexpr int32_t kMaxIdentifier = 127;

    using ChangeListener = void (*)(void* user, OscPortList& list);

    // The identifier as the list keeps it: cut to 127 bytes, '|' turned into '_'.
    static TStr CleanIdentifier(const char* text);

    // The valid entry of the identifier (compared byte by byte, after cleaning), or null.
    OscPort* find(const TStr& identifier) const;
    // Finds the valid entry or takes the forgotten entry of the identifier or appends a new one;
    // stores the address and sets it valid; calls the change listeners. Null when the list is full.
    OscPort* update(const TStr& identifier, const OscPeerAddress& address);
    // The valid entry's address is cleared and it becomes not valid.
    void forget(const TStr& identifier);
    // Appends every valid entry in list order.
    void collectValid(std::vector<OscPort*>& entries) const;
    // The same into a fixed array (no allocation, any thread); answers the number stored.
    int32_t collectValid(OscPort** entries, int32_t room) const;
    int32_t size() const { return mCount.load(std::memory_order_acquire); }

    void addChangeListener(ChangeListener listener, void* user);
    void removeChangeListener(ChangeListener listener, void* user);

private:
    OscPort* findLocked(const TStr& identifier, bool valid) const;

    mutable std::mutex mLock;
    std::array<std::unique_ptr<OscPort>, kMaxEntries> mEntries;
    std::atomic<int32_t> mCount{0};
    std::mutex mListenerLock;
    std::vector<std::pair<ChangeListener, void*>> mListeners;
};

// The network side of the port manager, made by the controller.
class IOscNetwork {
public:
    IOscNetwork() = default;
    IOscNetwork(const IOscNetwork&) = delete;
    IOscNetwork& operator=(const IOscNetwork&) = delete;
    virtual ~IOscNetwork() = default;

    // Opens the socket on the local port (initialising the network once); false when it fails.
    virtual bool Open(uint16_t localPort) = 0;
    // Closes the socket; the audio thread's flush never meets a deleted socket.
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // This machine's address (host order), 0 when unknown.
    virtual uint32_t LocalAddress() const = 0;
    // Resolves a host name; false (address 255.255.255.255, port 0) when it does not resolve.
    virtual bool Resolve(const char* host, int port, OscPeerAddress& address) = 0;
    // Writes a bundle stamped for the delay holding one message of count 'f' arguments into the
    // channel's send ring: 0 when the ring is full or the packet does not fit its slot, otherwise
    // the ring's new write index.
    virtual int32_t QueueValues(int32_t channel, const OscPeerAddress& to, const char* address, double delay,
                                int32_t count, const float* values) = 0;
    // A plain message "/__PING" without arguments to each broadcast target on channel 1.
    virtual void QueuePings() = 0;
    // The network clock's role, taken over at its next step: 0 off, 1 master, 2 slave.
    virtual void SetClockState(int32_t state) = 0;
    // The network clock's pace against the audio clock: 1 + correction / block duration for a
    // locked slave, else 1.
    virtual double ClockSpeed() const = 0;
    // The time tag seconds from now on the network clock: 1 (immediately) while the clock is off
    // or an unlocked slave.
    virtual uint64_t TimeTagOrNow(double seconds) const = 0;
    // Once per audio block, after it (audio thread): the clock steps, the rings are sent and the
    // received datagrams are scheduled.
    virtual void Tick(uint32_t samples, double rate) = 0;
    // For each sample frame of a block (audio thread): the packets due by then reach the message
    // listeners.
    virtual void DeliverFrame(uint32_t frame, double rate) = 0;
    // Shows, once, what the audio thread noted for the user (user interface thread).
    virtual void ShowPendingNotices() = 0;
    // The ensemble's communication object hears the messages after the port manager's own
    // dispatcher (TEnsCom::dispatch; a value it cannot read is a parse error of the message).
    virtual void AddEnsembleListener(TEnsCom* com) = 0;
    virtual void RemoveEnsembleListener(TEnsCom* com) = 0;
};

class TOSCPortManager {
public:
    static constexpr uint16_t kDefaultPort = 10000;
    static constexpr int32_t kStoredTargets = 8;
    // Pings go to the broadcast address on these ports and every one between.
    static constexpr uint16_t kFirstBroadcastPort = 10000;
    static constexpr uint16_t kLastBroadcastPort = 10015;

    TOSCPortManager() = default;
    TOSCPortManager(const TOSCPortManager&) = delete;
    TOSCPortManager& operator=(const TOSCPortManager&) = delete;
    // Stores "OscWasRunning" (whether the socket is open) and stops.
    ~TOSCPortManager();

    OscPortList& GetPortList() { return mPortList; }

    // The network side (owned from here on); null detaches.
    void AttachNetwork(std::unique_ptr<IOscNetwork> network);
    IOscNetwork* GetNetwork() const { return mNetwork.get(); }

    // --- Life cycle and settings (user interface thread) ---

    // True when OSC runs afterwards: reads the settings, builds the default identifier when they
    // hold none, and opens the socket.
    bool start();
    // Writes the settings and closes the socket; nothing when stopped.
    void stop();
    bool isOpen() const { return mNetwork != nullptr && mNetwork->IsOpen(); }
    // True when the settings hold no identifier and port (the default is to be built).
    bool readSettings();
    void writeSettings();
    // Limited to 1025..65535.
    void setLocalPort(int32_t port);
    uint16_t getLocalPort() const { return mLocalPort; }
    void setLocalIdent(const TStr& identifier) { mLocalIdent = identifier; }
    static void getBroadcastPorts(int32_t& first, int32_t& last) {
        first = kFirstBroadcastPort;
        last = kLastBroadcastPort;
    }
    const TStr& getLocalIdent() const { return mLocalIdent; }
    // A value above 0 is stored, anything else stores 0.
    void setTimeOffset(double seconds) { mTimeOffset = seconds > 0.0 ? seconds : 0.0; }
    double getTimeOffset() const { return mTimeOffset; }
    // An entry makes the network clock a slave that asks it for the time; null turns the clock off.
    void setTimeMaster(OscPort* entry);
    OscPort* getTimeMaster() const { return mTimeMaster.load(std::memory_order_acquire); }
    void setSyncMode(int32_t mode);
    int32_t getSyncMode() const { return mNetworkSync; }
    // The time tag of a packet sent with the delay (seconds): the delay at the clock's pace plus
    // the time offset on the network clock; 1 (immediately) without a running clock.
    uint64_t timeTagFor(double delay) const;

    // --- Sending (each answers the channel when nothing is sent because audio does not run or the
    // entry is null or not valid; 0 when the ring is full; otherwise the ring's new write index) ---

    int32_t sendFloat(int32_t channel, OscPort* entry, const char* address, float value);
    int32_t send3Floats(int32_t channel, OscPort* entry, const char* address, float a, float b, float c);
    int32_t sendValues(int32_t channel, OscPort* entry, const char* address, double delay, int32_t count,
                       const float* values);
    // sendFloat to every valid entry in list order; 0.
    int32_t sendFloatToAll(int32_t channel, const char* address, float value);
    void sendPings();

    // The audio thread's calls: after a block, and for every frame of it.
    void tick(uint32_t samples, double rate) {
        if (mNetwork != nullptr) mNetwork->Tick(samples, rate);
    }
    void deliverFrame(uint32_t frame, double rate) {
        if (mNetwork != nullptr) mNetwork->DeliverFrame(frame, rate);
    }

    // --- Peers learnt on the audio thread ---

    // Queues a learnt peer (the audio thread; no allocation, no lock); a full queue drops it.
    void PostPeerUpdate(const char* identifier, const OscPeerAddress& address);
    // Enters the queued peers into the port list (the user interface thread's timer); answers how
    // many.
    int32_t ApplyPeerUpdates();

    // --- Tempo exchange ---

    void setTempo(double bpm);
    // The tempo to send when it changed since the last take.
    bool takeTempoToSend(double& bpm);
    void receiveTempo(double bpm);
    // The received tempo when one arrived since the last take.
    bool takeReceivedTempo(double& bpm);

    // The audio-running flag: nothing is sent while it is clear.
    void SetAudioRunning(bool running) { mAudioRunning.store(running ? 1 : 0, std::memory_order_release); }
    bool IsAudioRunning() const { return mAudioRunning.load(std::memory_order_acquire) != 0; }

    // One OSC message to one target for code that tests what a value source sends; when a sink is
    // installed it receives the messages instead of the network. Any thread; no allocation.
    using MessageSink = void (*)(void* context, const OscPort& target, const TStr& address,
                                 const float* values, int32_t count);
    void SetMessageSink(MessageSink sink, void* context) {
        mSink = sink;
        mSinkContext = context;
    }
    // The values to the target on channel 0, stamped "now".
    void SendFloats(OscPort& target, const OscAddress& address, const float* values, int32_t count);

    // 1 while audio runs (sending allowed); kept as a plain word for the senders' quick check.
    std::atomic<int32_t> mAudioRunning{0};
    // Sync mode 0..4.
    int32_t mNetworkSync = 0;
    // Set when a sync mode that follows another instance is entered; the engine restarts its phase.
    std::atomic<bool> mResync{false};
    // Set when MIDI realtime bytes were sent ("/__REALTIME"); the OSC window's timer clears it.
    std::atomic<bool> mRealtimeSent{false};
    // Set when a "/__REALTIME" tick arrived.
    std::atomic<bool> mRealtimeReceived{false};

private:
    int32_t SendChecked(int32_t channel, OscPort* entry, const char* address, double delay, int32_t count,
                        const float* values);

    TStr mLocalIdent;
    uint16_t mLocalPort = kDefaultPort;
    OscPortList mPortList;
    std::unique_ptr<IOscNetwork> mNetwork;
    double mTimeOffset = 0.0;
    std::atomic<OscPort*> mTimeMaster{nullptr};
    std::atomic<double> mTempoToSend{0.0};
    std::atomic<bool> mTempoChanged{false};
    std::atomic<double> mReceivedTempo{0.0};
    std::atomic<bool> mTempoReceived{false};
    MessageSink mSink = nullptr;
    void* mSinkContext = nullptr;

    // Peers learnt on the audio thread, for the user interface thread: one producing side, one
    // consuming side.
    struct PeerUpdate {
        char identifier[OscPortList::kMaxIdentifier + 1];
        OscPeerAddress address;
    };
    SpscRing<PeerUpdate, 32> mPeerRing;
};
