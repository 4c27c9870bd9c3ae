// Windows Sockets form of the UDP socket: a manual-reset stop event and a socket event bound to
// read readiness, waited for together.
#include "TUDPSocket.h"

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "TUDPSocket_Calls.h"

#include <cstring>

namespace {

std::atomic<bool> gNetStarted{false};

// INVALID_SOCKET has all bits set, so as a signed value it equals kNoSocket, -1.
SOCKET socketOf(std::intptr_t value) {
    return static_cast<SOCKET>(value);
}
HANDLE handleOf(std::intptr_t value) {
    return reinterpret_cast<HANDLE>(value);
}

} // namespace

bool NetStartup() {
    // Later calls find the flag set and skip WSAStartup, so one WSACleanup is enough to balance
    // it.
    if (!gNetStarted.load()) {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 0), &data) != 0) return false;
        // WSAStartup can succeed and yet offer another version. That success still counts as a
        // start, so it is balanced with WSACleanup before the refusal.
        if (LOBYTE(data.wVersion) != 2 || HIBYTE(data.wVersion) != 0) {
            WSACleanup();
            return false;
        }
        gNetStarted.store(true);
    }
    return gNetStarted.load();
}

bool NetCleanup() {
    // The exchange lets one caller alone reach WSACleanup; a call with nothing started answers
    // true.
    if (!gNetStarted.exchange(false)) return true;
    return WSACleanup() == 0;
}

bool TUDPSocket::createSocket() {
    SOCKET s = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (s == INVALID_SOCKET) return false;
    mSocket = static_cast<std::intptr_t>(s);
    int room = kReceiveRoom;
    ::setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&room), sizeof room);
    BOOL on = TRUE;
    return ::setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on) == 0;
}

int TUDPSocket::bindTo(const UdpAddress& local) {
    sockaddr_in sa = udp_calls::ToSockaddr(local);
    if (::bind(socketOf(mSocket), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 0;
    return WSAGetLastError() == WSAEADDRINUSE ? kUdpAddressInUse : kUdpFailed;
}

bool TUDPSocket::createEvents() {
    // Manual reset (TRUE) and initially unset (FALSE): once signalStop sets the event it stays
    // set, so the stop is not lost if the thread is inside the callback at that moment.
    HANDLE stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (stop == nullptr) return false;
    mEvents[0] = reinterpret_cast<std::intptr_t>(stop);
    WSAEVENT event = WSACreateEvent();
    if (event == WSA_INVALID_EVENT) return false;
    // Stored before the last step, so closeEvents can release the event even when WSAEventSelect
    // fails. That call also makes the socket non-blocking, which lets a callback read until
    // nothing waits.
    mEvents[1] = reinterpret_cast<std::intptr_t>(event);
    return WSAEventSelect(socketOf(mSocket), event, FD_READ) == 0;
}

bool TUDPSocket::waitForDatagrams() {
    HANDLE events[2] = {handleOf(mEvents[0]), handleOf(mEvents[1])};
    // When both events are set the lowest index is reported, so the stop event at index 0 wins
    // over datagrams.
    DWORD result = WaitForMultipleObjects(2, events, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0) return false;
    WSANETWORKEVENTS happened;
    // This call also resets the socket event. Without the reset the next wait would return at once
    // even with nothing to read. Reading from the socket arms FD_READ again.
    return WSAEnumNetworkEvents(socketOf(mSocket), events[1], &happened) == 0;
}

void TUDPSocket::signalStop() {
    if (mEvents[0] != 0) SetEvent(handleOf(mEvents[0]));
}

void TUDPSocket::closeEvents() {
    if (mEvents[0] != 0) CloseHandle(handleOf(mEvents[0]));
    if (mEvents[1] != 0) WSACloseEvent(handleOf(mEvents[1]));
    mEvents[0] = mEvents[1] = 0;
}

void TUDPSocket::closeSocket() {
    ::closesocket(socketOf(mSocket));
    mSocket = kNoSocket;
}

int TUDPSocket::receiveFrom(void* buffer, std::size_t size, UdpAddress* from) {
    if (!isOpen()) return kUdpFailed;
    sockaddr_in sa{};
    int saLength = sizeof sa;
    int n = ::recvfrom(socketOf(mSocket), static_cast<char*>(buffer), static_cast<int>(size), 0,
                       reinterpret_cast<sockaddr*>(&sa), &saLength);
    if (n == SOCKET_ERROR) {
        int error = WSAGetLastError();
        // A datagram larger than the buffer arrives here as WSAEMSGSIZE, 10040, and gives -50000 -
        // 10040 = -60040. The sender is not stored on this path.
        return error == WSAEWOULDBLOCK ? kUdpWouldBlock : kUdpFailed - error;
    }
    udp_calls::StoreSender(sa, from);
    return n;
}

int TUDPSocket::sendTo(const void* bytes, std::size_t length, const UdpAddress& to) {
    if (!isOpen()) return kUdpFailed;
    sockaddr_in sa = udp_calls::ToSockaddr(to);
    int n = ::sendto(socketOf(mSocket), static_cast<const char*>(bytes), static_cast<int>(length), 0,
                     reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n == SOCKET_ERROR) return WSAGetLastError() == WSAEWOULDBLOCK ? kUdpWouldBlock : kUdpFailed;
    return n;
}

int TUDPSocket::localPort() const {
    if (!isOpen()) return 0;
    return udp_calls::LocalPort<decltype(socketOf(mSocket)), int>(socketOf(mSocket));
}

int TUDPSocket::resolve(UdpAddress& address, const char* name, int port) {
    // WSANO_DATA means the name exists but has no address of the wanted kind; it counts as an
    // unknown host too.
    return udp_calls::Resolve(address, name, port,
                              [](int error) { return error == WSAHOST_NOT_FOUND || error == WSANO_DATA; });
}
