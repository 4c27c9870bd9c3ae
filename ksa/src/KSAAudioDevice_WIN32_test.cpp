// The properties that the wave (MME), DirectSound and ASIO devices share through their base: each
// device, not acquired, answers its name, its driver type, the rate questions and unknown names
// alike.
#include "KSAAudioDevice.h"

#include "drivers/DirectSound/DirectSoundDevice_WIN32.h"
#include "drivers/asio/AsioAudio.h"
#include "drivers/multimedia/MultiMediaDevice_WIN32.h"

#include <gtest/gtest.h>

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
};

TEST(KSAAudioDevice, EveryDriverAnswersTheSharedPropertiesAlike) {
    const DeviceCase cases[] = {
        {"MME", [](AsioDriverList&) { return std::make_unique<MultiMediaDevice>(999); }, "MME", kKSADriverMme,
         0},
        {"DirectSound",
         [](AsioDriverList&) {
             return std::make_unique<DirectSoundDevice>(GUID{}, "Test Output", "test.drv");
         },
         "DS Test Output", kKSADriverDirectSound, 0},
        {"ASIO", [](AsioDriverList& list) { return std::make_unique<AsioAudio>(list, "Fake ASIO", 0); },
         "Fake ASIO", kKSADriverAsio, 1},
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
    }
}

} // namespace
} // namespace QX::KSA
