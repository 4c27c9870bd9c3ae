/*
 * Checks the address fields after each operation that sets, copies or clears them. Objects are
 * often given stale values first, so a result that was merely left untouched is told apart from
 * one that was written. The host test needs the network layer started before it resolves anything.
 */
#include "TUDPSocket.h"
#include "UdpAddress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(UdpAddress, SpecialAddressesAndText) {
    struct Case {
        int kind;
        int result;
        const char* text;
        int port;
    };
    const Case cases[] = {
        {0, 0, "0.0.0.0", 10000},
        {1, 0, "127.0.0.1", 10001},
        {2, 0, "255.255.255.255", 10015},
        {3, kUdpBadSpecialKind, "0.0.0.0", 0},
        {-1, kUdpBadSpecialKind, "0.0.0.0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        UdpAddress a;
        a.address = 0x01020304;
        a.port = 5;
        EXPECT_EQ(a.SetSpecial(c.kind, c.port), c.result);
        EXPECT_EQ(a.ToText(), c.text);
        EXPECT_EQ(a.port, c.port);
    }
}

TEST(UdpAddress, SetHostCopyAndClear) {
    ASSERT_TRUE(NetStartup());
    UdpAddress a;
    ASSERT_EQ(a.SetHost("127.0.0.1", 9123), 0);
    EXPECT_EQ(a.address, 0x7F000001u);
    EXPECT_EQ(a.port, 9123);
    EXPECT_STREQ(a.host, "127.0.0.1");

    UdpAddress copy;
    // Planted so that the empty name expected below proves CopyFrom erased it.
    std::strcpy(copy.host, "old");
    copy.CopyFrom(a);
    EXPECT_EQ(copy.address, a.address);
    EXPECT_EQ(copy.port, a.port);
    EXPECT_STREQ(copy.host, "");
    EXPECT_FALSE(copy.IsEmpty());

    // An unknown name: the name is not stored and the address cannot be sent to.
    UdpAddress bad;
    // The .invalid domain is reserved for names that do not exist.
    EXPECT_NE(bad.SetHost("no-such-host.invalid", 9000), 0);
    EXPECT_STREQ(bad.host, "");
    EXPECT_TRUE(bad.IsEmpty());

    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_EQ(a.address, 0u);
    EXPECT_STREQ(a.host, "");
}

} // namespace
