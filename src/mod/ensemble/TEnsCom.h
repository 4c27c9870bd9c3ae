// TEnsCom: the ensemble's communication object. It
// - routes received OSC messages to the modules that listen to their address (OSC sources, each an
//   OscConnection named by its address) and learns new addresses as they arrive;
// - acts on "/__REALTIME" messages in the sync modes that follow another instance;
// - starts and stops OSC for the ensemble;
// - holds the connection-learn state (mode and selection) with which the user connects value
//   sources, changed only through the learn commands;
// - keeps the gliding list: the instrument modules whose morph glides, walked by the ensemble at
//   every control-rate tick on the audio thread;
// - keeps, while a stream is read, the value sources whose links wait to be resolved by id.
//
// Threads: messages are dispatched on the audio thread. It reads the 64 connection slots and each
// connection's members without locks: a connection is published into its slot only when complete,
// members are changed under the connection's busy count (the dispatcher skips a busy connection),
// and a removed connection is deleted only while blocks are held off. An unknown address is not
// learnt there: it is queued (fixed ring), and the user interface thread's timer makes the
// connection (ProcessQueuedAddresses). The gliding list is a fixed array of 32 with a count; the
// user interface thread raises the changing flag around every change and the audio thread skips a
// tick while it is raised.
#pragma once

#include "SpscRing.h"
#include "TStr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TEnsemble;
class TSModul;
class TSrcVar;

// The arguments of one received message as the dispatcher reads them: up to 16 values ('i' given
// as float), and the index of the first argument that is neither 'i' nor 'f' (reading it is a
// parse error).
struct OscValues {
    static constexpr int32_t kMax = 16;
    const char* address = nullptr;
    // The message's argument count (0 without type tags).
    int32_t count = 0;
    float values[kMax] = {};
    // Arguments from here on cannot be read as numbers (count when all can, up to kMax).
    int32_t readable = 0;
    // The value j, or false when reading it is a parse error.
    bool Read(int32_t j, float& value) const {
        if (j < 0 || j >= readable || j >= kMax) return false;
        value = values[j];
        return true;
    }
};

// One OSC source: the modules whose value sources listen to messages of its address.
class OscConnection {
public:
    static constexpr int32_t kMaxMembers = 8;

    OscConnection(const TStr& name, int32_t argumentCount) : mName(name), mArgumentCount(argumentCount) {}
    const TStr& GetName() const { return mName; }
    // The argument count of the message that created it, stored with it in the value sources' OSC
    // tables.
    int32_t GetWord() const { return mArgumentCount; }
    bool HasMember(const TSModul* module) const;
    // Appends the module unless it is a member; false when the list is full.
    bool AddMember(TSModul* module);
    // Removes the module; the others keep their order.
    void RemoveMember(const TSModul* module);
    int32_t GetMemberCount() const { return mCount.load(std::memory_order_acquire); }
    TSModul* GetMember(int32_t i) const { return i >= 0 && i < GetMemberCount() ? mMembers[i] : nullptr; }
    bool IsBusy() const { return mBusy.load(std::memory_order_acquire) > 0; }

private:
    TStr mName;
    int32_t mArgumentCount;
    std::array<TSModul*, kMaxMembers> mMembers{};
    std::atomic<int32_t> mCount{0};
    std::atomic<int32_t> mBusy{0};
};

class TEnsCom {
public:
    static constexpr int32_t kMaxGliding = 32;
    static constexpr int32_t kMaxConnections = 64;
    // An unknown address is learnt only while at most this many connections exist.
    static constexpr int32_t kMaxLearnt = 100;
    // String-table messages.
    static constexpr unsigned kMsgTooManyConnections = 20950;
    static constexpr unsigned kMsgIllegalConnection = 20951;

    explicit TEnsCom(TEnsemble* ensemble);
    TEnsCom(const TEnsCom&) = delete;
    TEnsCom& operator=(const TEnsCom&) = delete;
    ~TEnsCom();

    TEnsemble* GetEnsemble() const { return mpEnsemble; }

    // --- OSC ---

    // Starts the port manager (stopping it first when it runs) and listens to its messages.
    bool StartOsc();
    void StopOsc();
    // A message listener (audio thread): "/__REALTIME", or the members of the address's connection.
    // False unless the message was handled. A value that cannot be read raises OSC::TParseError
    // through the listener on the OSC side; here it ends the dispatch and answers false through
    // parseError.
    bool dispatch(const OscValues& message, bool& parseError);
    // The message listener that StartOsc registers, with the communication object as user data:
    // dispatch.
    static bool onMessage(void* com, const OscValues& message, bool& parseError) {
        return static_cast<TEnsCom*>(com)->dispatch(message, parseError);
    }
    void HandleRealtime(int32_t status);
    // Makes the connections of the addresses queued by the dispatcher (user interface thread);
    // "Too many OSC connections (max. 64)" is shown once per address. Answers how many were made.
    int32_t ProcessQueuedAddresses();

    // A new connection in the first free slot; null and the message when all 64 are taken.
    OscConnection* AddConnection(const TStr& name, int32_t argumentCount);
    // The connection of the name, made when missing.
    OscConnection* EnsureConnection(const TStr& name, int32_t argumentCount);
    // The connection of the name (exact, byte-wise), or null.
    OscConnection* FindConnection(const TStr& name) const;
    // Takes the connection out of its slot and deletes it (blocks held off).
    void RemoveConnection(OscConnection* connection);
    // The connections that list the module, in slot order.
    std::vector<OscConnection*> FindConnectionsOf(const TSModul* module) const;
    int32_t GetConnectionCount() const { return mConnectionCount; }
    // The names (OSC addresses) of the connections, in address order.
    std::vector<TStr> GetConnectionNames() const;

    // --- Connection learning ---

    int32_t GetLearnMode() const { return mLearnMode; }
    const std::vector<TSrcVar*>& GetLearnSelection() const { return mSelection; }
    // Direction set: the selected sources will drive the picked one (mode 1); clear: the picked
    // one drives them (mode 2). A change of direction empties the selection first.
    void AddLearning(TSrcVar* source, bool direction, bool undoable);
    void RemoveLearning(TSrcVar* source, bool undoable);
    void ResetLearning(bool undoable);
    bool IsLearningMode1(const TSrcVar* source) const;
    bool IsLearningMode2(const TSrcVar* source) const;
    // Connects the selection with the picked source as one undoable group; false ("illegal
    // Connection") when the picked source is selected itself.
    bool Connect(TSrcVar* source);
    // For the learn commands only.
    void SetLearnModeRaw(int32_t mode) { mLearnMode = mode; }
    std::vector<TSrcVar*>& SelectionForCommands() { return mSelection; }

    // --- Gliding list ---

    // Enters the module unless it is listed or the list is full. Answers whether it is listed
    // afterwards.
    bool AddGlidingInstrument(TSModul* module);
    // Removes the module, keeping the order of the rest; nothing when it is not listed.
    void RemoveGlidingInstrument(const TSModul* module);
    // Empties the list and clears the changing flag.
    void ClearGliding();
    bool IsGliding(const TSModul* module) const;

    int32_t GetGlidingCount() const { return mCount.load(std::memory_order_acquire); }
    TSModul* GetGliding(int32_t index) const;
    bool IsGlidingBusy() const { return mBusy.load(std::memory_order_acquire); }

    // --- Value-source links read from a stream ---

    // A source that read a non-empty follower flag: others may name it by its connection id.
    void RegisterEndpoint(TSrcVar* source);
    // A source that read a leader list: its ids are resolved by ResolvePending.
    void RegisterPending(TSrcVar* source);
    // Connects every pending source with the endpoints its leader ids name (instrument sources
    // with instrument sources, all others with all others), then empties the lists.
    void ResolvePending(bool undoable);
    // Empties the endpoint and pending lists.
    void ClearLists();
    // Every module of the structure, through its instruments and macros, gives each of its value
    // sources the ensemble's next value-source number.
    void NumberConnections(TSModul* structure);
    // The largest value-source number below 0x40000000 among the value sources of the modules
    // with type parameters in the tree (-1 when there is none).
    static int32_t MaxValueSourceNumber(const TSModul* structure);
    // The ensemble's next value-source number becomes one above the top structure's largest.
    void RecountIds();

    // Forgets the source in the lists (a source deleted before the lists were resolved) and in the
    // learn selection.
    void ForgetSource(const TSrcVar* source);
    // Forgets a module that is deleted: it leaves every OSC connection and the gliding list.
    void ForgetModule(const TSModul* module);

private:
    void ServeMember(TSModul* module, const OscValues& message, bool& parseError);
    void QueueAddress(const char* address, int32_t argumentCount);

    TEnsemble* mpEnsemble;
    std::array<std::atomic<TSModul*>, kMaxGliding> mGliding{};
    std::atomic<int32_t> mCount{0};
    std::atomic<bool> mBusy{false};

    std::array<std::atomic<OscConnection*>, kMaxConnections> mConnections{};
    int32_t mConnectionCount = 0;
    // Addresses refused with the message once already.
    std::vector<std::string> mRefused;

    // Unknown addresses met on the audio thread.
    struct QueuedAddress {
        char name[128];
        int32_t argumentCount;
    };
    SpscRing<QueuedAddress, 32> mQueued;

    int32_t mLearnMode = 0;
    std::vector<TSrcVar*> mSelection;

    // Endpoints and pending sources: [0] instrument sources, [1] all others.
    std::array<std::vector<TSrcVar*>, 2> mEndpoints;
    std::array<std::vector<TSrcVar*>, 2> mPending;
};
