// The UDP socket thread on 127.0.0.1: datagrams between two sockets, the receive callback, the
// codes of the failures, and a bounded close.
#include "OscPacketReader.h"
#include "OscPacketWriter.h"
#include "TUDPSocket.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A receiver that reads every waiting datagram when its socket signals, as the port manager does.
struct Receiver {
    TUDPSocket socket;
    // Guards datagrams and senders, which the socket thread fills while the test thread reads
    // them. calls is atomic and needs no lock.
    std::mutex mutex;
    std::vector<std::string> datagrams;
    std::vector<UdpAddress> senders;
    std::atomic<int> calls{0};

    // The socket takes a plain function pointer, so this is static and finds its receiver through
    // the user pointer given to open.
    static void OnReceive(void* user) {
        auto* self = static_cast<Receiver*>(user);
        self->calls++;
        char buffer[4096];
        UdpAddress from;
        int n;
        // One wake-up may stand for several datagrams, so the loop reads until a negative code,
        // normally kUdpWouldBlock. An empty datagram gives 0 and is still stored.
        while ((n = self->socket.receiveFrom(buffer, sizeof buffer, &from)) >= 0) {
            std::lock_guard<std::mutex> lock(self->mutex);
            self->datagrams.emplace_back(buffer, static_cast<std::size_t>(n));
            self->senders.push_back(from);
        }
    }
    std::size_t count() {
        std::lock_guard<std::mutex> lock(mutex);
        return datagrams.size();
    }
    // Looks once a millisecond for at most five seconds and holds the lock only while counting, so
    // the socket thread can go on storing. The last count decides, so a datagram that arrives
    // right at the deadline still passes.
    bool waitFor(std::size_t n) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (count() < n && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return count() >= n;
    }
};

UdpAddress Loopback(int port) {
    UdpAddress a;
    a.SetSpecial(1, port);
    return a;
}

class UdpSocketTest : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running without a started socket layer.
    void SetUp() override { ASSERT_TRUE(NetStartup()); }
};

TEST_F(UdpSocketTest, DatagramsTravelBetweenTwoSocketsAndReachTheCallback) {
    Receiver receiver;
    UdpAddress any;
    // Port 0 lets the system pick a free port, which localPort then tells, so the test does not
    // depend on a fixed one.
    any.SetSpecial(1, 0);
    ASSERT_EQ(receiver.socket.open(&any, Receiver::OnReceive, &receiver), 0);
    int port = receiver.socket.localPort();
    ASSERT_GT(port, 0);

    TUDPSocket sender;
    // Neither bound nor given a callback: no thread runs, and the system assigns a local port with
    // the first send. That port is compared with the received sender's below.
    ASSERT_EQ(sender.open(nullptr, nullptr, nullptr), 0);
    EXPECT_FALSE(sender.running());

    // An OSC packet and a run of plain datagrams, in order, with the sender's address.
    unsigned char packet[256];
    OscPacketWriter w;
    w.begin(packet, sizeof packet);
    w.beginBundle(7);
    w.beginMessage("/freq", 3);
    w.addFloat(440.0f);
    w.addFloat(0.5f);
    w.addFloat(-1.0f);
    ASSERT_TRUE(w.endMessage());
    ASSERT_EQ(sender.sendTo(packet, w.length(), Loopback(port)), static_cast<int>(w.length()));
    const int kRun = 50;
    for (int i = 0; i < kRun; ++i) {
        std::string text = "datagram " + std::to_string(i);
        ASSERT_EQ(sender.sendTo(text.data(), text.size(), Loopback(port)), static_cast<int>(text.size()));
    }
    // The 50 plain datagrams and the OSC packet make 51.
    ASSERT_TRUE(receiver.waitFor(kRun + 1));
    EXPECT_TRUE(receiver.socket.running());
    // One call can drain many datagrams, so the number of calls may be far below 51 and only the
    // first is certain.
    EXPECT_GE(receiver.calls.load(), 1);

    // Held to the end of the test because first refers to an element of the vector.
    std::lock_guard<std::mutex> lock(receiver.mutex);
    const std::string& first = receiver.datagrams[0];
    // The reader is given a release function along with the bytes, so they are copied to a malloc
    // block of their own instead of staying in the string's memory.
    void* bytes = std::malloc(first.size());
    std::memcpy(bytes, first.data(), first.size());
    OscPacketReader reader(OscFreeWithStdFree, nullptr, bytes, first.size(), receiver.senders[0]);
    OscMessage m;
    ASSERT_TRUE(reader.nextMessage(m));
    EXPECT_STREQ(m.address, "/freq");
    EXPECT_EQ(m.nextFloat(), 440.0f);
    EXPECT_EQ(m.source.address, 0x7F000001u);
    EXPECT_EQ(m.source.port, sender.localPort());
    for (int i = 0; i < kRun; ++i)
        EXPECT_EQ(receiver.datagrams[i + 1], "datagram " + std::to_string(i));
}

TEST_F(UdpSocketTest, OpenTwiceAndPortInUseGiveTheirCodes) {
    TUDPSocket first;
    UdpAddress local = Loopback(0);
    ASSERT_EQ(first.open(&local, nullptr, nullptr), 0);
    int port = first.localPort();
    // The refused second open must leave the first binding as it was, which the unchanged port
    // shows.
    EXPECT_EQ(first.open(&local, nullptr, nullptr), kUdpFailed);
    EXPECT_EQ(first.localPort(), port);

    TUDPSocket second;
    UdpAddress taken = Loopback(port);
    // The first socket still holds this port on the same address, so the bind fails with the code
    // for a port in use.
    EXPECT_EQ(second.open(&taken, nullptr, nullptr), kUdpAddressInUse);
}

TEST_F(UdpSocketTest, ReceiveFailuresAndOversizedDatagram) {
    TUDPSocket a;
    UdpAddress local = Loopback(0);
    ASSERT_EQ(a.open(&local, nullptr, nullptr), 0);
    char small[8];
    // A datagram larger than the buffer is a receive failure, not a cut datagram.
    TUDPSocket b;
    ASSERT_EQ(b.open(nullptr, nullptr, nullptr), 0);
    std::string big(100, 'x');
    ASSERT_EQ(b.sendTo(big.data(), big.size(), Loopback(a.localPort())), 100);
    // Socket a has no callback that could tell of the arrival, so the datagram gets a moment to
    // get there.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    UdpAddress from;
    // A marker value: it must survive the failed receive.
    from.port = 1;
    int n = a.receiveFrom(small, sizeof small, &from);
    // Strictly below -50000, because the system's error number is subtracted from the base.
    EXPECT_LT(n, kUdpFailed);
    EXPECT_EQ(from.port, 1) << "the sender is stored only on success";

    // Never opened, so both calls answer before reaching the system.
    TUDPSocket closed;
    EXPECT_EQ(closed.sendTo("x", 1, Loopback(9)), kUdpFailed);
    EXPECT_EQ(closed.receiveFrom(small, sizeof small, nullptr), kUdpFailed);
}

TEST_F(UdpSocketTest, CloseEndsTheThreadBeforeItReturnsAndSecondCloseAnswersMinusOne) {
    Receiver receiver;
    UdpAddress local = Loopback(0);
    ASSERT_EQ(receiver.socket.open(&local, Receiver::OnReceive, &receiver), 0);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // The thread itself sets running, so it can still be false right after open. Waiting for it
    // makes the close below meet a thread that is in its loop.
    while (!receiver.socket.running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(receiver.socket.running());
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(receiver.socket.close(), 0);
    // The thread waits without a timeout, so a quick return shows that the stop event woke it.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(receiver.socket.running());
    EXPECT_FALSE(receiver.socket.isOpen());
    EXPECT_EQ(receiver.socket.close(), -1);

    // Reopened, it receives again.
    ASSERT_EQ(receiver.socket.open(&local, Receiver::OnReceive, &receiver), 0);
    // local still asks for port 0, so the reopened socket may have another port; it is asked for
    // again when sending.
    TUDPSocket sender;
    ASSERT_EQ(sender.open(nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(sender.sendTo("again", 5, Loopback(receiver.socket.localPort())), 5);
    EXPECT_TRUE(receiver.waitFor(1));
}

// A callback that raises UDP::Error ends the thread's loop.
TEST_F(UdpSocketTest, CallbackErrorEndsTheLoop) {
    struct Failing {
        TUDPSocket socket;
        std::atomic<int> calls{0};
        static void OnReceive(void* user) {
            auto* self = static_cast<Failing*>(user);
            self->calls++;
            // Thrown before the datagram is read, so it keeps waiting in the socket. A loop that
            // went on would call again, and the count of 1 below rules that out.
            throw UDP::Error("stop");
        }
    } failing;
    UdpAddress local = Loopback(0);
    ASSERT_EQ(failing.socket.open(&local, Failing::OnReceive, &failing), 0);
    TUDPSocket sender;
    ASSERT_EQ(sender.open(nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(sender.sendTo("x", 1, Loopback(failing.socket.localPort())), 1);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // running is also false before the thread has begun, so the wait needs a call as well.
    while ((failing.calls.load() == 0 || failing.socket.running()) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(failing.calls.load(), 1);
    EXPECT_FALSE(failing.socket.running());
    // The thread has ended by itself, but the socket is still open, so close joins it and
    // succeeds.
    EXPECT_EQ(failing.socket.close(), 0);
}

TEST_F(UdpSocketTest, LocalhostResolvesThroughTheHostName) {
    UdpAddress a;
    ASSERT_EQ(TUDPSocket::resolve(a, "localhost", 10000), 0);
    EXPECT_EQ(a.port, 10000);
    EXPECT_NE(a.address, 0u);
    UdpAddress b;
    // The ending .invalid is reserved for names that never exist.
    EXPECT_EQ(TUDPSocket::resolve(b, "no-such-host.invalid", 10000), kUdpHostNotFound);
    EXPECT_EQ(b.address, 0xFFFFFFFFu);
    EXPECT_EQ(b.port, 0);
}

} // namespace
