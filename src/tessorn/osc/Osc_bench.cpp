// What OSC costs the audio thread, and what the receive path carries. Run by hand: tessorn_osc_bench.
// - parse and dispatch: three-float messages taken as the receive loop takes them, scheduled by the
//   tick and delivered to the port manager's dispatcher, the ensemble's communication object (an
//   OSC source of that address) and one more listener; the target is 1 million per second;
// - the per-frame due check with a packet waiting for later; the target is under 5 ns;
// - loopback: 20 000 datagrams in one second from a peer socket while an audio thread runs 64-frame
//   blocks at 44100 Hz; the target is no loss.
// `tessorn_osc_bench listen SECONDS` runs only the receiving side for that long and prints its port, for a
// sender outside the process (under Wine a sender in the same prefix shares the wine server, which
// carries every socket call, with the receiver), e.g. with python3:
//   s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM); m = <a "/fader" ",fff" datagram>
//   for ms in range(1000): 20 sendto(m, ("127.0.0.1", PORT)), then sleep to the next millisecond
#include "OscNetwork.h"
#include "OscPacketWriter.h"
#include "TEnsCom.h"
#include "TEnsemble.h"
#include "TOSCPortManager.h"
#include "TUDPSocket.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::size_t ThreeFloats(unsigned char* out, std::size_t capacity) {
    OscPacketWriter writer;
    writer.begin(out, capacity);
    writer.beginMessage("/fader", 3);
    writer.addFloat(0.25f);
    writer.addFloat(0.5f);
    writer.addFloat(0.75f);
    return writer.endMessage() ? writer.length() : 0;
}

struct Counter {
    std::atomic<long long> heard{0};
    static bool Listen(void* user, OscMessage&) {
        static_cast<Counter*>(user)->heard.fetch_add(1, std::memory_order_relaxed);
        return false;
    }
};

// An ensemble whose port manager has the OSC network and whose communication object listens.
struct Bench {
    TEnsemble ensemble;
    TOSCPortManager& ports = *ensemble.GetOSCPortManager();
    OscNetwork* network = nullptr;
    Counter counter;
    Bench() {
        network = &OscNetwork::AttachTo(ports);
        ports.SetAudioRunning(true);
        network->AddEnsembleListener(ensemble.GetEnsCom());
        network->addMessageListener(&Counter::Listen, &counter);
        ensemble.GetEnsCom()->AddConnection(TStr("/fader"), 3);
    }
    ~Bench() { network->RemoveEnsembleListener(ensemble.GetEnsCom()); }
};

void ParseAndDispatch() {
    Bench bench;
    unsigned char datagram[64];
    const std::size_t length = ThreeFloats(datagram, sizeof datagram);
    UdpAddress from;
    from.SetSpecial(1, 9000);
    constexpr long long kMessages = 2'000'000;
    constexpr int kBatch = 200; // within the incoming ring
    const auto start = Clock::now();
    for (long long done = 0; done < kMessages; done += kBatch) {
        for (int i = 0; i < kBatch; ++i)
            bench.network->takeDatagram(from, datagram, length);
        bench.network->advance(64, 44100.0);
        bench.network->DeliverFrame(0, 44100.0);
    }
    const double elapsed = Seconds(start);
    const long long heard = bench.counter.heard.load();
    std::printf("parse and dispatch: %lld three-float messages in %.3f s: %.2f million per second "
                "(target 1)%s\n",
                heard, elapsed, static_cast<double>(heard) / elapsed / 1e6,
                heard == kMessages ? "" : "  MESSAGES MISSING");
}

void DueCheck() {
    Bench bench;
    bench.network->SetClockState(OscNetClock::kMaster);
    bench.network->advance(64, 44100.0); // the clock takes its role
    // One packet due in a minute's time keeps the schedule non-empty.
    unsigned char datagram[128];
    OscPacketWriter writer;
    writer.begin(datagram, sizeof datagram);
    writer.beginBundle(bench.network->clock().toTimeTag(50.0));
    writer.beginMessage("/later", 0);
    writer.endMessage();
    UdpAddress from;
    from.SetSpecial(1, 9000);
    bench.network->takeDatagram(from, datagram, writer.length());
    bench.network->advance(64, 44100.0);
    constexpr std::uint32_t kFrames = 64;
    constexpr int kBlocks = 1'000'000;
    const auto start = Clock::now();
    for (int b = 0; b < kBlocks; ++b)
        for (std::uint32_t frame = 0; frame < kFrames; ++frame)
            bench.network->DeliverFrame(frame, 44100.0);
    const double elapsed = Seconds(start);
    std::printf("due check per frame: %.2f ns (target under 5), %zu packet waiting\n",
                elapsed * 1e9 / (static_cast<double>(kBlocks) * kFrames), bench.network->schedule().size());
}

// With listenSeconds above 0 no peer of this process sends: the receiving side runs that long.
void Loopback(double listenSeconds) {
    Bench bench;
    // A port the system hands out, then free for the port manager.
    UdpAddress probeAddress;
    probeAddress.SetSpecial(1, 0);
    TUDPSocket probe;
    if (!NetStartup() || probe.open(&probeAddress, nullptr, nullptr) != 0) return;
    const int port = probe.localPort();
    probe.close();
    bench.ports.setLocalPort(port);
    if (!bench.ensemble.GetEnsCom()->StartOsc()) {
        std::printf("loopback: OSC did not start on port %d\n", port);
        return;
    }
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        // 64-frame blocks at 44100 Hz in step with the wall clock.
        const auto start = Clock::now();
        for (long long block = 1; !stop.load(); ++block) {
            for (std::uint32_t frame = 0; frame < 64; ++frame)
                bench.network->DeliverFrame(frame, 44100.0);
            bench.network->Tick(64, 44100.0);
            std::this_thread::sleep_until(start + std::chrono::microseconds(block * 64'000'000 / 44100));
        }
    });
    if (listenSeconds > 0.0) {
        std::printf("loopback: listening on port %d for %.1f s\n", port, listenSeconds);
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::duration<double>(listenSeconds));
        stop.store(true);
        audio.join();
        bench.ensemble.GetEnsCom()->StopOsc();
        std::printf("loopback: %lld delivered\n", bench.counter.heard.load());
        return;
    }
    TUDPSocket peer;
    UdpAddress any;
    any.SetSpecial(1, 0);
    peer.open(&any, nullptr, nullptr);
    UdpAddress to;
    to.SetSpecial(1, static_cast<int>(port));
    unsigned char datagram[64];
    const std::size_t length = ThreeFloats(datagram, sizeof datagram);
    constexpr int kDatagrams = 20'000;
    int sent = 0;
    const auto start = Clock::now();
    for (int ms = 1; ms <= 1000; ++ms) {
        for (int i = 0; i < kDatagrams / 1000; ++i)
            if (peer.sendTo(datagram, length, to) == static_cast<int>(length)) ++sent;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(ms));
    }
    const double elapsed = Seconds(start);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    stop.store(true);
    audio.join();
    bench.ensemble.GetEnsCom()->StopOsc();
    const long long heard = bench.counter.heard.load();
    std::printf("loopback: %d datagrams sent in %.3f s, %lld delivered, %lld lost (target 0)\n", sent,
                elapsed, heard, static_cast<long long>(sent) - heard);
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string_view(argv[1]) == "listen") {
        const double seconds = std::atof(argv[2]);
        if (!(seconds > 0.0 && seconds <= 3600.0)) {
            std::fprintf(stderr, "tessorn_osc_bench listen SECONDS: 0 < SECONDS <= 3600\n");
            return 2;
        }
        Loopback(seconds);
        return 0;
    }
    ParseAndDispatch();
    DueCheck();
    Loopback(0.0);
    return 0;
}
