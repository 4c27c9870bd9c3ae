// TOSCPortManager: the ensemble's OSC port manager as far as the ensemble needs it: made with the
// ensemble and deleted at its shutdown, when it stores whether OSC was running ("OscWasRunning")
// so that the next start can open the port again. The socket, the port list and the senders join
// it with the OSC networking.
#pragma once

#include "Settings.h"

#include <cstdint>

class TOSCPortManager {
public:
    TOSCPortManager() = default;
    TOSCPortManager(const TOSCPortManager&) = delete;
    TOSCPortManager& operator=(const TOSCPortManager&) = delete;
    ~TOSCPortManager() { SetSettingInt(TStr("OscWasRunning"), mRunning != 0 ? 1 : 0); }

    // 1 while the UDP socket is open.
    int32_t mRunning = 0;
    // State of the network sync.
    int32_t mNetworkSync = 0;
    // Set when MIDI realtime bytes were sent ("/__REALTIME").
    int32_t mRealtimeSent = 0;
};
