// TEnsCom: the ensemble's communication object. It holds the gliding list: the instrument modules
// whose morph glides, walked by the ensemble at every control-rate tick on the audio thread; the
// map of named OSC connections with the modules that listen to each; and, while a stream is read,
// the value sources whose connection lists wait to be resolved by id. The OSC router joins it with
// the OSC networking.
//
// The list is a fixed array of 32 entries with a count. The UI thread sets the busy flag around
// every change; the audio thread skips a tick while the flag is set, so it never sees a list that
// is being shifted.
#pragma once

#include "TStr.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TEnsemble;
class TSModul;
class TSrcVar;

// One named OSC connection: the modules whose value sources listen to messages of that name.
class OscConnection {
public:
    OscConnection(const TStr& name, int32_t word) : mName(name), mWord(word) {}
    const TStr& GetName() const { return mName; }
    // The connection's second word, stored with it in the value sources' OSC tables.
    int32_t GetWord() const { return mWord; }
    bool HasMember(const TSModul* module) const;
    // Enters the module unless it is a member.
    void AddMember(TSModul* module);
    void RemoveMember(const TSModul* module);

private:
    TStr mName;
    int32_t mWord;
    std::vector<TSModul*> mMembers;
};

class TEnsCom {
public:
    static constexpr int32_t kMaxGliding = 32;
    static constexpr int32_t kMaxConnections = 64;

    explicit TEnsCom(TEnsemble* ensemble) : mpEnsemble(ensemble) {}
    TEnsCom(const TEnsCom&) = delete;
    TEnsCom& operator=(const TEnsCom&) = delete;
    ~TEnsCom() = default;

    TEnsemble* GetEnsemble() const { return mpEnsemble; }

    // Enters the module unless it is listed or the list is full. Answers whether it is listed
    // afterwards.
    bool AddLearnModule(TSModul* module);
    // Removes the module, keeping the order of the rest; nothing when it is not listed.
    void RemoveLearnModule(const TSModul* module);
    // Empties the list and clears the busy flag.
    void ClearLearn();

    int32_t GetGlidingCount() const { return mCount.load(std::memory_order_acquire); }
    TSModul* GetGliding(int32_t index) const;
    bool IsGlidingBusy() const { return mBusy.load(std::memory_order_acquire); }

    // --- OSC connections ---

    // A new connection of the name; null when 64 exist.
    OscConnection* AddConnection(const TStr& name, int32_t word);
    // The connection of the name, or null.
    OscConnection* FindConnection(const TStr& name) const;
    // The connections that list the module, in the order they were made.
    std::vector<OscConnection*> FindConnectionsOf(const TSModul* module) const;
    int32_t GetConnectionCount() const { return static_cast<int32_t>(mConnections.size()); }

    // --- Value-source links read from a stream ---

    // A source that read a non-empty follower flag: others may name it by its connection id.
    void AddEndpoint(TSrcVar* source);
    // A source that read a leader list: its ids are resolved by ResolvePending.
    void AddPending(TSrcVar* source);
    // Connects every pending source with the endpoints its leader ids name (instrument sources
    // with instrument sources, all others with all others), then empties the lists.
    void ResolvePending(bool undoable);
    // Forgets the source in the lists (a source deleted before the lists were resolved).
    void ForgetSource(const TSrcVar* source);
    // Forgets a module that is deleted: it leaves every OSC connection and the learn list.
    void ForgetModule(const TSModul* module);

private:
    TEnsemble* mpEnsemble;
    std::array<std::atomic<TSModul*>, kMaxGliding> mGliding{};
    std::atomic<int32_t> mCount{0};
    std::atomic<bool> mBusy{false};
    std::vector<std::unique_ptr<OscConnection>> mConnections;
    // Endpoints and pending sources: [0] instrument sources, [1] all others.
    std::array<std::vector<TSrcVar*>, 2> mEndpoints;
    std::array<std::vector<TSrcVar*>, 2> mPending;
};
