#include "KSAudioEngine.h"
#include "drivers/DirectSound/DirectSoundDevice_WIN32.h"
#include "drivers/asio/AsioAudio.h"
#include "drivers/asio/AsioDriverList_WIN32.h"
#include "drivers/WinMidi/LoopbackMidiIn_WIN32.h"
#include "drivers/WinMidi/WinMidi.h"
#include "drivers/multimedia/MultiMediaDevice_WIN32.h"

namespace QX::KSA {

// The order of registration: one device per installed ASIO driver, the MIDI device, DirectSound,
// then the wave output devices.
void registerPlatformDevices(KSAudioEngine& engine) {
    AsioDriverList& asio = windowsAsioDriverList();
    for (const std::string& name : asio.names())
        engine.addDevice(new AsioAudio(asio, name, engine.startFlag()), DeviceRole::Asio);
    engine.addDevice(new WinMidi(platformMidiSystem()), DeviceRole::Midi);
    DirectSoundDevice::registerDevices(engine);
    const int waveOutputs = MultiMediaDevice::deviceCount();
    for (int i = 0; i < waveOutputs; ++i)
        engine.addDevice(new MultiMediaDevice(i), DeviceRole::Mme);
}

} // namespace QX::KSA
