// The properties that the wave (MME), DirectSound and ASIO devices share through their base: each
// device, not acquired, answers its name, its driver type, the rate questions and unknown names
// alike; the wave and DirectSound devices also answer the port and input device questions alike,
// not acquired and acquired.
#include "KSAAudioDevice.h"

#include "drivers/DirectSound/DirectSoundDevice_WIN32.h"
#include "drivers/asio/AsioAudio.h"
#include "drivers/multimedia/MultiMediaDevice_WIN32.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace QX::KSA {
namespace {

// A driver list that has no driver to load: the ASIO device stays released.
class NoAsioDrivers final : public AsioDriverList {
public:
    std::vector<std::string> names() override { return {"Fake ASIO"}; }
    AsioDriver* load(const std::string&) override { return nullptr; }
    void remove(AsioDriver*) override {}
    std::uint32_t milliseconds() override { return 0; }
};

struct DeviceCase {
    const char* label;
    std::function<std::unique_ptr<KSADevice>(AsioDriverList&)> make;
    std::string name;           // what "DeviceName" gives
    std::int32_t driverType;    // the second word of "DeviceDescription"
    std::int32_t nameReadExtra; // the size after a read: the name's length plus this
    bool ports;                 // answers the port and input device questions of the port layer
};

// A port list write of one record.
struct OneRecord {
    std::int32_t count = 1;
    KSAPortDescription record{};
};
static_assert(sizeof(OneRecord) == 4 + kKSAPortRecordBytes);

OneRecord recordFor(std::int32_t index, int direction, bool active, bool enabled) {
    OneRecord w;
    w.record.index = index;
    w.record.direction = static_cast<std::uint8_t>(direction);
    w.record.active = active ? 1 : 0;
    w.record.enabled = enabled ? 1 : 0;
    return w;
}

// The answers of a device that is not acquired to the port layer's questions: everything but the
// input device list waits for the device.
void expectPortQuestionsWait(KSADevice& device) {
    for (const char* name : {"PortDescription", "EnableAudioPort", "ActiveAudioPort"}) {
        SCOPED_TRACE(name);
        std::int32_t size = 99, settable = 9;
        EXPECT_EQ(device.getPropertyInfo(name, &size, &settable), kKSANotReady);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(settable, 0);
        OneRecord buffer = recordFor(0, 1, true, true);
        size = sizeof buffer;
        EXPECT_EQ(device.getProperty(name, &buffer, &size), kKSANotReady);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(device.setProperty(name, &buffer, sizeof buffer), kKSANotReady);
    }
}

// The input device list: "no device" (index -1) first, then as many entries as the info gives;
// the chosen device is "no device" until one is chosen.
void expectInputDeviceList(KSADevice& device) {
    std::int32_t size = 0, settable = 9;
    ASSERT_EQ(device.getPropertyInfo("AudioInDeviceList", &size, &settable), kKSAOk);
    EXPECT_EQ(settable, 0);
    ASSERT_GE(size, 68);
    EXPECT_EQ(size % 68, 0);
    std::vector<KSAInDeviceEntry> list(static_cast<std::size_t>(size / 68));
    std::memset(list.data(), 'x', list.size() * sizeof list[0]);
    std::int32_t shortSize = size - 1;
    EXPECT_EQ(device.getProperty("AudioInDeviceList", list.data(), &shortSize), kKSANotReady);
    EXPECT_EQ(shortSize, 0);
    std::int32_t readSize = size;
    ASSERT_EQ(device.getProperty("AudioInDeviceList", list.data(), &readSize), kKSAOk);
    EXPECT_EQ(readSize, size);
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].index, static_cast<std::int32_t>(i) - 1);
        EXPECT_NE(std::memchr(list[i].name, 0, sizeof list[i].name), nullptr);
    }
    EXPECT_STREQ(list[0].name, "no device");

    KSAInDeviceEntry active;
    std::memset(&active, 'x', sizeof active);
    size = 67;
    EXPECT_EQ(device.getProperty("ActiveAudioInDevice", &active, &size), kKSAOk);
    EXPECT_EQ(active.index, 0x78787878); // a short buffer is left as it was
    size = 68;
    EXPECT_EQ(device.getProperty("ActiveAudioInDevice", &active, &size), kKSAOk);
    EXPECT_EQ(active.index, -1);
    EXPECT_STREQ(active.name, "no device");
}

TEST(KSAAudioDevice, EveryDriverAnswersTheSharedPropertiesAlike) {
    const DeviceCase cases[] = {
        {"MME", [](AsioDriverList&) { return std::make_unique<MultiMediaDevice>(999); }, "MME", kKSADriverMme,
         0, true},
        {"DirectSound",
         [](AsioDriverList&) {
             return std::make_unique<DirectSoundDevice>(GUID{}, "Test Output", "test.drv");
         },
         "DS Test Output", kKSADriverDirectSound, 0, true},
        {"ASIO", [](AsioDriverList& list) { return std::make_unique<AsioAudio>(list, "Fake ASIO", 0); },
         "Fake ASIO", kKSADriverAsio, 1, false},
    };
    for (const DeviceCase& c : cases) {
        SCOPED_TRACE(c.label);
        NoAsioDrivers list;
        const std::unique_ptr<KSADevice> device = c.make(list);
        ASSERT_FALSE(device->isAcquired());
        const auto length = static_cast<std::int32_t>(c.name.size());

        std::int32_t size = 0, settable = 9;
        EXPECT_EQ(device->getPropertyInfo("DeviceName", &size, &settable), kKSAOk);
        EXPECT_EQ(size, length + 1);
        EXPECT_EQ(settable, 0);
        char name[64];
        std::memset(name, 'x', sizeof name);
        size = sizeof name;
        EXPECT_EQ(device->getProperty("DeviceName", name, &size), kKSAOk);
        EXPECT_EQ(std::string(name), c.name);
        EXPECT_EQ(size, length + c.nameReadExtra);

        std::int32_t description[2] = {-1, -1};
        size = sizeof description;
        EXPECT_EQ(device->getProperty("DeviceDescription", description, &size), kKSAOk);
        EXPECT_EQ(description[0], 0);
        EXPECT_EQ(description[1], c.driverType);

        // The rate questions wait for the device to be acquired.
        std::int32_t rate = 7;
        size = 4;
        EXPECT_EQ(device->getProperty("SampleRate", &rate, &size), kKSANotReady);
        EXPECT_EQ(size, 0);
        size = 99;
        settable = 9;
        EXPECT_EQ(device->getPropertyInfo("SampleRateList", &size, &settable), kKSANotReady);
        EXPECT_EQ(size, 0);
        EXPECT_EQ(settable, 0);
        std::int32_t list16[16] = {};
        size = sizeof list16;
        EXPECT_EQ(device->getProperty("SampleRateList", list16, &size), kKSANotReady);
        EXPECT_EQ(size, 0);

        size = 4;
        EXPECT_EQ(device->getPropertyInfo("NoSuchProperty", &size, &settable), kKSAUnknownProperty);
        // A name the tables lack reaches the tables only on an acquired ASIO device.
        if (c.driverType != kKSADriverAsio) {
            EXPECT_EQ(device->getProperty("NoSuchProperty", &rate, &size), kKSAUnknownProperty);
            EXPECT_EQ(device->setProperty("NoSuchProperty", &rate, 4), kKSAUnknownProperty);
        }
        if (c.ports) {
            expectPortQuestionsWait(*device);
            expectInputDeviceList(*device);
        }
    }
}

// What an acquired device answers to the port questions that do not depend on its ports.
struct PortAnswers {
    std::int32_t flagInfo[2][3]; // EnableAudioPort, ActiveAudioPort: result, size, settable
    std::int32_t flagRead[2][2]; // result, size
    std::int32_t listSettable;   // PortDescription info
    std::int32_t badWrite[3];    // a malformed write to PortDescription, EnableAudioPort, ActiveAudioPort
    bool operator==(const PortAnswers& o) const { return std::memcmp(this, &o, sizeof o) == 0; }
};

// The flags of one port, read back through a one-record read of the port list.
KSAPortDescription readPort(KSADevice& device, std::int32_t index, int direction) {
    OneRecord r = recordFor(index, direction, false, false);
    std::int32_t size = sizeof r;
    EXPECT_EQ(device.getProperty("PortDescription", &r, &size), kKSAOk);
    return r.record;
}

// Acquired, the wave and DirectSound devices answer the port questions alike: the enable and active
// questions answer OK and leave the size and settable as they were, the list's size follows the
// ports, a write of one record reaches its port (the wave device leaves the active flags as they
// are), and malformed writes are refused. A device that cannot be acquired on this machine is left
// out.
TEST(KSAAudioDevice, TheWaveAndDirectSoundDevicesAnswerThePortQuestionsAlike) {
    struct PortCase {
        const char* label;
        std::function<std::unique_ptr<KSADevice>()> make;
        bool activeWritesStick;
    };
    const PortCase cases[] = {
        {"MME", [] { return std::make_unique<MultiMediaDevice>(0); }, false},
        {"DirectSound", [] { return std::make_unique<DirectSoundDevice>(GUID{}, "Default", ""); }, true},
    };
    std::vector<PortAnswers> answers;
    for (const PortCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<KSADevice> device = c.make();
        if (device->acquire(true) != kKSAOk) {
            // Under a null sink (ctest's ksa_device_ports) every driver has a device to acquire.
            ASSERT_EQ(std::getenv("TESSORN_NULL_SINK_RAW"), nullptr) << "no device under the null sink";
            std::printf("%s: no device to acquire here\n", c.label);
            continue;
        }
        PortAnswers a{};
        const char* flags[2] = {"EnableAudioPort", "ActiveAudioPort"};
        for (int f = 0; f < 2; ++f) {
            std::int32_t size = 99, settable = 9;
            a.flagInfo[f][0] = device->getPropertyInfo(flags[f], &size, &settable);
            a.flagInfo[f][1] = size;
            a.flagInfo[f][2] = settable;
            std::int32_t word = 0;
            size = 77;
            a.flagRead[f][0] = device->getProperty(flags[f], &word, &size);
            a.flagRead[f][1] = size;
        }
        std::int32_t listSize = 0;
        ASSERT_EQ(device->getPropertyInfo("PortDescription", &listSize, &a.listSettable), kKSAOk);
        ASSERT_GE(listSize, 4);
        EXPECT_EQ((listSize - 4) % kKSAAudioPortListStride, 0);
        const std::int32_t ports = (listSize - 4) / kKSAAudioPortListStride;
        if (std::getenv("TESSORN_NULL_SINK_RAW") != nullptr) {
            EXPECT_GT(ports, 0);
        }
        std::vector<char> list(static_cast<std::size_t>(listSize) + 76);
        // A list read needs room for one record at least: a device without ports has none to give.
        std::int32_t size = listSize;
        if (ports > 0) {
            ASSERT_EQ(device->getProperty("PortDescription", list.data(), &size), kKSAOk);
            std::int32_t count = -1;
            std::memcpy(&count, list.data(), 4);
            EXPECT_EQ(count, ports);
        } else {
            EXPECT_EQ(device->getProperty("PortDescription", list.data(), &size), kKSANotReady);
        }
        std::printf("%s: %d ports\n", c.label, ports);

        const OneRecord bad = recordFor(0, 1, true, true);
        a.badWrite[0] = device->setProperty("PortDescription", &bad, sizeof bad - 1);
        a.badWrite[1] = device->setProperty("EnableAudioPort", &bad, sizeof bad - 1);
        a.badWrite[2] = device->setProperty("ActiveAudioPort", &bad, sizeof bad - 1);

        // Each port's flags, written one record at a time through the three writes.
        for (std::int32_t i = 0; i < ports; ++i) {
            KSAPortDescription first{};
            std::memcpy(&first, list.data() + 4 + i * kKSAPortRecordBytes, sizeof first);
            SCOPED_TRACE(testing::Message()
                         << "port " << first.index << " direction " << int(first.direction));
            OneRecord w = recordFor(first.index, first.direction, false, false);
            ASSERT_EQ(device->setProperty("PortDescription", &w, sizeof w), kKSAOk);
            KSAPortDescription r = readPort(*device, first.index, first.direction);
            EXPECT_EQ(r.active, 0);
            EXPECT_EQ(r.enabled, 0);
            w = recordFor(first.index, first.direction, false, true);
            EXPECT_EQ(device->setProperty("EnableAudioPort", &w, sizeof w), kKSAOk);
            w = recordFor(first.index, first.direction, true, false);
            EXPECT_EQ(device->setProperty("ActiveAudioPort", &w, sizeof w), kKSAOk);
            r = readPort(*device, first.index, first.direction);
            EXPECT_EQ(r.enabled, 1);
            EXPECT_EQ(r.active, c.activeWritesStick ? 1 : 0);
            w = recordFor(first.index, first.direction, first.active != 0, first.enabled != 0);
            EXPECT_EQ(device->setProperty("PortDescription", &w, sizeof w), kKSAOk);
            r = readPort(*device, first.index, first.direction);
            EXPECT_EQ(r.active, first.active);
            EXPECT_EQ(r.enabled, first.enabled);
        }
        expectInputDeviceList(*device);
        EXPECT_EQ(device->acquire(false), kKSAOk);
        expectPortQuestionsWait(*device);
        answers.push_back(a);
    }
    ASSERT_FALSE(answers.empty()) << "neither device could be acquired";
    const PortAnswers expected{{{kKSAOk, 99, 9}, {kKSAOk, 99, 9}},
                               {{kKSAOk, 77}, {kKSAOk, 77}},
                               1,
                               {kKSANotReady, kKSANotReady, kKSANotReady}};
    for (const PortAnswers& a : answers)
        EXPECT_TRUE(a == expected);
}

} // namespace
} // namespace QX::KSA
