// Switching OSC on from the OSC window over a real network side on loopback.
#include "OscActivation.h"

#include "MessageRecorder.h"
#include "OscNetwork.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace osc_activation_test {

using tessorn::testing::recordedMessages;

// The ensemble owns both sides that the tests use, the communication object and the port manager,
// so the ports pointer is good for as long as the fixture lives.
class OscActivation : public ::testing::Test {
protected:
    void SetUp() override {
        ports = ensemble.GetOSCPortManager();
        OscNetwork::AttachTo(*ports);
    }
    // Runs after a refused start or a skipped test too, so no test leaves OSC running for the
    // next.
    void TearDown() override { ensemble.GetEnsCom()->StopOsc(); }

    TEnsemble ensemble;
    TOSCPortManager* ports = nullptr;
};

// A port below 1025 starts on 1025; '|' in the identifier becomes '_'.
TEST_F(OscActivation, LowPortStartsOn1025AndBarsBecomeUnderscores) {
    // 80.4 is rounded to 80 and then raised to the lowest allowed port, 1025. A refusal here can
    // mean that something else holds that port, which says nothing about the code, so the test is
    // skipped.
    if (!ActivateOsc(*ensemble.GetEnsCom(), *ports, "left|right", 80.4))
        GTEST_SKIP() << "port 1025 is taken on this machine";
    EXPECT_TRUE(ports->isOpen());
    EXPECT_EQ(ports->getLocalPort(), 1025);
    EXPECT_STREQ(ports->getLocalIdent().GetText(), "left_right");
    EXPECT_TRUE(recordedMessages().empty());
}

TEST_F(OscActivation, PeersNeedIdentifierAndHost) {
    OscPortList& list = ports->GetPortList();
    struct Case {
        const char* identifier;
        const char* host;
        const char* message;
    };
    // Each case leaves exactly one field empty, so the message tells which check refused it.
    for (const Case c :
         {Case{"", "127.0.0.1", "please provide an Identifier for your remote host"},
          Case{"Peer", "", "please provide an IP-Address or Domain Name for your remote host"}}) {
        // Cleared for each case, so the count of one below belongs to this call alone.
        tessorn::testing::clearRecordedMessages();
        EXPECT_FALSE(ApplyOscPeer(list, c.identifier, c.host, 9000));
        ASSERT_EQ(recordedMessages().size(), 1u) << c.message;
        EXPECT_EQ(recordedMessages()[0].text, c.message);
    }
    // Neither refused call may have left an entry behind.
    std::vector<OscPort*> peers;
    list.collectValid(peers);
    EXPECT_TRUE(peers.empty());

    // '|' becomes '_'; the port is taken modulo 65536.
    EXPECT_TRUE(ApplyOscPeer(list, "a|b", "127.0.0.1", 65536 + 9001));
    const OscPort* peer = list.find(TStr("a_b"));
    ASSERT_NE(peer, nullptr);
    EXPECT_STREQ(peer->identifier.GetText(), "a_b");
    EXPECT_EQ(peer->GetAddress(), (OscPeerAddress{0x7F000001u, 9001}));

    // A host that does not resolve is kept without a port.
    EXPECT_TRUE(ApplyOscPeer(list, "Gone", "no-such-host.invalid", 9002));
    const OscPort* gone = list.find(TStr("Gone"));
    ASSERT_NE(gone, nullptr);
    // The typed 9002 is dropped together with the address, because port and address are taken over
    // only when the host resolves.
    EXPECT_EQ(gone->GetAddress(), (OscPeerAddress{0xFFFFFFFFu, 0}));
}

#if !defined(_WIN32)
// Another program (a python socket) holds the port: the message names it and OSC stays off.
TEST_F(OscActivation, PortHeldByAnotherProgramIsRefusedWithItsNumber) {
    const std::string portFile = ::testing::TempDir() + "osc_activation_held_port";
    // A file left by an earlier run would hand the loop below an old port number.
    std::remove(portFile.c_str());
    // Binding to port 0 lets the system choose a free one. The pipe leads only into the script, so
    // the number comes back through the file, and the read on standard input keeps the socket open
    // until the pipe is closed.
    const std::string command = "/usr/bin/python3 -c \"import socket,sys\n"
                                "s=socket.socket(socket.AF_INET,socket.SOCK_DGRAM)\n"
                                "s.bind(('0.0.0.0',0))\n"
                                "open('" +
                                portFile +
                                "','w').write(str(s.getsockname()[1]))\n"
                                "sys.stdin.read()\"";
    FILE* holder = popen(command.c_str(), "w");
    ASSERT_NE(holder, nullptr);
    int held = 0;
    // Waits up to about five seconds (500 times 10 ms). A file that exists but is still empty
    // gives no number and is tried again.
    for (int attempt = 0; attempt < 500 && held <= 0; ++attempt) {
        if (FILE* file = std::fopen(portFile.c_str(), "r")) {
            if (std::fscanf(file, "%d", &held) != 1) held = 0;
            std::fclose(file);
        }
        if (held <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A port below 1025 would be raised to 1025, and the message would then name a different
    // number from the one held.
    ASSERT_GT(held, 1024) << "the python socket did not report its port";

    EXPECT_FALSE(ActivateOsc(*ensemble.GetEnsCom(), *ports, "Here", held));
    EXPECT_FALSE(ports->isOpen());
    ASSERT_EQ(recordedMessages().size(), 1u);
    EXPECT_EQ(recordedMessages()[0].text,
              "allocation of network port " + std::to_string(held) + " failed, please try a different port");
    // Closing the pipe ends the script's read, so it exits and gives up the port.
    pclose(holder);
    std::remove(portFile.c_str());
}
#endif

} // namespace osc_activation_test
