// A bridge for the tests: an instrument of 16 inputs and 16 outputs that plays a ramp (or what
// the test sets) and notes every block, every MIDI event and the rate it was given; a settings
// store of its own per test.
#pragma once

#include "ImpKSA.h"
#include "System/Registry_GP.h"
#include "TestDevice_test.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace abtest {

class TestBridge : public QX::AB::ImpKSA {
public:
    TestBridge() = default;

    void process(float* const* inputs, float* const* outputs, int nIn, int nOut, int frames) override {
        blocks.push_back(frames);
        routedOut = routeOutputs(outputs, nOut);
        routedIn = routeInputs(inputs, nIn);
        QX::AB::MidiEvent event;
        for (int f = 0; f < frames; ++f) {
            std::int32_t next = -1;
            while (nextMidiEvent(f, &event, &next))
                events.push_back(event);
        }
        for (int c = 0; c < numOutputs(); ++c) {
            float* out = routedOut[c];
            if (!out) continue;
            for (int f = 0; f < frames; ++f)
                out[f] = render ? render(c, f) : static_cast<float>(c + 1) * 0.01f;
        }
        if (work) work();
    }
    bool isSampleRateSupported(float rate) override { return supports ? supports(rate) : true; }
    void inputChannelName(int index, std::string& text) override { text = "in " + std::to_string(index); }
    void outputChannelName(int index, std::string& text) override { text = "out " + std::to_string(index); }
    std::int32_t numInputs() override { return inputs; }
    std::int32_t numOutputs() override { return outputs; }
    void setSampleRate(float rate) override { rates.push_back(rate); }
    bool shouldSuspendOnOverload() override { return suspendOnOverload; }

    std::int32_t inputs = 16, outputs = 16;
    std::vector<int> blocks;
    std::vector<QX::AB::MidiEvent> events;
    std::vector<float> rates;
    float* const* routedOut = nullptr;
    float* const* routedIn = nullptr;
    std::function<float(int, int)> render;
    std::function<bool(float)> supports;
    std::function<void()> work;
    bool suspendOnOverload = false;
};

// A settings store named after the running test, emptied first: the system keeps a store from one
// run of the tests to the next, and settings an earlier run wrote (an OK of the setup dialog) would
// be read as this test's. The stores are keys below one key, so that each can be deleted whole.
inline std::unique_ptr<QX::GP::Registry> TestStore() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(info->test_suite_name()) + "_" + info->name();
    const std::string stores = "TessornAB tests";
    QX::GP::Registry::createStore(stores)->deleteKey(name.c_str(), false);
    return QX::GP::Registry::createStore(stores + "\\" + name);
}

// A bridge over the test devices with its own settings store, activated.
struct Opened {
    explicit Opened(std::vector<TestAudioDevice*> (*make)() = nullptr) : scoped(make), store(TestStore()) {
        bridge = std::make_unique<TestBridge>();
        ksa()->setSettingsStore(store.get());
        bridge->activate(0);
    }
    ~Opened() { bridge.reset(); }
    QX::AB::InterfaceKSA* ksa() const { return bridge->getInterfaceKSA(); }
    TestAudioDevice& device(int i = 0) const { return *rig().audio[static_cast<std::size_t>(i)]; }
    TestMidiDevice& midi() const { return *rig().midi; }
    // Stores a device and routing and opens them as the program does at start.
    bool openStored(const std::string& device, std::vector<std::pair<int, int>> outputs) {
        storeText("AudioDevice", device);
        for (auto [i, ch] : outputs)
            storeInt("OutputChannel " + std::to_string(i), ch);
        return bridge->loadDeviceSettings();
    }
    void storeInt(const std::string& name, int v) {
        store_()->writeInt(ksa()->settingName(name).c_str(), v, false);
    }
    void storeText(const std::string& name, const std::string& v) {
        store_()->writeString(ksa()->settingName(name).c_str(), v, false);
    }
    QX::GP::Registry* store_() const { return store.get(); }

    ScopedRig scoped;
    std::unique_ptr<QX::GP::Registry> store;
    std::unique_ptr<TestBridge> bridge;
};

} // namespace abtest
