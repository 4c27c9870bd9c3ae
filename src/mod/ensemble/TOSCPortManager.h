// TOSCPortManager: the ensemble's OSC port manager as far as the ensemble needs it: made with the
// ensemble and deleted at its shutdown, when it stores whether OSC was running ("OscWasRunning")
// so that the next start can open the port again. It keeps the list of known OSC ports (an
// identifier and its UDP address) that the OSC tables of the value sources refer to. The socket
// and the senders join it with the OSC networking.
#pragma once

#include "Settings.h"
#include "TStr.h"

#include <cstdint>
#include <memory>
#include <vector>

// A UDP address: host (IPv4, host byte order) and port; all zero when unknown.
struct UdpAddress {
    uint32_t host = 0;
    int32_t port = 0;
    void Clear() {
        host = 0;
        port = 0;
    }
};

// One known OSC port: its identifier and its address.
struct OscPortEntry {
    TStr identifier;
    UdpAddress address;
};

// The known OSC ports by identifier. Entries keep their place in memory while the list lives (the
// OSC tables hold pointers to them).
class OscPortList {
public:
    // The entry of the identifier, or null.
    OscPortEntry* find(const TStr& identifier) const {
        for (const auto& entry : mEntries)
            if (entry->identifier == identifier) return entry.get();
        return nullptr;
    }
    // Gives the identifier the address, entering it when it is new.
    void update(const TStr& identifier, const UdpAddress& address) {
        OscPortEntry* entry = find(identifier);
        if (entry == nullptr) {
            mEntries.push_back(std::make_unique<OscPortEntry>());
            entry = mEntries.back().get();
            entry->identifier = identifier;
        }
        entry->address = address;
    }
    int32_t size() const { return static_cast<int32_t>(mEntries.size()); }

private:
    std::vector<std::unique_ptr<OscPortEntry>> mEntries;
};

class TOSCPortManager {
public:
    TOSCPortManager() = default;
    TOSCPortManager(const TOSCPortManager&) = delete;
    TOSCPortManager& operator=(const TOSCPortManager&) = delete;
    ~TOSCPortManager() { SetSettingInt(TStr("OscWasRunning"), mRunning != 0 ? 1 : 0); }

    OscPortList& GetPortList() { return mPortList; }

    // One OSC message (address pattern and float arguments) to one target. Until the OSC networking
    // joins, the message goes to the installed sink (none: dropped). Any thread; no allocation.
    using MessageSink = void (*)(void* context, const OscPortEntry& target, const TStr& address,
                                 const float* values, int32_t count);
    void SetMessageSink(MessageSink sink, void* context) {
        mSink = sink;
        mSinkContext = context;
    }
    void SendFloats(const OscPortEntry& target, const TStr& address, const float* values,
                    int32_t count) const {
        if (mSink != nullptr) mSink(mSinkContext, target, address, values, count);
    }

    // 1 while the UDP socket is open.
    int32_t mRunning = 0;
    // State of the network sync.
    int32_t mNetworkSync = 0;
    // Set when MIDI realtime bytes were sent ("/__REALTIME").
    int32_t mRealtimeSent = 0;

private:
    OscPortList mPortList;
    MessageSink mSink = nullptr;
    void* mSinkContext = nullptr;
};
