#include "KSAudioEngine.h"
#include "drivers/DirectSound/DirectSoundDevice_WIN32.h"
#include "drivers/WinMidi/WinMidi.h"
#include "drivers/multimedia/MultiMediaDevice_WIN32.h"

namespace QX::KSA {

// The order of registration: the ASIO drivers are not built on this platform yet; the MIDI device,
// DirectSound, then the wave output devices.
void registerPlatformDevices(KSAudioEngine& engine) {
    engine.addDevice(new WinMidi(windowsMidiSystem()), DeviceRole::Midi);
    DirectSoundDevice::registerDevices(engine);
    const int waveOutputs = MultiMediaDevice::deviceCount();
    for (int i = 0; i < waveOutputs; ++i)
        engine.addDevice(new MultiMediaDevice(i), DeviceRole::Mme);
}

} // namespace QX::KSA
