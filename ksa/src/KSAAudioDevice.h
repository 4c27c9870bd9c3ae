// The audio device base of the wave (MME), DirectSound and ASIO devices: the property dispatch
// through the device's tables, and the properties that every audio device answers alike:
// "DeviceName" (info and read), "DeviceDescription" (read: the device's driver type), "SampleRate"
// (read while acquired) and "SampleRateList" (info and read while acquired). Each device adds the
// properties of its own to the tables and keeps what differs: its name, rate and offered rates.
//
// KSAPortDevice: the layer of the wave and DirectSound devices, which keep their ports in one port
// set and choose their input device from a list. It answers "PortDescription" (info and read),
// "EnableAudioPort" and "ActiveAudioPort" (info, read and write), "AudioInDeviceList" (info and
// read) and "ActiveAudioInDevice" (read); each device names its input devices and may write the
// ports and the active flags its own way.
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

class KSAPortDevice : public KSAAudioDevice {
protected:
    KSAPortDevice(std::int32_t driverType, NameCut cut);

    // The number of input devices "AudioInDeviceList" offers after its "no device" entry.
    virtual std::int32_t inputDeviceCount() const = 0;
    // The name of input device index (from 0) in "AudioInDeviceList"; empty when it has none.
    virtual std::string inputDeviceName(std::int32_t index) const = 0;
    // The chosen input device that "ActiveAudioInDevice" gives: its index (-1 for none) and name.
    virtual std::int32_t activeInputIndex() const = 0;
    virtual std::string activeInputName() const = 0;

    // "PortDescription" write: while acquired, each record sets its port's active and enabled
    // flags.
    virtual std::int32_t writePorts(const void* data, std::int32_t size);
    // "ActiveAudioPort" write: while acquired, each record sets its port's active flag.
    virtual std::int32_t writeActive(const void* data, std::int32_t size);
    // Applies a port list write's records to the ports: their active and enabled flags.
    std::int32_t applyPortRecords(const void* data, std::int32_t size);

    KSAPortSet mPorts;

private:
    std::int32_t portInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readPorts(void* data, std::int32_t* size);
    // "EnableAudioPort" and "ActiveAudioPort" info and read: OK while acquired, with nothing
    // written.
    std::int32_t flagInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readFlags(void* data, std::int32_t* size);
    std::int32_t writeEnable(const void* data, std::int32_t size);
    std::int32_t inListInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readInList(void* data, std::int32_t* size);
    std::int32_t readActiveIn(void* data, std::int32_t* size);
};

} // namespace QX::KSA
