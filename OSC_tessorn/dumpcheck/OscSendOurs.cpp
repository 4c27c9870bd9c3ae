// Sends a fixed set of packets, written by OscPacketWriter, through TUDPSocket to 127.0.0.1:PORT:
// a plain message with floats and a text, the ping without arguments, a four-character address
// with a four-character text, and a bundle with a time tag and two messages. The check beside the
// tests (testdata/oscdump_prints_ours.py) holds what oscdump must print for each.
//
//     osc_send_ours PORT
#include "OscPacketWriter.h"
#include "TUDPSocket.h"
#include "UdpAddress.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

struct Sender {
    TUDPSocket socket;
    UdpAddress to;
    unsigned char buffer[256] = {};
    OscPacketWriter writer;
    int failures = 0;

    void send(const char* what) {
        if (writer.failed() ||
            socket.sendTo(buffer, writer.length(), to) != static_cast<int>(writer.length())) {
            std::fprintf(stderr, "could not send %s\n", what);
            ++failures;
        }
        // oscdump prints in the order of arrival; a pause keeps the order beyond doubt.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
};

} // namespace

int main(int argc, char** argv) {
    const int port = argc == 2 ? std::atoi(argv[1]) : 0;
    if (port <= 0 || port > 65535) {
        std::fprintf(stderr, "usage: osc_send_ours PORT\n");
        return 2;
    }
    if (!NetStartup()) {
        std::fprintf(stderr, "the socket layer does not start\n");
        return 1;
    }
    Sender s;
    if (s.socket.open(nullptr, nullptr, nullptr) != 0 || s.to.SetSpecial(1, port) != 0) {
        std::fprintf(stderr, "no socket\n");
        return 1;
    }
    OscPacketWriter& w = s.writer;

    w.begin(s.buffer, sizeof s.buffer);
    w.beginMessage("/tessorn/values", 3);
    w.addFloat(1.5f);
    w.addFloat(-2.25f);
    w.addString("hello");
    w.endMessage();
    s.send("the message with values");

    w.reset();
    w.beginMessage("/__PING", 0);
    w.endMessage();
    s.send("the ping");

    w.reset();
    w.beginMessage("/abc", 1);
    w.addString("abcd");
    w.endMessage();
    s.send("the four-character message");

    w.beginBundle(OscTimeTag{0x0000007B40000000ull});
    w.beginMessage("/osc/send", 3);
    w.addFloat(1.0f);
    w.addFloat(-2.5f);
    w.addFloat(440.0f);
    w.endMessage();
    w.beginMessage("/tessorn/name", 1);
    w.addString("Tessorn-17");
    w.endMessage();
    s.send("the bundle");

    s.socket.close();
    NetCleanup();
    return s.failures == 0 ? 0 : 1;
}
