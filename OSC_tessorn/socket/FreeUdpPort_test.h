// A UDP port for a test to bind: one the system has just handed out, free again; 0 when no socket
// could be opened.
#pragma once

#include "TUDPSocket.h"
#include "UdpAddress.h"

#include <cstdint>

inline uint16_t FreeUdpPort() {
    if (!NetStartup()) return 0;
    TUDPSocket probe;
    UdpAddress any;
    any.SetSpecial(1, 0);
    if (probe.open(&any, nullptr, nullptr) != 0) return 0;
    const int port = probe.localPort();
    probe.close();
    return static_cast<uint16_t>(port);
}
