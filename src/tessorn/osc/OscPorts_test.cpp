// The port manager and its network side: send rings, the schedule, the port list, the settings,
// the port manager's own messages, delivery at the due frame, and a master clock's time tags on
// the network.
#include "OscBundleQueue.h"
#include "OscNetClock.h"
#include "OscNetwork.h"
#include "OscOutQueue.h"
#include "OscPacketReader.h"
#include "OscPacketWriter.h"
#include "Settings.h"
#include "System/Registry_GP.h"
#include "TOSCPortManager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// A packet as the network's writer makes it, into a vector.
std::vector<unsigned char> Message(const char* address, const std::vector<std::pair<char, float>>& args,
                                   const char* text = nullptr) {
    std::vector<unsigned char> bytes(512);
    OscPacketWriter w;
    w.begin(bytes.data(), bytes.size());
    w.beginMessage(address, static_cast<int>(args.size()) + (text != nullptr ? 1 : 0));
    if (text != nullptr) w.addString(text);
    for (const auto& [tag, value] : args)
        w.addFloat(value);
    EXPECT_TRUE(w.endMessage());
    bytes.resize(w.length());
    return bytes;
}

// "/name" with one 'i' argument, written by hand (the writer has floats and texts only).
std::vector<unsigned char> IntMessage(const char* address, int32_t value) {
    std::vector<unsigned char> bytes(address, address + std::strlen(address));
    do
        bytes.push_back(0);
    while (bytes.size() % 4 != 0);
    for (char c : {',', 'i', '\0', '\0'})
        bytes.push_back(static_cast<unsigned char>(c));
    unsigned char word[4];
    WriteBigEndian32(word, static_cast<uint32_t>(value));
    bytes.insert(bytes.end(), word, word + 4);
    return bytes;
}

std::vector<unsigned char> Bundle(OscTimeTag tag, const std::vector<unsigned char>& message) {
    std::vector<unsigned char> bytes(512);
    OscPacketWriter w;
    w.begin(bytes.data(), bytes.size());
    w.beginBundle(tag);
    bytes.resize(16);
    unsigned char size[4];
    WriteBigEndian32(size, static_cast<uint32_t>(message.size()));
    bytes.insert(bytes.end(), size, size + 4);
    bytes.insert(bytes.end(), message.begin(), message.end());
    return bytes;
}

UdpAddress From(uint32_t address, uint16_t port) {
    UdpAddress a;
    a.address = address;
    a.port = port;
    return a;
}

// What a listener after the port manager's own sees.
struct Heard {
    std::vector<std::string> addresses;
    std::vector<uint32_t> frames;
    uint32_t frame = 0;
    static bool Listen(void* user, OscMessage& m) {
        auto* self = static_cast<Heard*>(user);
        self->addresses.emplace_back(m.address);
        self->frames.push_back(self->frame);
        return false;
    }
};

// A port manager with its network side attached and audio running; no socket is opened: datagrams
// are handed to the receive path directly and what the rings hold stays there.
struct Ports {
    TOSCPortManager manager;
    OscNetwork* network;
    Heard heard;
    Ports() {
        network = &OscNetwork::AttachTo(manager);
        manager.SetAudioRunning(true);
        network->addMessageListener(&Heard::Listen, &heard);
    }
    void Receive(const std::vector<unsigned char>& bytes, const UdpAddress& from = From(0x7F000001, 9000)) {
        ASSERT_TRUE(network->takeDatagram(from, bytes.data(), bytes.size()));
    }
    // One block of n frames at the rate: delivery frame by frame, then the tick without sending.
    void Block(uint32_t frames, double rate = 44100.0) {
        for (uint32_t i = 0; i < frames; ++i) {
            heard.frame = i;
            network->DeliverFrame(i, rate);
        }
        network->advance(frames, rate);
    }
};

int SendNothing(void*, const unsigned char*, std::size_t, const OscPeerAddress&) {
    return 0;
}

} // namespace

TEST(OscOutQueue, HoldsOneSlotLessThanItHasAndSendsInOrderUntilAFailure) {
    // Requested counts round up to a power of two.
    for (auto [requested, slots] : {std::pair{1u, 2u}, {3u, 4u}, {128u, 128u}, {129u, 256u}})
        EXPECT_EQ(OscOutQueue(requested, 16).slotCount(), slots) << requested;

    OscOutQueue ring(128, 256);
    const OscPeerAddress peer{0x7F000001, 9000};
    EXPECT_EQ(ring.reserve(OscPeerAddress{0, 9000}), nullptr) << "no address";
    EXPECT_EQ(ring.reserve(OscPeerAddress{0x7F000001, 0}), nullptr) << "no port";
    for (int i = 0; i < 127; ++i) {
        unsigned char* slot = ring.reserve(peer);
        ASSERT_NE(slot, nullptr) << i;
        slot[0] = static_cast<unsigned char>(i);
        EXPECT_EQ(ring.commit(1), static_cast<uint32_t>(i + 1));
    }
    EXPECT_EQ(ring.reserve(peer), nullptr) << "the 128th packet is dropped";
    EXPECT_EQ(ring.freeCount(), 0u);

    // The sender refuses the fourth datagram: three leave, the rest wait in order.
    struct Sink {
        std::vector<int> sent;
        static int Send(void* user, const unsigned char* bytes, std::size_t, const OscPeerAddress&) {
            auto* self = static_cast<Sink*>(user);
            if (self->sent.size() == 3) return -1;
            self->sent.push_back(bytes[0]);
            return 1;
        }
    } sink;
    EXPECT_EQ(ring.flush(&Sink::Send, &sink), 3);
    EXPECT_EQ(sink.sent, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ring.waiting(), 124u);
    EXPECT_EQ(ring.flush(&SendNothing, nullptr), 124);
    EXPECT_EQ(ring.waiting(), 0u);
    EXPECT_EQ(ring.freeCount(), 127u);
    // The write index wraps to 0: the packet is in, and the answer is not the full ring's 0.
    ASSERT_NE(ring.reserve(peer), nullptr);
    EXPECT_EQ(ring.commit(1), 128u);
    EXPECT_EQ(ring.waiting(), 1u);
}

TEST(OscBundleQueue, GivesTheEarliestDueFirstAndDropsTheLatestWhenFull) {
    OscBundleQueue queue(4);
    auto datagram = [](uintptr_t id) { return OscDatagram{reinterpret_cast<void*>(id), 0, 0, 0}; };
    for (auto [id, tag] : {std::pair<uintptr_t, OscTimeTag>{1, 50}, {2, 10}, {3, 30}, {4, 10}})
        EXPECT_EQ(queue.push(datagram(id), tag).buffer, nullptr);
    // Full: a newcomer due later than all is itself dropped; one due earlier pushes out the latest.
    EXPECT_EQ(queue.push(datagram(5), 60).buffer, reinterpret_cast<void*>(5));
    EXPECT_EQ(queue.push(datagram(6), 20).buffer, reinterpret_cast<void*>(1));

    OscDatagram out;
    EXPECT_FALSE(queue.popDue(9, out)) << "nothing due yet";
    std::vector<uintptr_t> order;
    while (queue.popDue(100, out))
        order.push_back(reinterpret_cast<uintptr_t>(out.buffer));
    EXPECT_EQ(order, (std::vector<uintptr_t>{2, 4, 6, 3})) << "equal tags leave in arrival order";
}

TEST(OscPortList, LooksUpValidEntriesAndRevivesForgottenOnes) {
    OscPortList list;
    int changes = 0;
    auto counter = [](void* user, OscPortList&) { ++*static_cast<int*>(user); };
    list.addChangeListener(counter, &changes);

    OscPort* alpha = list.update(TStr("alpha"), OscPeerAddress{0x0A000001, 9000});
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(list.find(TStr("alpha")), alpha);
    EXPECT_EQ(list.find(TStr("Alpha")), nullptr) << "identifiers are case-sensitive";
    list.forget(TStr("alpha"));
    EXPECT_EQ(list.find(TStr("alpha")), nullptr);
    EXPECT_FALSE(alpha->IsValid());
    EXPECT_TRUE(alpha->GetAddress().IsEmpty());
    // A forgotten peer answers again: the same entry (tables that name it see it again).
    EXPECT_EQ(list.update(TStr("alpha"), OscPeerAddress{0x0A000002, 9001}), alpha);
    EXPECT_EQ(alpha->GetAddress(), (OscPeerAddress{0x0A000002, 9001}));
    EXPECT_EQ(list.size(), 1);
    EXPECT_EQ(changes, 2);

    // '|' would split the stored form; long identifiers are cut to 127 bytes.
    const std::string longName(300, 'x');
    const std::pair<std::string, std::string> cleaned[] = {
        {"a|b|c", "a_b_c"}, {longName, std::string(127, 'x')}, {"plain", "plain"}};
    for (const auto& [given, kept] : cleaned) {
        OscPort* entry = list.update(TStr(given.c_str()), OscPeerAddress{1, 1});
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(entry->identifier.GetText()), kept);
    }

    // The list is bounded: any sender could add peers without end.
    for (int i = list.size(); i < OscPortList::kMaxEntries; ++i)
        ASSERT_NE(list.update(TStr("peer %d", i), OscPeerAddress{1, 1}), nullptr);
    EXPECT_EQ(list.update(TStr("one too many"), OscPeerAddress{1, 1}), nullptr);
    EXPECT_NE(list.update(TStr("alpha"), OscPeerAddress{1, 2}), nullptr) << "known peers still update";

    std::vector<OscPort*> valid;
    list.forget(TStr("plain"));
    list.collectValid(valid);
    EXPECT_EQ(valid.size(), static_cast<size_t>(OscPortList::kMaxEntries - 1));
    EXPECT_EQ(valid.front(), alpha);
    list.removeChangeListener(counter, &changes);
}

TEST(TOSCPortManager, LimitsThePortAndSendsNothingWhileAudioStops) {
    TOSCPortManager manager;
    for (auto [given, stored] : {std::pair{80, 1025}, {70000, 65535}, {9000, 9000}, {-5, 1025}}) {
        manager.setLocalPort(given);
        EXPECT_EQ(manager.getLocalPort(), stored) << given;
    }
    for (auto [given, stored] : {std::pair{0.02, 0.02}, {-1.0, 0.0}, {0.0, 0.0}}) {
        manager.setTimeOffset(given);
        EXPECT_EQ(manager.getTimeOffset(), stored) << given;
    }

    Ports ports;
    OscPort* peer = ports.manager.GetPortList().update(TStr("peer"), OscPeerAddress{0x7F000001, 9000});
    ports.manager.SetAudioRunning(false);
    EXPECT_EQ(ports.manager.sendFloat(1, peer, "/x", 1.0f), 1);
    ports.manager.sendPings();
    EXPECT_EQ(ports.network->ring(1).waiting(), 0u);
    ports.manager.SetAudioRunning(true);
    EXPECT_EQ(ports.manager.sendFloat(1, nullptr, "/x", 1.0f), 1) << "no entry";
    EXPECT_EQ(ports.manager.sendFloat(1, peer, "/x", 1.0f), 1) << "the new write index";
    EXPECT_EQ(ports.manager.send3Floats(0, peer, "/x", 1.0f, 2.0f, 3.0f), 1);
    EXPECT_EQ(ports.manager.sendFloatToAll(0, "/all", 2.0f), 0);
    EXPECT_EQ(ports.network->ring(0).waiting(), 2u);

    // A packet larger than its 256-byte slot is refused whole.
    const std::string longAddress = "/" + std::string(240, 'n');
    const float many[8] = {};
    EXPECT_EQ(ports.manager.sendValues(0, peer, longAddress.c_str(), 0.0, 8, many), 0);
    EXPECT_EQ(ports.network->ring(0).waiting(), 2u);
}

TEST(TOSCPortManager, SettingsKeepEightPeersAndSkipDamagedTargets) {
    using QX::GP::Registry;
    const bool ownStore = Registry::instance() == nullptr;
    if (ownStore) {
        ASSERT_TRUE(Registry::create("Tessorn 4 OSC Test", "Tsn4"));
    }
    Registry* store = Registry::instance();
    ASSERT_NE(store, nullptr);
    const char* names[] = {"OscLocalIdent",      "OscLocalPort", "OscNetSyncState", "OscTimeOffset",
                           "OscTimeMasterIdent", "OscTarget1",   "OscTarget2",      "OscTarget3",
                           "OscTarget4",         "OscTarget5",   "OscTarget6",      "OscTarget7",
                           "OscTarget8"};
    auto clear = [&] {
        for (const char* name : names)
            store->deleteValue(name, false);
    };
    clear();
    auto target = [](int n) {
        return std::string(GetSettingString(TStr("OscTarget%d", n), TStr("")).GetText());
    };
    {
        TOSCPortManager manager;
        EXPECT_TRUE(manager.readSettings()) << "no identifier stored: the default is built";
        for (int i = 1; i <= 9; ++i)
            manager.GetPortList().update(TStr("p%d", i),
                                         OscPeerAddress{0x0A000000u + i, static_cast<uint16_t>(9000 + i)});
        manager.setLocalIdent(TStr("me"));
        manager.setLocalPort(12000);
        manager.setTimeOffset(0.25);
        manager.writeSettings();
        EXPECT_EQ(target(1), "p1|10.0.0.1|9001");
        EXPECT_EQ(target(8), "p8|10.0.0.8|9008");
        EXPECT_EQ(GetSettingString(TStr("OscTarget9"), TStr("none")), TStr("none"));
    }
    {
        TOSCPortManager manager;
        OscNetwork::AttachTo(manager);
        // Values without two separators are not read past their text.
        SetSettingString(TStr("OscTarget2"), TStr("broken"));
        SetSettingString(TStr("OscTarget3"), TStr("half|127.0.0.1"));
        SetSettingString(TStr("OscTarget4"), TStr("wrap|127.0.0.1|70001"));
        EXPECT_FALSE(manager.readSettings());
        EXPECT_EQ(std::string(manager.getLocalIdent().GetText()), "me");
        EXPECT_EQ(manager.getLocalPort(), 12000);
        EXPECT_EQ(manager.getTimeOffset(), 0.25);
        OscPortList& list = manager.GetPortList();
        EXPECT_EQ(list.find(TStr("broken")), nullptr);
        EXPECT_EQ(list.find(TStr("half")), nullptr);
        ASSERT_NE(list.find(TStr("wrap")), nullptr);
        EXPECT_EQ(list.find(TStr("wrap"))->GetAddress().port, 70001 % 65536);
        ASSERT_NE(list.find(TStr("p1")), nullptr);
        EXPECT_EQ(list.size(), 6) << "p1, wrap, p5 to p8";

        // With three peers the values numbered 4 to 8 are deleted.
        for (const char* name : {"p6", "p7", "p8"})
            list.forget(TStr(name));
        manager.writeSettings();
        EXPECT_EQ(target(1), "p1|10.0.0.1|9001");
        EXPECT_EQ(target(2), "wrap|127.0.0.1|4465");
        EXPECT_EQ(target(3), "p5|10.0.0.5|9005");
        for (int n = 4; n <= 8; ++n)
            EXPECT_EQ(target(n), "") << n;
    }
    clear();
    if (ownStore) Registry::destroy();
}

TEST(OscNetwork, AnswersPingsLearnsPongsAndTakesTheTempo) {
    Ports ports;
    ports.manager.setLocalIdent(TStr("Tessorn-17"));
    ports.manager.setLocalPort(10000);
    ports.Receive(Message("/__PING", {}), From(0x7F000001, 7000));
    ports.Block(1);
    ports.Block(1);
    OscOutQueue& ring = ports.network->ring(0);
    ASSERT_EQ(ring.waiting(), 1u);
    // The reply is "/__PONG" with our identifier, to the pinging address.
    struct Capture {
        std::vector<unsigned char> bytes;
        OscPeerAddress to;
        static int Send(void* user, const unsigned char* b, std::size_t n, const OscPeerAddress& to) {
            auto* self = static_cast<Capture*>(user);
            self->bytes.assign(b, b + n);
            self->to = to;
            return static_cast<int>(n);
        }
    } capture;
    ring.flush(&Capture::Send, &capture);
    EXPECT_EQ(capture.bytes, Message("/__PONG", {}, "Tessorn-17"));
    EXPECT_EQ(capture.to, (OscPeerAddress{0x7F000001, 7000}));

    // Pongs: from our own socket ignored, from the same machine's other port learnt, without
    // arguments accepted; peers reach the list on the user interface thread.
    ports.Receive(Message("/__PONG", {}, "self"), From(0x7F000001, 10000));
    ports.Receive(Message("/__PONG", {}, "other"), From(0x7F000001, 10001));
    ports.Receive(Message("/__PONG", {}));
    ports.Block(1);
    ports.Block(1);
    EXPECT_EQ(ports.manager.GetPortList().size(), 0) << "not before the user interface takes them";
    EXPECT_EQ(ports.manager.ApplyPeerUpdates(), 1);
    ASSERT_NE(ports.manager.GetPortList().find(TStr("other")), nullptr);
    EXPECT_EQ(ports.manager.GetPortList().find(TStr("other"))->GetAddress(),
              (OscPeerAddress{0x7F000001, 10001}));

    // "/__BPM" as 'i' and as 'f' give the same tempo.
    for (const auto& bytes : {IntMessage("/__BPM", 120), Message("/__BPM", {{'f', 120.0f}})}) {
        ports.Receive(bytes);
        ports.Block(1);
        ports.Block(1);
        double bpm = 0.0;
        EXPECT_TRUE(ports.manager.takeReceivedTempo(bpm));
        EXPECT_EQ(bpm, 120.0);
    }
    // None of these reached the listener after the port manager's own.
    EXPECT_TRUE(ports.heard.addresses.empty());
}

TEST(OscNetwork, MalformedMessagesAreDroppedAndDeliveryGoesOn) {
    Ports ports;
    // A pong with an 'i' argument and a tempo given as text are parse errors; the messages after
    // them in the same block still arrive.
    const std::vector<std::vector<unsigned char>> bad = {IntMessage("/__PONG", 3),
                                                         Message("/__BPM", {}, "fast")};
    for (const auto& bytes : bad) {
        ports.Receive(bytes);
        ports.Receive(Message("/after", {{'f', 1.0f}}));
    }
    // Bytes that are no OSC at all, and a bundle element that claims more than the datagram holds.
    ports.Receive({'x', 'y', 'z', 0});
    auto cut = Bundle(1, Message("/cut", {{'f', 1.0f}}));
    WriteBigEndian32(cut.data() + 16, 4000);
    ports.Receive(cut);
    ports.Block(1);
    EXPECT_NO_THROW(ports.Block(1));
    EXPECT_EQ(ports.heard.addresses, (std::vector<std::string>{"/after", "/after"}));
    double bpm = 0.0;
    EXPECT_FALSE(ports.manager.takeReceivedTempo(bpm));
    EXPECT_EQ(ports.manager.ApplyPeerUpdates(), 0);
    EXPECT_EQ(ports.network->freeBuffers(), OscNetwork::kIncomingSlots + OscNetwork::kScheduleRoom + 32)
        << "every buffer is back in the pool";
}

TEST(OscNetwork, WithTheClockOffPacketsArriveAtTheFirstFrameOfTheNextBlock) {
    Ports ports;
    ports.Receive(Bundle(0x0000100000000000ull, Message("/late", {{'f', 1.0f}})));
    ports.Receive(Message("/plain", {{'f', 1.0f}}));
    ports.Block(64); // scheduled by this block's tick
    EXPECT_TRUE(ports.heard.addresses.empty());
    ports.Block(64);
    EXPECT_EQ(ports.heard.addresses, (std::vector<std::string>{"/plain", "/late"}));
    EXPECT_EQ(ports.heard.frames, (std::vector<uint32_t>{0, 0}));

    // While audio stops nothing is taken in.
    ports.manager.SetAudioRunning(false);
    const auto bytes = Message("/stopped", {});
    EXPECT_FALSE(ports.network->takeDatagram(From(1, 1), bytes.data(), bytes.size()));
}

TEST(OscNetClock, MasterCountsSamplesAndBundlesArriveAtTheirFrame) {
    Ports ports;
    OscNetClock& clock = ports.network->clock();
    clock.becomeMaster();
    for (int i = 0; i < 10; ++i)
        clock.step(44100, 44100.0);
    clock.step(0, 44100.0);
    EXPECT_EQ(clock.networkTime(), 10.0);
    EXPECT_EQ(clock.timeTagOrNow(0.5), OscNetClock::ToTag(10.5));

    // A bundle stamped 5 ms ahead of the receiver's network time, and one before it.
    const double now = clock.networkTime();
    ports.Receive(Bundle(OscNetClock::ToTag(now + 0.005), Message("/ahead", {})));
    ports.Receive(Bundle(OscNetClock::ToTag(now + 0.001), Message("/sooner", {})));
    // Due beyond the 60 s horizon: refused.
    ports.Receive(Bundle(OscNetClock::ToTag(now + 120.0), Message("/far", {})));
    ports.network->advance(0, 44100.0);
    EXPECT_EQ(ports.network->schedule().size(), 2u);
    ports.Block(512);
    ASSERT_EQ(ports.heard.addresses, (std::vector<std::string>{"/sooner", "/ahead"}));
    // The frame where the network time reaches the tag: ceil(0.005 * 44100) = 221.
    EXPECT_EQ(ports.heard.frames[0], 45u);
    EXPECT_EQ(ports.heard.frames[1], 221u);
}

namespace {

// The value of the first argument of every message heard, by address.
struct ValueHeard {
    std::vector<std::pair<std::string, float>> messages;
    static bool Listen(void* user, OscMessage& m) {
        float value = m.peekTag() == 'f' ? m.nextFloat() : 0.0f;
        static_cast<ValueHeard*>(user)->messages.emplace_back(m.address, value);
        return false;
    }
};

} // namespace

// Over 127.0.0.1: a datagram from another socket (and from oscsend, where it is installed) reaches
// the listeners through the receive loop, the tick and the delivery; our send ring reaches a peer.
TEST(OscNetwork, DatagramsTravelOverLoopbackBothWays) {
    ASSERT_TRUE(NetStartup());
    TOSCPortManager manager;
    OscNetwork& network = OscNetwork::AttachTo(manager);
    ASSERT_TRUE(network.Open(0)); // a port the system picks
    const int port = network.boundPort();
    ASSERT_GT(port, 0);
    manager.SetAudioRunning(true);
    ValueHeard heard;
    network.addMessageListener(&ValueHeard::Listen, &heard);

    auto runBlocksUntil = [&](size_t count) {
        for (int i = 0; i < 2000 && heard.messages.size() < count; ++i) {
            for (uint32_t frame = 0; frame < 64; ++frame)
                network.DeliverFrame(frame, 44100.0);
            network.Tick(64, 44100.0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return heard.messages.size() >= count;
    };

    TUDPSocket sender;
    ASSERT_EQ(sender.open(nullptr, nullptr, nullptr), 0);
    UdpAddress to;
    to.SetSpecial(1, port);
    const auto bytes = Message("/freq", {{'f', 440.0f}});
    ASSERT_GT(sender.sendTo(bytes.data(), bytes.size(), to), 0);
    ASSERT_TRUE(runBlocksUntil(1));
    EXPECT_EQ(heard.messages[0], (std::pair<std::string, float>{"/freq", 440.0f}));

#ifndef _WIN32
    if (std::system("command -v oscsend >/dev/null 2>&1") == 0) {
        const std::string command = "oscsend 127.0.0.1 " + std::to_string(port) + " /pitch f 0.25";
        ASSERT_EQ(std::system(command.c_str()), 0);
        ASSERT_TRUE(runBlocksUntil(2));
        EXPECT_EQ(heard.messages[1], (std::pair<std::string, float>{"/pitch", 0.25f}));
    }
#endif

    // Our ring to a peer socket on 127.0.0.1: a bundle stamped "immediately" with three floats.
    struct Peer {
        TUDPSocket socket;
        std::atomic<int> received{0};
        unsigned char bytes[512] = {};
        static void OnReceive(void* user) {
            auto* self = static_cast<Peer*>(user);
            UdpAddress from;
            if (self->socket.receiveFrom(self->bytes, sizeof self->bytes, &from) > 0) self->received++;
        }
    } peer;
    UdpAddress local;
    local.SetSpecial(1, 0);
    ASSERT_EQ(peer.socket.open(&local, &Peer::OnReceive, &peer), 0);
    OscPort* entry = manager.GetPortList().update(
        TStr("peer"), OscPeerAddress{0x7F000001, static_cast<uint16_t>(peer.socket.localPort())});
    ASSERT_GT(manager.send3Floats(0, entry, "/osc/send", 1.0f, -2.5f, 440.0f), 0);
    network.Tick(64, 44100.0);
    for (int i = 0; i < 2000 && peer.received.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(peer.received.load(), 1);
    const UdpAddress none;
    OscPacketReader packet(nullptr, nullptr, peer.bytes, sizeof peer.bytes, none);
    EXPECT_TRUE(packet.isBundle());
    EXPECT_EQ(packet.timeTag(), kOscImmediately);
    OscMessage message;
    ASSERT_TRUE(packet.nextMessage(message));
    EXPECT_STREQ(message.address, "/osc/send");
    EXPECT_EQ(message.nextFloat(), 1.0f);
    EXPECT_EQ(message.nextFloat(), -2.5f);
    EXPECT_EQ(message.nextFloat(), 440.0f);
    peer.socket.close();
    network.Close();
    EXPECT_FALSE(network.IsOpen());
}
