/*
 * Resolving and the special addresses are left to the socket layer, which is given this object to
 * fill, while copying, clearing and formatting work on the fields directly.
 */
#include "UdpAddress.h"

#include "TUDPSocket.h"

#include <cstdio>
#include <cstring>

int UdpAddress::SetHost(const char* name, int newPort) {
    address = 0;
    port = 0;
    int result = TUDPSocket::resolve(*this, name, newPort);
    if (result != 0) return result;
    std::snprintf(host, sizeof host, "%s", name != nullptr ? name : "");
    return 0;
}

int UdpAddress::SetSpecial(int kind, int newPort) {
    return TUDPSocket::setSpecialAddress(*this, kind, newPort);
}

void UdpAddress::Clear() {
    address = 0;
    port = 0;
    host[0] = '\0';
}

void UdpAddress::CopyFrom(const UdpAddress& other) {
    address = other.address;
    port = other.port;
    host[0] = '\0';
}

std::string UdpAddress::ToText() const {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 0xFFu, (address >> 16) & 0xFFu,
                  (address >> 8) & 0xFFu, address & 0xFFu);
    return text;
}
