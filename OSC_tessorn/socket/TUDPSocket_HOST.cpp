// BSD sockets form of the UDP socket: an eventfd is the stop event and poll waits for it and the
// socket together.
#include "TUDPSocket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include "TUDPSocket_Calls.h"

namespace {

std::atomic<bool> gNetStarted{false};

} // namespace

bool NetStartup() {
    // Nothing has to be started on this platform; the flag only records the call.
    gNetStarted.store(true);
    return true;
}

bool NetCleanup() {
    gNetStarted.store(false);
    return true;
}

bool TUDPSocket::createSocket() {
    int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    mSocket = fd;
    // The result of this request is ignored, since the socket also works with a smaller buffer.
    // Only the broadcast option below decides the answer.
    int room = kReceiveRoom;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    int on = 1;
    return ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) == 0;
}

int TUDPSocket::bindTo(const UdpAddress& local) {
    sockaddr_in sa = udp_calls::ToSockaddr(local);
    if (::bind(static_cast<int>(mSocket), reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0) return 0;
    return errno == EADDRINUSE ? kUdpAddressInUse : kUdpFailed;
}

bool TUDPSocket::createEvents() {
    // The counter starts at 0, so poll does not see the eventfd as readable until signalStop
    // writes to it.
    int stop = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop < 0) return false;
    mEvents[0] = stop;
    int fd = static_cast<int>(mSocket);
    // The present flags are read first so that adding O_NONBLOCK keeps the others.
    int flags = ::fcntl(fd, F_GETFL);
    return flags >= 0 && ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool TUDPSocket::waitForDatagrams() {
    pollfd fds[2] = {{static_cast<int>(mEvents[0]), POLLIN, 0}, {static_cast<int>(mSocket), POLLIN, 0}};
    for (;;) {
        // There is no timeout: only a datagram, an error or the stop event wakes the thread.
        // Readiness is a level, so datagrams the callback leaves unread make the next poll return
        // at once.
        int n = ::poll(fds, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        // The stop event is looked at before the socket, so a pending close wins over waiting
        // datagrams.
        if (n < 0 || fds[0].revents != 0) return false;
        // An error ends the loop only when nothing is readable; otherwise the callback still gets
        // to read.
        if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0 && (fds[1].revents & POLLIN) == 0) return false;
        return true;
    }
}

void TUDPSocket::signalStop() {
    if (mEvents[0] == 0) return;
    // Adding 1 makes the eventfd readable, and it stays so because the counter is not read back.
    std::uint64_t one = 1;
    ssize_t written = ::write(static_cast<int>(mEvents[0]), &one, sizeof one);
    (void)written;
}

void TUDPSocket::closeEvents() {
    if (mEvents[0] != 0) ::close(static_cast<int>(mEvents[0]));
    mEvents[0] = 0;
}

void TUDPSocket::closeSocket() {
    ::close(static_cast<int>(mSocket));
    mSocket = kNoSocket;
}

int TUDPSocket::receiveFrom(void* buffer, std::size_t size, UdpAddress* from) {
    if (!isOpen()) return kUdpFailed;
    sockaddr_in sa{};
    socklen_t saLength = sizeof sa;
    // MSG_TRUNC answers the datagram's real length, so a datagram larger than the buffer is seen.
    ssize_t n = ::recvfrom(static_cast<int>(mSocket), buffer, size, MSG_TRUNC | MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&sa), &saLength);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return kUdpWouldBlock;
        return kUdpFailed - errno;
    }
    // With 100 bytes sent and a buffer of 8, n is 100, so the cut datagram is reported as a
    // failure and from stays untouched.
    if (static_cast<std::size_t>(n) > size) return kUdpFailed - EMSGSIZE;
    udp_calls::StoreSender(sa, from);
    return static_cast<int>(n);
}

int TUDPSocket::sendTo(const void* bytes, std::size_t length, const UdpAddress& to) {
    if (!isOpen()) return kUdpFailed;
    sockaddr_in sa = udp_calls::ToSockaddr(to);
    ssize_t n = ::sendto(static_cast<int>(mSocket), bytes, length, MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (n < 0) return (errno == EAGAIN || errno == EWOULDBLOCK) ? kUdpWouldBlock : kUdpFailed;
    return static_cast<int>(n);
}

int TUDPSocket::localPort() const {
    if (!isOpen()) return 0;
    return udp_calls::LocalPort<decltype(static_cast<int>(mSocket)), socklen_t>(static_cast<int>(mSocket));
}

int TUDPSocket::resolve(UdpAddress& address, const char* name, int port) {
    return udp_calls::Resolve(address, name, port, [](int error) {
        // Other lookup errors, such as a temporary name server failure, become kUdpFailed.
        return error == EAI_NONAME || error == EAI_NODATA || error == EAI_FAIL;
    });
}
