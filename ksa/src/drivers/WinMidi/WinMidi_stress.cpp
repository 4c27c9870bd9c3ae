// The MIDI device's output under load: two threads (as the program's audio thread and user-interface
// thread do) send while the caller's thread opens and closes the output port. The sender thread
// never hands a message to a port handle that is closing or closed.
#include "FakeMidiSystem_test.h"
#include "KSA.h"
#include "KSAudioEngine.h"
#include "WinMidi.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace QX::KSA {
namespace {

FakeMidiSystem* gSystem = nullptr;

void registerMidi(KSAudioEngine& engine) {
    engine.addDevice(new WinMidi(*gSystem), DeviceRole::Midi);
}

std::int32_t setOutputPort(std::int32_t id, bool open) {
    unsigned char record[4 + kKSAPortRecordBytes] = {};
    const std::int32_t count = 1;
    const std::int32_t index = 0;
    std::memcpy(record, &count, 4);
    std::memcpy(record + 4, &index, 4);
    record[8] = 1; // output
    record[9] = open;
    return setDeviceProperty("PortDescription", id, record, sizeof record);
}

TEST(WinMidiStress, OpeningAndClosingTheOutputWhileTwoThreadsSendNeverReachesAClosedHandle) {
    FakeMidiSystem system;
    gSystem = &system;
    const DeviceRegistrar before = setDeviceRegistrar(registerMidi);
    ASSERT_EQ(init(0x10001, 0), 0);
    std::int32_t id = 0;
    std::int32_t size = 4;
    ASSERT_EQ(getProperty("MIDIDeviceList", &id, &size), 0);
    ASSERT_EQ(acquire(id, 1), 0);
    ASSERT_EQ(setOutputPort(id, true), 0);

    std::atomic<bool> stop{false};
    const auto sender = [&stop](std::uint8_t channel) {
        std::uint8_t value = 0;
        while (!stop.load()) {
            KSAShortMessage message;
            message.length = 3;
            message.port = 0;
            message.bytes[0] = static_cast<std::uint8_t>(0xB0 | channel);
            message.bytes[1] = 7;
            message.bytes[2] = value;
            sendMidi(&message);
            value = static_cast<std::uint8_t>((value + 1) & 0x7F);
            std::this_thread::yield();
        }
    };
    std::thread audio(sender, 0);
    std::thread ui(sender, 1);
    // A fixed number of cycles, and cycles on until the sender thread has delivered messages
    // between them, with a deadline far beyond what they take: a busy machine or a coarse sleep
    // only slows the test, while a port that stays locked out still fails it.
    constexpr int kCycles = 200;
    constexpr std::size_t kDelivered = 100;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int cycles = 0;
    while ((cycles < kCycles || system.sentCount() < kDelivered) && std::chrono::steady_clock::now() < end) {
        EXPECT_EQ(setOutputPort(id, false), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        EXPECT_EQ(setOutputPort(id, true), 0);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        ++cycles;
    }
    stop.store(true);
    audio.join();
    ui.join();
    QX::KSA::exit();
    setDeviceRegistrar(before);

    EXPECT_GE(cycles, kCycles);
    EXPECT_EQ(system.sentToClosed, 0);
    EXPECT_GE(system.sent.size(), kDelivered);
}

} // namespace
} // namespace QX::KSA
