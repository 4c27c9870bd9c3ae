/*
 * Keeps the life cycle of the UDP socket that both platforms share. open creates and binds it and,
 * given a callback, prepares the events and starts the thread that loops in run. close undoes
 * this, joining the thread before the handles it waits on go away. The system calls behind these
 * steps sit in the platform units.
 */
#include "TUDPSocket.h"

TUDPSocket::~TUDPSocket() {
    close();
}

int TUDPSocket::open(const UdpAddress* local, UdpReceiveCallback callback, void* userData) {
    if (isOpen()) return kUdpFailed;
    if (!createSocket()) return kUdpFailed;
    if (local != nullptr) {
        int result = bindTo(*local);
        if (result != 0) return result;
    }
    if (callback == nullptr) return 0;
    mCallback = callback;
    mUserData = userData;
    if (!createEvents()) return kUdpFailed;
    if (!handle().isValid()) start(kLevelNormal);
    return 0;
}

int TUDPSocket::close() {
    if (!isOpen()) return -1;
    // Without a callback open starts no thread, so there is nothing to signal or join here.
    if (handle().isValid()) {
        signalStop();
        handle().join();
        handle().close();
    }
    closeEvents();
    closeSocket();
    mCallback = nullptr;
    mUserData = nullptr;
    return 0;
}

int TUDPSocket::run() {
    mRunning.store(true, std::memory_order_release);
    try {
        while (waitForDatagrams()) {
            if (mCallback != nullptr) mCallback(mUserData);
        }
    } catch (const UDP::Error&) {
    }
    mRunning.store(false, std::memory_order_release);
    return 0;
}

int TUDPSocket::setSpecialAddress(UdpAddress& address, int kind, int port) {
    static constexpr std::uint32_t kSpecial[] = {0x00000000u, 0x7F000001u, 0xFFFFFFFFu};
    address.address = 0;
    address.port = 0;
    if (kind < 0 || kind > 2) return kUdpBadSpecialKind;
    address.address = kSpecial[kind];
    address.port = static_cast<std::uint16_t>(port);
    return 0;
}
