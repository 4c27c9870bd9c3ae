// The one engine of the device library: the registered devices, the engine properties, the
// listener table and the timing block with the MIDI event ring.
#pragma once

#include "KSADevice.h"

#include <cstdint>
#include <vector>

namespace QX::KSA {

// How a registered device takes part: ASIO and DirectSound devices may become the default device;
// the MIDI device is the engine's MIDI device.
enum class DeviceRole { Asio, Midi, DirectSound, Mme };

class KSAudioEngine {
public:
    explicit KSAudioEngine(std::int32_t startFlag);
    ~KSAudioEngine();
    KSAudioEngine(const KSAudioEngine&) = delete;
    KSAudioEngine& operator=(const KSAudioEngine&) = delete;

    // Registers the devices of the machine (or of the installed registrar).
    void registerDevices();
    // Takes ownership of a device: gives it the next id, the timing block and the listener table.
    void addDevice(KSADevice* device, DeviceRole role);

    KSADevice* findDevice(std::int32_t id) const;
    std::int32_t startFlag() const { return mStartFlag; }

    std::int32_t getProperty(const char* name, void* data, std::int32_t* size);
    std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable);

    KSAMidiCallback midiCallback = nullptr;
    HashTable* listeners;
    std::int32_t defaultDevice = 0;
    KSATimingBlock timing;
    KSADevice* midiDevice = nullptr;
    std::vector<KSADevice*> devices;

private:
    std::int32_t listInfo(std::int32_t kind, std::int32_t* size, std::int32_t* settable) const;
    std::int32_t readList(std::int32_t kind, void* data, std::int32_t* size) const;
    std::int32_t activeInfo(std::int32_t kind, std::int32_t* size, std::int32_t* settable) const;
    std::int32_t readActive(std::int32_t kind, void* data, std::int32_t* size) const;
    std::int32_t audioListInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t midiListInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t activeAudioInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t activeMidiInfo(std::int32_t* size, std::int32_t* settable);
    std::int32_t readAudioList(void* data, std::int32_t* size);
    std::int32_t readMidiList(void* data, std::int32_t* size);
    std::int32_t readActiveAudio(void* data, std::int32_t* size);
    std::int32_t readActiveMidi(void* data, std::int32_t* size);
    static std::int32_t notReadyList(std::int32_t* size);

    std::int32_t mStartFlag;
    PropertyTables<KSAudioEngine> mTables;
};

// Registers the devices of one engine. The default registers the machine's drivers; tests install
// their own devices.
using DeviceRegistrar = void (*)(KSAudioEngine& engine);
DeviceRegistrar setDeviceRegistrar(DeviceRegistrar registrar);
// The machine's drivers in registration order: ASIO, the MIDI device, DirectSound, MME.
void registerPlatformDevices(KSAudioEngine& engine);

} // namespace QX::KSA
