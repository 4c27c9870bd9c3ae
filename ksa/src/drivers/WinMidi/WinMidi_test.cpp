// The MIDI device behind the engine, with a double of the Windows MIDI calls in place of WinMM.
#include "KSA.h"
#include "KSAudioEngine.h"
#include "MidiBytes.h"
#include "FakeMidiSystem_test.h"
#include "WinMidi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace QX::KSA {
namespace {

// The registrar and the MIDI callback are plain functions, so the running test's double and
// everything the callback receives sit in globals. SetUp points gSystem at the fixture's member
// and empties both vectors, otherwise one test would count the events of the last.
FakeMidiSystem* gSystem = nullptr;
std::vector<KSAMidiEvent> gEvents;
std::vector<std::vector<std::uint8_t>> gSysex;

void registerMidi(KSAudioEngine& engine) {
    engine.addDevice(new WinMidi(*gSystem), DeviceRole::Midi);
}

// Copying the event copies only the pointer to its sysex bytes. The bytes themselves are therefore
// copied into gSysex during the call, so a test does not depend on how long the device keeps its
// buffer.
std::int32_t recordEvent(KSAMidiEvent* event, std::int32_t, void*, void*) {
    gEvents.push_back(*event);
    if (event->kind == kKSAMidiSysex)
        gSysex.emplace_back(event->message.sysex, event->message.sysex + event->length);
    return 0;
}

class WinMidiTest : public ::testing::Test {
protected:
    void SetUp() override {
        gSystem = &mSystem;
        gEvents.clear();
        gSysex.clear();
        // The registrar has to be in place before init, so that the engine is built with a device
        // on top of the double. The earlier registrar is kept for TearDown to put back.
        mBefore = setDeviceRegistrar(registerMidi);
        ASSERT_EQ(init(0x10001, 0), 0);
        // Room for one 32-bit id. The size must still be 4 after the call, so the list holds just
        // this device.
        std::int32_t size = 4;
        ASSERT_EQ(getProperty("MIDIDeviceList", &mId, &size), 0);
        ASSERT_EQ(size, 4);
        setMidiCallback(recordEvent);
        ASSERT_EQ(acquire(mId, 1), 0);
    }
    // exit runs while mSystem still exists, because the device was constructed on it and the
    // member is destroyed only after TearDown.
    void TearDown() override {
        QX::KSA::exit();
        setDeviceRegistrar(mBefore);
    }
    // Writes one "PortDescription" record.
    std::int32_t setPort(int direction, int index, bool open) {
        // Layout: a 4-byte count, the port index at byte 4, the direction at byte 8 (0 input, 1
        // output) and the wanted open state at byte 9. setPort(0, 1, true) gives count 1, index 1,
        // direction 0, flag 1.
        unsigned char record[4 + kKSAPortRecordBytes] = {};
        const std::int32_t count = 1;
        std::memcpy(record, &count, 4);
        std::memcpy(record + 4, &index, 4);
        record[8] = static_cast<unsigned char>(direction);
        record[9] = open;
        return setDeviceProperty("PortDescription", mId, record, sizeof record);
    }
    // The record goes in with index and direction filled in as the question, and the device
    // answers in place. Bytes 9 and 10, the two state flags, must agree for a MIDI port.
    bool portOpen(int direction, int index) {
        unsigned char record[4 + kKSAPortRecordBytes] = {};
        const std::int32_t count = 1;
        std::memcpy(record, &count, 4);
        std::memcpy(record + 4, &index, 4);
        record[8] = static_cast<unsigned char>(direction);
        std::int32_t size = sizeof record;
        EXPECT_EQ(getDeviceProperty("PortDescription", mId, record, &size), 0);
        EXPECT_EQ(record[9], record[10]);
        return record[9] != 0;
    }
    // The status is the lowest byte, so 0x643C90 stands for the bytes 0x90, 0x3C, 0x64. The stamp
    // is in milliseconds counted from the driver's open report.
    void data(std::uint32_t packed, std::uint32_t stamp) {
        mSystem.sink->onMidiIn(MidiInMessage::Data, packed, stamp, nullptr);
    }

    FakeMidiSystem mSystem;
    std::int32_t mId = 0;
    DeviceRegistrar mBefore = nullptr;
};

TEST(MidiBytesTest, LengthFollowsTheStatusByte) {
    // Length 0 means the message is refused. Only data bytes that belong to the message are
    // checked for a set high bit: 0x0085C0 has 0x85 inside a two-byte message and gives 0, while
    // 0x8005C0 has 0x80 behind it and still gives 2.
    const struct {
        std::uint32_t packed;
        int length;
    } cases[] = {
        {0x643C90, 3}, {0x7F0AB0, 3}, {0x0005C0, 2}, {0x0040D0, 2},   {0x4000E0, 3}, {0xF8, 1},     {0xFA, 1},
        {0xFC, 1},     {0xFF, 1},     {0xF6, 1},     {0x0010F1, 2},   {0x0010F3, 2}, {0x1020F2, 3}, {0xF0, 0},
        {0xF7, 0},     {0xF4, 0},     {0x3C, 0},     {0x00803C90, 0}, {0x8005C0, 2}, {0x0085C0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(checkedShortLength(c.packed), c.length) << std::hex << c.packed;
}

TEST_F(WinMidiTest, ShortMessagesReachTheRingAndTheCallbackOnlyWhenPrimedAndAfterTheOpenReport) {
    mSystem.reportOpen = false;
    ASSERT_EQ(setPort(0, 1, true), 0);
    EXPECT_TRUE(portOpen(0, 1));
    EXPECT_EQ(mSystem.driverMessages, std::vector<std::uint32_t>{16386});
    ASSERT_EQ(prime(mId, 1), 0);

    data(0x643C90, 10); // before the driver reported the open: dropped
    EXPECT_TRUE(gEvents.empty());
    mSystem.now = 1000;
    mSystem.sink->onMidiIn(MidiInMessage::Open, 0, 0, nullptr);

    // The open report came at 1000, so stamp 150 means 1150 ms, stored as 1150000 microseconds.
    // Stamp 500 would mean 1500, which is later than now, so 1200 is used instead.
    mSystem.now = 1200;
    data(0xFE, 150);     // active sensing: dropped
    data(0x643C90, 150); // 1150 ms
    data(0xF8, 500);     // a clock tick whose stamp lies ahead of now: now
    data(0x0005C0, 100); // program change
    data(0x3C, 100);     // no status: dropped
    // Five messages went in and two were dropped. The rest keep their order of arrival, not of
    // time: the last one has the earliest time, 1100000.
    ASSERT_EQ(gEvents.size(), 3u);
    const KSATimingBlock& timing = currentEngine()->timing;
    EXPECT_EQ(timing.writeIndex.load(), 3);
    const struct {
        int length;
        std::uint8_t bytes[3];
        std::uint64_t time;
    } expected[] = {
        {3, {0x90, 0x3C, 0x64}, 1150000}, {1, {0xF8, 0, 0}, 1200000}, {2, {0xC0, 0x05, 0}, 1100000}};
    for (int i = 0; i < 3; ++i) {
        // The callback's copy and the ring's entry are held to the same values, including the zero
        // bytes behind a message shorter than three.
        for (const KSAMidiEvent& e : {gEvents[static_cast<std::size_t>(i)], timing.events[i]}) {
            EXPECT_EQ(e.length, expected[i].length) << i;
            EXPECT_EQ(e.port, 1);
            EXPECT_EQ(e.kind, kKSAMidiShort);
            EXPECT_EQ(e.timeStamp, expected[i].time) << i;
            EXPECT_EQ(std::memcmp(e.message.bytes, expected[i].bytes, 3), 0) << i;
        }
    }

    // The port stays open here. Ending the primed state alone must stop both the callback and the
    // ring.
    ASSERT_EQ(prime(mId, 0), 0);
    data(0x643C90, 150);
    EXPECT_EQ(gEvents.size(), 3u);
    EXPECT_EQ(timing.writeIndex.load(), 3);
}

TEST_F(WinMidiTest, RingWrapsAtItsCapacity) {
    ASSERT_EQ(setPort(0, 0, true), 0);
    ASSERT_EQ(prime(mId, 1), 0);
    // Two messages more than the ring holds: the write index returns to 0 at the capacity and ends
    // at 2, while the callback still gets every message.
    for (int i = 0; i < kKSAEventRingCapacity + 2; ++i)
        data(0x643C90, 0);
    EXPECT_EQ(currentEngine()->timing.writeIndex.load(), 2);
    EXPECT_EQ(gEvents.size(), static_cast<std::size_t>(kKSAEventRingCapacity + 2));
}

TEST_F(WinMidiTest, SysexOverThreeBuffersArrivesOnceAndWhole) {
    ASSERT_EQ(setPort(0, 0, true), 0);
    ASSERT_EQ(prime(mId, 1), 0);
    ASSERT_EQ(mSystem.queued.size(), 3u);
    std::vector<std::uint8_t> message(1400);
    // Values stay below 128, so the only bytes with the high bit set are the ones placed by hand
    // below.
    for (std::size_t i = 0; i < message.size(); ++i)
        message[i] = static_cast<std::uint8_t>(i % 128);
    message.front() = 0xF0;
    message[700] = 0xF0; // a second start inside the message is collected like any byte
    message.back() = 0xF7;
    std::vector<std::uint8_t> stream(2 + message.size(), 0x01); // two bytes outside a message
    std::copy(message.begin(), message.end(), stream.begin() + 2);
    // The stream of 1402 bytes is cut into pieces of 512, 512 and 378, so the start and the end of
    // the message arrive in different buffers.
    for (std::size_t at = 0; at < stream.size(); at += 512)
        mSystem.returnBuffer(
            {stream.begin() + static_cast<std::ptrdiff_t>(at),
             stream.begin() + static_cast<std::ptrdiff_t>(std::min(stream.size(), at + 512))});
    ASSERT_EQ(gSysex.size(), 1u);
    EXPECT_EQ(gSysex[0], message);
    EXPECT_EQ(gEvents[0].kind, kKSAMidiSysex);
    // Sysex goes to the callback alone. The ring's index does not move.
    EXPECT_EQ(currentEngine()->timing.writeIndex.load(), 0);
    EXPECT_EQ(mSystem.queued.size(), 3u); // every buffer went back to the driver

    // A recorded count beyond the buffer and a buffer that is not the port's are not read past.
    MidiBuffer stranger;
    mSystem.sink->onMidiIn(MidiInMessage::LongData, 512, 0, &stranger);
    mSystem.sink->onMidiIn(MidiInMessage::LongData, 512, 0, nullptr);
    // This buffer does belong to the port, but its count is far too large and must be cut to the
    // 512 bytes it holds. The first 0xF0 starts a message, the others are collected as content and
    // the final 0xF7 ends it, giving one message of 512 bytes.
    MidiBuffer* own = mSystem.queued.front();
    std::memset(own->data, 0xF0, sizeof own->data);
    own->data[511] = 0xF7;
    mSystem.sink->onMidiIn(MidiInMessage::LongData, 0xFFFFFFFF, 0, own);
    ASSERT_EQ(gSysex.size(), 2u);
    EXPECT_EQ(gSysex[1].size(), 512u);
}

TEST_F(WinMidiTest, TooLongSysexIsDropped) {
    ASSERT_EQ(setPort(0, 0, true), 0);
    ASSERT_EQ(prime(mId, 1), 0);
    std::vector<std::uint8_t> chunk(512, 0x11);
    chunk[0] = 0xF0;
    mSystem.returnBuffer(chunk);
    // The following chunks must carry on the same message, so they have no start byte. With the
    // first one they make 65 * 512 = 33280 bytes before the end arrives.
    chunk[0] = 0x11;
    for (int i = 0; i < 64; ++i)
        mSystem.returnBuffer(chunk);
    mSystem.returnBuffer({0x22, 0xF7});
    EXPECT_TRUE(gSysex.empty());
    // Dropping the long message must not leave the collector stuck: the next start byte begins a
    // fresh message.
    mSystem.returnBuffer({0xF0, 0x7E, 0xF7});
    ASSERT_EQ(gSysex.size(), 1u);
    EXPECT_EQ(gSysex[0], (std::vector<std::uint8_t>{0xF0, 0x7E, 0xF7}));
}

TEST_F(WinMidiTest, PortsOpenAndCloseThroughPortDescription) {
    // A port that keeps delivering data while it opens is tried ten times, then left closed.
    mSystem.dataOpens = 10;
    EXPECT_EQ(setPort(0, 0, true), kKSANoDevice);
    EXPECT_EQ(mSystem.inOpens, 10);
    EXPECT_FALSE(portOpen(0, 0));
    // Nine openings are spoiled by data and the tenth succeeds, so the counter goes from 10 to 20.
    mSystem.dataOpens = 9;
    EXPECT_EQ(setPort(0, 0, true), 0);
    EXPECT_EQ(mSystem.inOpens, 20);
    EXPECT_TRUE(portOpen(0, 0));
    const int closesBefore = mSystem.inCloses;
    EXPECT_EQ(setPort(0, 0, false), 0);
    EXPECT_EQ(mSystem.inCloses, closesBefore + 1);
    EXPECT_FALSE(portOpen(0, 0));

    // A failing output port reports an error for its own record and does not keep the other output
    // from opening.
    mSystem.failingOutput = 0;
    EXPECT_EQ(setPort(1, 0, true), kKSANoDevice);
    EXPECT_EQ(setPort(1, 1, true), 0);
    EXPECT_TRUE(portOpen(1, 1));
    EXPECT_FALSE(portOpen(1, 0));
    EXPECT_EQ(setPort(1, 7, true), 0); // out of range: skipped

    // The full list: inputs then outputs, with their names ("Error" when the query fails).
    std::int32_t size = 0, settable = 0;
    ASSERT_EQ(getDevicePropertyInfo("PortDescription", mId, &size, &settable), 0);
    // A 4-byte count and four records of 76 bytes, two inputs and two outputs: 308 bytes.
    ASSERT_EQ(size, 4 + 76 * 4);
    EXPECT_EQ(settable, 1);
    std::vector<unsigned char> list(static_cast<std::size_t>(size));
    ASSERT_EQ(getDeviceProperty("PortDescription", mId, list.data(), &size), 0);
    const char* names[] = {"In 0", "In 1", "Out 0", "Error"};
    for (int i = 0; i < 4; ++i) {
        KSAPortDescription record;
        std::memcpy(&record, list.data() + 4 + 76 * i, sizeof record);
        EXPECT_STREQ(record.name, names[i]);
        // Only output 1 is still open, since input 0 was closed again and output 0 failed. A port
        // whose name query fails can be open all the same.
        EXPECT_EQ(record.active, i == 3);
    }

    ASSERT_EQ(acquire(mId, 0), 0);
    EXPECT_EQ(getDevicePropertyInfo("PortDescription", mId, &size, &settable), kKSANotReady);
    EXPECT_EQ(size, 0);
}

TEST_F(WinMidiTest, PortNamesAreTheDriversProductNames) {
    const std::string full(kMidiProductNameBytes, 'L'); // fills the field, no terminator
    struct Case {
        std::vector<std::string> inProducts, outProducts;
        std::vector<std::string> names; // inputs, then outputs
    };
    const std::vector<Case> cases = {
        {{"Keys", "Pads"}, {"Synth", "Drums"}, {"Keys", "Pads", "Synth", "Drums"}},
        {{full, "A"}, {"B", full + "overflow"}, {full, "A", "B", full}},
        // A failing query: an input port keeps its place without a name, an output is "Error".
        {{"", "Pads"}, {"", "Drums"}, {"", "Pads", "Error", "Drums"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0] + "|" + c.names[2]);
        mSystem.inProducts = c.inProducts;
        mSystem.outProducts = c.outProducts;
        // The product names changed while the device was held, so it is released and acquired
        // again before the list is read.
        ASSERT_EQ(acquire(mId, 0), 0);
        ASSERT_EQ(acquire(mId, 1), 0);
        std::int32_t size = 0, settable = 0;
        ASSERT_EQ(getDevicePropertyInfo("PortDescription", mId, &size, &settable), 0);
        ASSERT_EQ(size, 4 + 76 * 4);
        // The filler is not zero, so a name left without its terminator shows up instead of
        // passing by luck.
        std::vector<unsigned char> list(static_cast<std::size_t>(size), 0xEE);
        ASSERT_EQ(getDeviceProperty("PortDescription", mId, list.data(), &size), 0);
        for (int i = 0; i < 4; ++i) {
            KSAPortDescription record;
            std::memcpy(&record, list.data() + 4 + 76 * i, sizeof record);
            // Records run inputs first: i = 2 is index 0 of direction 1.
            EXPECT_EQ(record.index, i % 2) << i;
            EXPECT_EQ(record.direction, i / 2) << i;
            ASSERT_NE(std::memchr(record.name, 0, sizeof record.name), nullptr) << i;
            EXPECT_EQ(std::string(record.name), c.names[static_cast<std::size_t>(i)]) << i;
        }
    }
}

TEST_F(WinMidiTest, OneTwoAndThreeByteMessagesGoOut) {
    ASSERT_EQ(setPort(1, 1, true), 0);
    const std::vector<std::vector<std::uint8_t>> messages = {
        {0x90, 0x3C, 0x64}, {0xF8},       {0xFA}, {0xFC}, {0xC3, 0x05}, {0xB0, 0x07, 0x7F},
        {0xE1, 0x00, 0x40}, {0xD2, 0x33},
    };
    for (const auto& bytes : messages) {
        KSAShortMessage message;
        message.length = static_cast<std::int32_t>(bytes.size());
        message.port = 1;
        std::memcpy(message.bytes, bytes.data(), bytes.size());
        message.bytes[3] = 0x55; // beyond the message: never sent
        EXPECT_EQ(sendMidi(&message), 0);
    }
    // The calls below return 0 like a message that goes out, so the return value does not tell
    // whether anything was sent. The comparison with the double's list does.
    KSAShortMessage ignored;
    ignored.length = 3;
    ignored.port = 2; // the number of output ports
    ignored.bytes[0] = 0x90;
    EXPECT_EQ(sendMidi(&ignored), 0);
    ignored.port = 1;
    ignored.length = 1; // a note needs three bytes
    EXPECT_EQ(sendMidi(&ignored), 0);
    EXPECT_EQ(sendMidi(nullptr), 0);

    const std::vector<std::uint32_t> sent = mSystem.waitForSent(messages.size());
    ASSERT_EQ(sent.size(), messages.size());
    std::string lines;
    for (std::size_t i = 0; i < sent.size(); ++i) {
        // The first byte lands in the lowest position: 0x90, 0x3C, 0x64 becomes 0x643C90, and the
        // text line for it reads "144 60 100".
        std::uint32_t packed = 0;
        for (std::size_t b = 0; b < messages[i].size(); ++b)
            packed |= std::uint32_t{messages[i][b]} << (8 * b);
        EXPECT_EQ(sent[i], packed) << i;
        for (std::size_t b = 0; b < messages[i].size(); ++b)
            lines += std::to_string((sent[i] >> (8 * b)) & 0xFF) + (b + 1 < messages[i].size() ? " " : "\n");
    }
    // The bytes as they went out, one message a line, for the decoding check after this program.
    if (const char* folder = std::getenv("TESSORN_KSA_MIDI_OUT")) {
        const std::string path = std::string(folder) + "/sent.txt";
        // Binary mode keeps each line end a single byte on Windows. A file that cannot be opened
        // is passed over without failing the test.
        if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputs(lines.c_str(), f);
            std::fclose(f);
        }
    }
}

TEST_F(WinMidiTest, RandomDriverInputNeverCrashes) {
    ASSERT_EQ(setPort(0, 0, true), 0);
    ASSERT_EQ(prime(mId, 1), 0);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (int i = 0; i < 20000; ++i) {
        const std::uint32_t value = random();
        switch (random() % 3) {
        case 0:
            data(value, random());
            break;
        case 1: {
            MidiBuffer* own = mSystem.queued.front();
            // About a quarter of the bytes are drawn from 0xF0 to 0xFF, so that messages start and
            // end often enough to exercise the collector.
            for (auto& b : own->data)
                b = static_cast<std::uint8_t>(random() % 4 == 0 ? 0xF0 + random() % 16 : random());
            // The buffer leaves the queue before it is delivered, as with a real driver. The
            // device queues it again, which keeps front() valid for later rounds.
            mSystem.queued.erase(mSystem.queued.begin());
            // The count runs up to 2047, well past the 512 bytes of the buffer.
            mSystem.sink->onMidiIn(MidiInMessage::LongData, value % 2048, 0, own);
            break;
        }
        default:
            mSystem.sink->onMidiIn(static_cast<MidiInMessage>(4 + random() % 2), value, 0, nullptr);
        }
    }
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(gEvents.empty());
    for (const KSAMidiEvent& e : gEvents) {
        if (e.kind != kKSAMidiShort) continue;
        EXPECT_EQ(e.length, shortMessageLength(e.message.bytes[0]));
    }
}

} // namespace
} // namespace QX::KSA
