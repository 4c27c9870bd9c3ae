// The two small tables of a value source that its record carries: the OSC table (TConnect), the
// OSC ports the source sends to, written with the names of the ensemble's OSC connections that
// list the source's module; and the id list (ConnectIdList), the connection ids of the sources it
// follows in the form that older value-source records hold.
//
// Both tables hold 16 entries; a stored form with more is refused as damaged (message 20003).
#pragma once

#include <array>
#include <cstdint>

class TInOut;
class TSModul;
class TSrcVar;
class TStr;
class OscPort;
struct OscPeerAddress;

// Connection ids read from an older value-source record.
struct ConnectIdList {
    static constexpr int32_t kMaxIds = 16;

    explicit ConnectIdList(TSrcVar* owner) : mpOwner(owner) { mIds.fill(-1); }

    TSrcVar* mpOwner;
    std::array<int32_t, kMaxIds> mIds;
    int32_t mCount = 0;
};

class TConnect {
public:
    static constexpr int32_t kMaxTargets = 16;
    static constexpr int32_t kVersion = 2;
    // Added to connection ids read from a module file outside an ensemble load or a paste.
    static constexpr int32_t kForeignIdBit = 0x40000000;

    // The id raised by the foreign-id bit (wrapping, as the 32-bit word does).
    static int32_t RaiseId(int32_t id) {
        return static_cast<int32_t>(static_cast<uint32_t>(id) + static_cast<uint32_t>(kForeignIdBit));
    }

    explicit TConnect(TSrcVar* owner) : mpOwner(owner) {}
    TConnect(const TConnect&) = delete;
    TConnect& operator=(const TConnect&) = delete;

    // 1 when the target is present already (nothing changes); otherwise the slot it takes; -1 when
    // the table is full.
    int32_t Add(OscPort* target);
    bool Contains(const OscPort* target) const;
    // Removes every occurrence, keeping the order; an emptied table clears its word.
    void Remove(const OscPort* target);
    int32_t GetCount() const { return mCount; }
    OscPort* GetTarget(int32_t slot) const { return slot >= 0 && slot < mCount ? mTargets[slot] : nullptr; }

    void Write(TInOut& out) const;
    // Refuses a damaged table (message 20003): a target count above 16, a count the remaining
    // bytes cannot hold, a record cut short.
    void Read(TInOut& in);

    // The module joins the named OSC connection of the ensemble, which is made when it does not
    // exist (at most 64 connections).
    static void UpdateEntry(TSModul* module, const TStr& name, int32_t word);
    // The named connection, when it exists, drops the module.
    static void RefreshOscTargets(TSModul* module, const TStr& name);

    // Reads an id list: ids stored twice are taken once; more than 16 ids is refused as damaged.
    static void ReadIds(TInOut& in, ConnectIdList& list);

    // A word that an emptied table clears.
    int32_t mWord = 0;
    // Whether the value source sends its values to the targets, and whether its module listens to
    // OSC sources (set by the OSC connection commands; not stored).
    bool mSendsToOsc = false;
    bool mReceivesFromOsc = false;

private:
    TSrcVar* mpOwner;
    std::array<OscPort*, kMaxTargets> mTargets{};
    int32_t mCount = 0;
};
