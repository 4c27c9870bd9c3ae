// The network clock alone: a slave's steering by the replies it takes, and its requests, which go
// to the master that its owner names.
#include "OscNetClock.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stands in for a time master: keeps the datagrams that reach its socket.
struct ClockMasterStandIn {
    std::mutex mutex;
    std::vector<std::string> datagrams;
    // Last, so that it closes first: its thread reads into the members above.
    TUDPSocket socket;

    static void OnReceive(void* user) {
        auto* self = static_cast<ClockMasterStandIn*>(user);
        char buffer[256];
        int n;
        while ((n = self->socket.receiveFrom(buffer, sizeof buffer, nullptr)) >= 0) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
        }
    }
    std::vector<std::string> received() {
        std::lock_guard<std::mutex> lock(mutex);
        return datagrams;
    }
    bool waitForOne() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (received().empty() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return !received().empty();
    }
};

// The owner's answer to the clock: the master's address while it has one.
struct ClockOwnerStandIn {
    UdpAddress master;
    bool hasMaster = false;
    std::atomic<int> asked{0};
    static bool Lookup(void* user, UdpAddress& out) {
        auto* self = static_cast<ClockOwnerStandIn*>(user);
        self->asked++;
        if (!self->hasMaster) return false;
        out = self->master;
        return true;
    }
};

} // namespace

TEST(OscNetClock, SlaveLocksJumpsOnLargeOffsetsAndUsesOnlyTheNewestReply) {
    OscNetClock clock;
    clock.becomeSlave();
    EXPECT_EQ(clock.state(), OscNetClock::kOff) << "a role chosen on the interface waits for the next step";
    clock.step(441, 44100.0); // takes the role; 10 ms
    EXPECT_EQ(clock.state(), OscNetClock::kSlave);
    EXPECT_EQ(clock.timeTagOrNow(1.0), kOscImmediately) << "unlocked slaves stamp immediately";

    auto reply = [&](double t1, double t2) {
        unsigned char datagram[OscNetClock::kDatagramSize];
        OscNetClock::WriteDatagram(datagram, 0, OscNetClock::ToTag(t1), OscNetClock::ToTag(t2));
        return clock.onReplyBytes(datagram, sizeof datagram);
    };
    // A request datagram, a short one and a reply while not a slave are not taken.
    unsigned char request[OscNetClock::kDatagramSize];
    OscNetClock::WriteDatagram(request, 1, 5, 1);
    EXPECT_FALSE(clock.onReplyBytes(request, sizeof request));
    EXPECT_FALSE(clock.onReplyBytes(request, 23));

    // Offset 0.15 s: the time jumps to t2 + h / 2 and the status shows "offset out of range".
    const double t3 = clock.networkTime();
    const double t1 = t3 - 0.004;
    ASSERT_TRUE(reply(t1, t3 - 0.002 + 0.15));
    clock.step(441, 44100.0);
    const double h = (t3 - t1) / 2.0;
    EXPECT_NEAR(clock.networkTime(), t3 - 0.002 + 0.15 + 0.5 * h, 1e-6);
    EXPECT_EQ(clock.status().code, OscNetClock::kStatusOffsetOutOfRange);
    EXPECT_FALSE(clock.status().locked);

    // Two replies at one block: only the newer is used; a small offset locks the clock.
    const double base = clock.networkTime();
    ASSERT_TRUE(reply(base - 0.004, base + 0.5)); // would jump
    ASSERT_TRUE(reply(base - 0.002, base + 0.001));
    clock.step(441, 44100.0);
    EXPECT_TRUE(clock.status().locked);
    EXPECT_GT(clock.networkTime(), base + 0.01) << "advanced by the block and the correction";
    EXPECT_LT(clock.networkTime(), base + 0.02);
    EXPECT_NE(clock.timeTagOrNow(0.0), kOscImmediately);

    // A longer round trip than the last is not used and shows "network timeout".
    const double later = clock.networkTime();
    ASSERT_TRUE(reply(later - 0.5, later));
    clock.step(441, 44100.0);
    EXPECT_EQ(clock.status().code, OscNetClock::kStatusTimeout);
    EXPECT_TRUE(clock.status().locked);

    clock.reset();
    clock.step(441, 44100.0);
    EXPECT_EQ(clock.toTimeTag(0.0), kOscLatestTimeTag) << "off: every packet is due";
}

TEST(OscNetClock, SlaveSendsItsRequestsToTheMasterItsOwnerNames) {
    ASSERT_TRUE(NetStartup());
    ClockMasterStandIn master;
    UdpAddress local;
    local.SetSpecial(1, 0);
    ASSERT_EQ(master.socket.open(&local, &ClockMasterStandIn::OnReceive, &master), 0);

    // A slave asks its owner for the master once its request interval has passed after it took
    // the role, and sends the named master a private "#time" datagram of kind 1 with its network
    // time as the first tag.
    ClockOwnerStandIn owner;
    owner.hasMaster = true;
    owner.master.SetSpecial(1, master.socket.localPort());
    OscNetClock clock(&ClockOwnerStandIn::Lookup, &owner);
    ASSERT_TRUE(clock.openSocket());
    clock.becomeSlave();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (owner.asked.load() == 0 && std::chrono::steady_clock::now() < until) {
        clock.step(441, 44100.0);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(owner.asked.load(), 1) << "the slave never asked for its master";
    const double sentAt = clock.networkTime();
    ASSERT_TRUE(master.waitForOne()) << "no request reached the named master";
    const std::string request = master.received().front();
    unsigned char expected[OscNetClock::kDatagramSize];
    OscNetClock::WriteDatagram(expected, 1, OscNetClock::ToTag(sentAt), 0);
    EXPECT_EQ(request, std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}
