// A bridge without a device that reports its processing running, with the engine load its user
// sets: the toolbox's tests and its benchmark show the meters of running audio through it.
#pragma once

#include "AudioBridgeLink.h"

#include <cstdint>

class RunningBridge : public IAudioBridgeLink {
public:
    int32_t GetDeviceBaseRate() const override { return 44100; }
    bool SetDeviceRateRatio(int32_t, int32_t) override { return true; }
    void SetProcessingSuspended(bool) override {}
    bool IsProcessing() const override { return true; }
    void SuspendFromBlock() override {}
    double GetCpuLoad() const override { return load; }
    double load = 0.0;
};
