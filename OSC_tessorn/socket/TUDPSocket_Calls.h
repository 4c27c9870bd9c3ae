// The socket calls that BSD sockets and Windows Sockets share, for the two platform units of
// TUDPSocket: each includes its own socket headers first, then this file.
#pragma once

#include "TUDPSocket.h"

#include <cstring>

namespace udp_calls {

inline sockaddr_in ToSockaddr(const UdpAddress& address) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(address.address);
    sa.sin_port = htons(address.port);
    return sa;
}

// The sender of a received datagram: address and port, no name.
inline void StoreSender(const sockaddr_in& sa, UdpAddress* from) {
    if (from == nullptr) return;
    from->address = ntohl(sa.sin_addr.s_addr);
    from->port = ntohs(sa.sin_port);
    from->host[0] = '\0';
}

// TUDPSocket::resolve: "localhost" becomes this machine's host name; the first IPv4 address of the
// name with the port, or 255.255.255.255 and port 0 with -49997 when unknownHost(error) holds for
// the lookup's error, else -50000.
template <typename UnknownHost>
int Resolve(UdpAddress& address, const char* name, int port, UnknownHost unknownHost) {
    char hostName[257] = "localhost";
    if (name != nullptr && std::strcmp(name, "localhost") == 0) {
        if (::gethostname(hostName, 256) != 0) std::strcpy(hostName, "localhost");
        hostName[256] = '\0';
        name = hostName;
    }
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    int error = ::getaddrinfo(name != nullptr ? name : "", nullptr, &hints, &found);
    if (error != 0 || found == nullptr) {
        address.address = 0xFFFFFFFFu;
        address.port = 0;
        return unknownHost(error) ? kUdpHostNotFound : kUdpFailed;
    }
    address.address = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
    address.port = static_cast<std::uint16_t>(port);
    ::freeaddrinfo(found);
    return 0;
}

// The local port of a socket (0 when the system cannot tell).
template <typename Socket, typename Length> int LocalPort(Socket socket) {
    sockaddr_in sa{};
    Length saLength = sizeof sa;
    if (::getsockname(socket, reinterpret_cast<sockaddr*>(&sa), &saLength) != 0) return 0;
    return ntohs(sa.sin_port);
}

} // namespace udp_calls
