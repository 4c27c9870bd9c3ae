// One UDP datagram socket and the thread that waits for incoming datagrams and calls a receive
// callback. Results are 0 or a count on success and negative codes on failure (below); nothing
// is raised. The platform forms: Windows Sockets (TUDPSocket_WIN32) and BSD sockets (_HOST).
#pragma once

#include "Threading/Thread_GP.h"
#include "UdpAddress.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace UDP {
// Raised by a receive callback to end the socket's thread loop.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
} // namespace UDP

// Result codes of the socket layer.
enum UdpResult : int {
    kUdpFailed = -50000, // general failure; also the base of other receive errors
    kUdpAddressInUse = -49996,
    kUdpHostNotFound = -49997,
    kUdpBadSpecialKind = -49999,
    kUdpWouldBlock = -9999,
};

using UdpReceiveCallback = void (*)(void* userData);

// Starts the socket layer once (Windows Sockets 2.0 exactly); answers whether it is started.
bool NetStartup();
// Ends the socket layer when it was started; false only when ending fails.
bool NetCleanup();

class TUDPSocket : public QX::GP::Thread {
public:
    TUDPSocket() = default;
    // Closes the socket first.
    ~TUDPSocket() override;

    // Creates the socket with broadcast sending on, binds it to local (when given), and with a
    // callback starts the thread that calls it whenever datagrams wait (the socket is then
    // non-blocking). -50000 when already open or on a failure, -49996 when the port is in use.
    int open(const UdpAddress* local, UdpReceiveCallback callback, void* userData);
    // Stops and joins the thread, closes events and socket; -1 when the socket was not open.
    // Not from the socket's own thread.
    int close();
    // One datagram into the buffer and its sender into from (when given, only on success): its
    // length, -9999 when none waits, -50000 minus the system's error number otherwise (also for a
    // datagram larger than the buffer).
    int receiveFrom(void* buffer, std::size_t size, UdpAddress* from);
    // The number of bytes sent, -9999 when it would block, -50000 on any other failure.
    int sendTo(const void* bytes, std::size_t length, const UdpAddress& to);

    // Looks the name up ("localhost": this machine's host name) and stores its first IPv4 address
    // with the port; on failure 255.255.255.255 with port 0, and -49997 (unknown host) or -50000.
    static int resolve(UdpAddress& address, const char* name, int port);
    // The special addresses of UdpAddress::SetSpecial.
    static int setSpecialAddress(UdpAddress& address, int kind, int port);

    bool isOpen() const { return mSocket != kNoSocket; }
    bool running() const { return mRunning.load(std::memory_order_acquire); }
    // The local port the socket is bound to (0 when closed or not bound yet).
    int localPort() const;

    // The thread body: waits for the stop event or datagrams and calls the callback.
    int run() override;

private:
    static constexpr std::intptr_t kNoSocket = -1;
    // Room asked of the system for datagrams waiting to be read: a burst (or a moment in which the
    // socket thread does not run) waits there instead of being dropped. The system may give less.
    static constexpr int kReceiveRoom = 1 << 20;

    // Platform steps (one form per platform).
    bool createSocket();
    int bindTo(const UdpAddress& local);
    bool createEvents();
    // Waits for the stop event or the socket; true when datagrams may wait, false to end.
    bool waitForDatagrams();
    void signalStop();
    void closeEvents();
    void closeSocket();

    std::intptr_t mSocket = kNoSocket;
    std::atomic<bool> mRunning{false};
    UdpReceiveCallback mCallback = nullptr;
    void* mUserData = nullptr;
    // The stop event and the socket event, side by side (platform handles; 0: none).
    std::intptr_t mEvents[2] = {0, 0};
};
