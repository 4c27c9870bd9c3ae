// The OSC window's monitor: what the listener takes from real datagram bytes, and the text that
// the timer makes of it in each mode.
#include "OscMonitor.h"

#include "OscMessage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace osc_monitor_test {

// One OSC message as it arrives: the padded address, the padded type tags, the arguments in
// network byte order. 'i' takes an integer, 'f' a float, 's' a text, 'x' an unknown tag letter
// without data; cutBytes drops bytes from the end.
struct Argument {
    char tag;
    double number = 0;
};

std::vector<unsigned char> Datagram(const std::string& address, const std::vector<Argument>& arguments,
                                    size_t cutBytes = 0) {
    std::vector<unsigned char> bytes;
    auto padded = [&](const std::string& text) {
        bytes.insert(bytes.end(), text.begin(), text.end());
        do
            bytes.push_back(0);
        while (bytes.size() % 4 != 0);
    };
    auto word = [&](uint32_t value) {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
    };
    padded(address);
    std::string tags = ",";
    for (const Argument& argument : arguments)
        tags += argument.tag;
    padded(tags);
    for (const Argument& argument : arguments) {
        if (argument.tag == 'i') word(static_cast<uint32_t>(static_cast<int32_t>(argument.number)));
        if (argument.tag == 'f') {
            const float value = static_cast<float>(argument.number);
            uint32_t raw = 0;
            std::memcpy(&raw, &value, sizeof raw);
            word(raw);
        }
        if (argument.tag == 's') padded("text");
    }
    bytes.resize(bytes.size() - cutBytes);
    return bytes;
}

// Delivers through the listener only, as the port manager does.
void Receive(OscMonitor& monitor, const std::vector<unsigned char>& bytes) {
    OscMessage message;
    ASSERT_TRUE(message.parse(bytes.data(), bytes.data(), bytes.data() + bytes.size()));
    const char firstTag = message.peekTag();
    EXPECT_FALSE(OscMonitor::Listen(&monitor, message)) << "later listeners must still run";
    EXPECT_EQ(message.peekTag(), firstTag) << "later listeners read the same arguments";
}

TEST(OscMonitorTest, LinesShowIntegersAndFloatsAsAStreamPrintsThem) {
    OscMonitor monitor;
    EXPECT_EQ(monitor.GetMode(), OscMonitor::kAppendLine);
    Receive(monitor, Datagram("/synth/cut", {{'i', -42}, {'f', 0.5}, {'f', 1234567.0}}));
    Receive(monitor, Datagram("/empty", {}));
    EXPECT_TRUE(monitor.Drain());
    EXPECT_EQ(monitor.Text(), "/synth/cut -42 0.5 1.23457e+06 \n/empty \n");
    EXPECT_FALSE(monitor.Drain());
}

// A message that cannot be read completely is not shown and leaves the monitor as it was.
TEST(OscMonitorTest, ParseErrorsLeaveTheMonitorUnchanged) {
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
    };
    const std::vector<Case> cases = {
        {"text argument", Datagram("/a", {{'i', 1}, {'s'}})},
        {"unknown tag", Datagram("/a", {{'x'}})},
        {"too few bytes", Datagram("/a", {{'i', 1}, {'f', 2}}, 2)},
    };
    for (const Case& c : cases) {
        OscMonitor monitor;
        Receive(monitor, Datagram("/kept", {{'i', 7}}));
        monitor.Drain();
        Receive(monitor, c.bytes);
        EXPECT_FALSE(monitor.Drain()) << c.name;
        EXPECT_EQ(monitor.Text(), "/kept 7 \n") << c.name;
    }
}

TEST(OscMonitorTest, AppendLineKeepsTheLastFiveLines) {
    OscMonitor monitor;
    std::string expected;
    for (int i = 1; i <= 7; ++i) {
        Receive(monitor, Datagram("/n", {{'i', static_cast<double>(i)}}));
        // Drained one by one and in a batch at the end: the same text either way.
        if (i <= 5) monitor.Drain();
    }
    monitor.Drain();
    EXPECT_EQ(monitor.Text(), "/n 3 \n/n 4 \n/n 5 \n/n 6 \n/n 7 \n");
}

TEST(OscMonitorTest, MonitorOptionsChooseTheMode) {
    OscMonitor monitor;
    Receive(monitor, Datagram("/a", {{'i', 1}}));
    Receive(monitor, Datagram("/b", {{'i', 2}}));
    monitor.Choose(OscMonitor::kNewLine);
    monitor.Drain();
    EXPECT_EQ(monitor.Text(), "/b 2 \n");

    monitor.Choose(OscMonitor::kOff);
    Receive(monitor, Datagram("/c", {{'i', 3}}));
    EXPECT_FALSE(monitor.Drain());
    EXPECT_EQ(monitor.Text(), "/b 2 \n");

    // Clear empties the text and keeps the mode.
    monitor.Choose(OscMonitor::kClear);
    EXPECT_EQ(monitor.Text(), "");
    EXPECT_EQ(monitor.GetMode(), OscMonitor::kOff);
    monitor.Choose(OscMonitor::kAppendLine);
    Receive(monitor, Datagram("/d", {{'f', -0.25}}));
    monitor.Drain();
    EXPECT_EQ(monitor.Text(), "/d -0.25 \n");
}

// A full ring drops the newest messages until the timer drains it; long addresses are cut.
TEST(OscMonitorTest, FullRingDropsAndLongAddressesAreCut) {
    OscMonitor monitor;
    monitor.Choose(OscMonitor::kNewLine);
    for (int i = 0; i < OscMonitor::kSlots; ++i)
        Receive(monitor, Datagram("/fill", {{'i', static_cast<double>(i)}}));
    Receive(monitor, Datagram("/dropped", {}));
    monitor.Drain();
    EXPECT_EQ(monitor.Text(), "/fill " + std::to_string(OscMonitor::kSlots - 1) + " \n");

    const std::string longAddress = "/" + std::string(300, 'x');
    Receive(monitor, Datagram(longAddress, {{'i', 1}}));
    monitor.Drain();
    EXPECT_EQ(monitor.Text(), longAddress.substr(0, OscMonitor::kAddressSize - 1) + " 1 \n");
}

} // namespace osc_monitor_test
