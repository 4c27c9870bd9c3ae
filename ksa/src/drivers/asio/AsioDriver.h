// The calling layer of ASIO drivers as the ASIO device uses them: the installed drivers by name,
// one loaded driver with its calls, and the callbacks a driver makes. The values are 32-bit where
// the drivers' own calls take a Windows long.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace QX::KSA {

enum AsioSampleType : std::int32_t {
    kAsioInt16MSB = 0,
    kAsioInt24MSB = 1,
    kAsioInt32MSB = 2,
    kAsioFloat32MSB = 3,
    kAsioFloat64MSB = 4,
    kAsioInt32MSB16 = 8,
    kAsioInt32MSB24 = 11,
    kAsioInt16LSB = 16,
    kAsioInt24LSB = 17,
    kAsioInt32LSB = 18,
    kAsioFloat32LSB = 19,
    kAsioFloat64LSB = 20,
    kAsioInt32LSB16 = 24,
    kAsioInt32LSB24 = 27,
};

inline constexpr std::int32_t kAsioOk = 0;
inline constexpr std::int32_t kAsioSuccess = 0x3f4847a0;
// The answer of every call when no driver is loaded, and of a driver that cannot be loaded.
inline constexpr std::int32_t ASE_NotPresent = -1000;
inline constexpr std::int32_t kAsioSetInputMonitor = 1;

// Bytes per sample of a driver's sample type; 0 for a type the device does not know.
constexpr int asioSampleBytes(std::int32_t type) {
    switch (type) {
    case kAsioInt16MSB:
    case kAsioInt16LSB:
        return 2;
    case kAsioInt24MSB:
    case kAsioInt24LSB:
        return 3;
    case kAsioInt32MSB:
    case kAsioFloat32MSB:
    case kAsioInt32LSB:
    case kAsioFloat32LSB:
        return 4;
    case kAsioFloat64MSB:
    case kAsioFloat64LSB:
        return 8;
    default:
        if ((type >= kAsioInt32MSB16 && type <= kAsioInt32MSB24) ||
            (type >= kAsioInt32LSB16 && type <= kAsioInt32LSB24))
            return 4;
        return 0;
    }
}

constexpr bool asioSampleIsFloat32(std::int32_t type) {
    return type == kAsioFloat32LSB || type == kAsioFloat32MSB;
}

struct AsioBufferInfo {
    std::int32_t isInput;
    std::int32_t channel;
    void* buffers[2];
};

struct AsioChannelInfo {
    std::int32_t channel;
    std::int32_t isInput;
    std::int32_t isActive;
    std::int32_t group;
    std::int32_t type;
    char name[32];
};

struct AsioClockSource {
    std::int32_t index;
    std::int32_t channel;
    std::int32_t group;
    std::int32_t isCurrent;
    char name[32];
};

struct AsioTimeStamp {
    std::uint32_t high;
    std::uint32_t low;
};

// The time record of the time-info buffer switch, as far as the device reads it.
struct AsioTime {
    std::int32_t reserved[4];
    double speed;
    AsioTimeStamp systemTime;
    AsioTimeStamp samplePosition;
    double sampleRate;
    std::uint32_t flags;
    char reserved2[12];
    char timeCode[48];
};

struct AsioCallbacks {
    void (*bufferSwitch)(std::int32_t index, std::int32_t direct);
    void (*sampleRateDidChange)(double rate);
    std::int32_t (*asioMessage)(std::int32_t selector, std::int32_t value, void* message, double* opt);
    AsioTime* (*bufferSwitchTimeInfo)(AsioTime* time, std::int32_t index, std::int32_t direct);
};

struct AsioInputMonitor {
    std::int32_t input;
    std::int32_t output;
    std::int32_t gain;
    std::int32_t state;
    std::int32_t pan;
};

// One loaded driver. The calls answer an ASIO code (kAsioOk, or a negative error).
class AsioDriver {
public:
    virtual ~AsioDriver() = default;
    virtual bool init(void* systemReference) = 0;
    virtual std::int32_t getChannels(std::int32_t* inputs, std::int32_t* outputs) = 0;
    virtual std::int32_t getLatencies(std::int32_t* input, std::int32_t* output) = 0;
    virtual std::int32_t getBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                                       std::int32_t* granularity) = 0;
    virtual std::int32_t canSampleRate(double rate) = 0;
    virtual std::int32_t getSampleRate(double* rate) = 0;
    virtual std::int32_t setSampleRate(double rate) = 0;
    virtual std::int32_t getClockSources(AsioClockSource* sources, std::int32_t* count) = 0;
    virtual std::int32_t setClockSource(std::int32_t index) = 0;
    virtual std::int32_t getChannelInfo(AsioChannelInfo* info) = 0;
    virtual std::int32_t createBuffers(AsioBufferInfo* infos, std::int32_t count, std::int32_t size,
                                       const AsioCallbacks* callbacks) = 0;
    virtual std::int32_t disposeBuffers() = 0;
    virtual std::int32_t start() = 0;
    virtual std::int32_t stop() = 0;
    virtual std::int32_t outputReady() = 0;
    virtual std::int32_t future(std::int32_t selector, void* parameter) = 0;
    virtual std::int32_t controlPanel() = 0;
};

// The installed drivers (the machine's are listed in the registry and created through COM).
class AsioDriverList {
public:
    virtual ~AsioDriverList() = default;
    virtual std::vector<std::string> names() = 0;
    // The driver of that name, loaded; null when it cannot be.
    virtual AsioDriver* load(const std::string& name) = 0;
    // Exits and removes a loaded driver.
    virtual void remove(AsioDriver* driver) = 0;
    // The multimedia timer in milliseconds (the clock of the MIDI time stamps).
    virtual std::uint32_t milliseconds() = 0;
};

} // namespace QX::KSA
