// The address of a UDP peer: an IPv4 address and a port, with the host name it was resolved from.
#pragma once

#include <cstdint>
#include <string>

struct UdpAddress {
    // IPv4 address in host order (the first number of the dotted form is the most significant
    // byte); 0: no address.
    std::uint32_t address = 0;
    // 0: no port.
    std::uint16_t port = 0;
    // The name given to SetHost, cut to 255 characters; empty otherwise.
    char host[256] = {};

    // Resolves the name through the socket layer and stores address, port and name; address and
    // port are 0 first. Answers 0, or the socket layer's negative code (the name is then not stored).
    int SetHost(const char* name, int port);
    // Kind 0: 0.0.0.0, 1: 127.0.0.1, 2: 255.255.255.255, each with the port; any other kind
    // answers -49999 and leaves address and port 0.
    int SetSpecial(int kind, int port);
    // Address 0, port 0, empty name.
    void Clear();
    // Address and port of the other; the name becomes empty.
    void CopyFrom(const UdpAddress& other);
    // "%u.%u.%u.%u", most significant byte first.
    std::string ToText() const;
    // An address or port of 0: never sent to.
    bool IsEmpty() const { return address == 0 || port == 0; }
};
