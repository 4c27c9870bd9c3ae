// The audio device base of the wave (MME), DirectSound and ASIO devices: the property dispatch
// through the device's tables, and the properties that every audio device answers alike:
// "DeviceName" (info and read), "DeviceDescription" (read: the device's driver type), "SampleRate"
// (read while acquired) and "SampleRateList" (info and read while acquired). Each device adds the
// properties of its own to the tables and keeps what differs: its name, rate and offered rates.
#pragma once

#include "KSADevice.h"
#include "KSAPorts.h"

#include <cstdint>
#include <string>

namespace QX::KSA {

class KSAAudioDevice : public KSADevice {
public:
    // The most rates a device offers in "SampleRateList".
    static constexpr int kMaxRates = 16;

    std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) override;
    std::int32_t setProperty(const char* name, const void* data, std::int32_t size) override;
    std::int32_t getProperty(const char* name, void* data, std::int32_t* size) override;

protected:
    // driverType: what "DeviceDescription" gives; cut: how "DeviceName" fills a short buffer.
    KSAAudioDevice(std::int32_t driverType, NameCut cut);

    // The name that "DeviceName" gives.
    virtual const std::string& deviceName() const = 0;
    // The rate that "SampleRate" gives while the device is acquired.
    virtual std::int32_t currentRate() const = 0;
    // The rates that "SampleRateList" gives while the device is acquired, written into rates (at
    // most kMaxRates); answers their count.
    virtual std::int32_t offeredRates(std::int32_t* rates) const = 0;

    // A device's own property operations, added to its tables.
    template <class D> void addInfo(const char* name, std::int32_t (D::*fn)(std::int32_t*, std::int32_t*)) {
        mTables.addInfo(name, static_cast<Tables::InfoFn>(fn));
    }
    template <class D> void addSet(const char* name, std::int32_t (D::*fn)(const void*, std::int32_t)) {
        mTables.addSet(name, static_cast<Tables::SetFn>(fn));
    }
    template <class D> void addGet(const char* name, std::int32_t (D::*fn)(void*, std::int32_t*)) {
        mTables.addGet(name, static_cast<Tables::GetFn>(fn));
    }

private:
    using Tables = PropertyTables<KSAAudioDevice>;

    std::int32_t nameInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readName(void* data, std::int32_t* size);
    std::int32_t readDescription(void* data, std::int32_t* size);
    std::int32_t readRate(void* data, std::int32_t* size);
    std::int32_t rateListInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readRateList(void* data, std::int32_t* size);

    const std::int32_t mDriverType;
    const NameCut mNameCut;
    Tables mTables;
};

} // namespace QX::KSA
