/*
 * Holds the one engine of the process and routes the interface functions to it, or to the device
 * with the given id. init creates the engine and lets the registrar fill it through addDevice;
 * exit deletes it together with its devices. Engine properties go through mTables to member
 * operations, while device properties go to the device itself. Devices share the engine's timing
 * block, listener table and, for MIDI, its callback field by address. The interface takes no lock
 * on the engine pointer, so init and exit must not overlap other calls.
 */
#include "KSAudioEngine.h"

#include "KSA.h"

#include <cstring>

namespace QX::KSA {

namespace {

KSAudioEngine* gEngine = nullptr;
DeviceRegistrar gRegistrar = registerPlatformDevices;
// Device ids count on across engines, so that an id of an engine that is gone never names a
// device of the next one; 0 stays "no device".
std::int32_t gLastDeviceId = 0;

std::int32_t nextDeviceId() {
    // Ids run from 1 to 65535; after 65535 comes 1 again, which skips 0.
    gLastDeviceId = gLastDeviceId >= 0xFFFF ? 1 : gLastDeviceId + 1;
    return gLastDeviceId;
}

} // namespace

// Takes effect at the next init. Null brings back the platform's registrar, and the previous one
// is returned so that the caller can restore it.
DeviceRegistrar setDeviceRegistrar(DeviceRegistrar registrar) {
    DeviceRegistrar before = gRegistrar;
    gRegistrar = registrar ? registrar : registerPlatformDevices;
    return before;
}

KSAudioEngine::KSAudioEngine(std::int32_t startFlag)
    : listeners(hashCreate(32, hashString, hashStringEqual)), mStartFlag(startFlag) {
    timing.events = new KSAMidiEvent[kKSAEventRingCapacity];
    mTables.addInfo("AudioDeviceList", &KSAudioEngine::audioListInfo);
    mTables.addInfo("MIDIDeviceList", &KSAudioEngine::midiListInfo);
    mTables.addInfo("ActiveAudioDevice", &KSAudioEngine::activeAudioInfo);
    mTables.addInfo("ActiveMIDIDevice", &KSAudioEngine::activeMidiInfo);
    mTables.addGet("AudioDeviceList", &KSAudioEngine::readAudioList);
    mTables.addGet("MIDIDeviceList", &KSAudioEngine::readMidiList);
    mTables.addGet("ActiveAudioDevice", &KSAudioEngine::readActiveAudio);
    mTables.addGet("ActiveMIDIDevice", &KSAudioEngine::readActiveMidi);
}

KSAudioEngine::~KSAudioEngine() {
    // Devices hold pointers to the listener table and the timing block, so they are deleted before
    // both.
    for (KSADevice* device : devices)
        delete device;
    // The entries are separate heap objects and are freed while the table can still be walked.
    for (HashNode* n = hashNext(listeners, nullptr); n; n = hashNext(listeners, n))
        delete static_cast<KSAListenerEntry*>(n->value);
    hashDestroy(listeners);
    delete[] timing.events;
}

void KSAudioEngine::registerDevices() {
    gRegistrar(*this);
}

// The engine takes ownership, so the device must come from new. It gets the addresses of engine
// fields, not copies, and so sees later changes to them. If several MIDI devices are added, the
// last one receives sendMidi.
void KSAudioEngine::addDevice(KSADevice* device, DeviceRole role) {
    device->id = nextDeviceId();
    device->timing = &timing;
    device->listeners = &listeners;
    devices.push_back(device);
    if (role == DeviceRole::Midi) {
        midiDevice = device;
        device->midiCallback = &midiCallback;
    }
    // The first ASIO or DirectSound device becomes the default and later ones leave it alone. With
    // MIDI as id 1 and DirectSound as id 2, the default is 2; with wave devices only, it stays 0.
    if ((role == DeviceRole::Asio || role == DeviceRole::DirectSound) && defaultDevice == 0)
        defaultDevice = device->id;
}

KSADevice* KSAudioEngine::findDevice(std::int32_t id) const {
    for (KSADevice* device : devices)
        if (device->id == id) return device;
    return nullptr;
}

std::int32_t KSAudioEngine::getProperty(const char* name, void* data, std::int32_t* size) {
    return mTables.get(this, name, data, size);
}

std::int32_t KSAudioEngine::getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) {
    return mTables.info(this, name, size, settable);
}

std::int32_t KSAudioEngine::listInfo(std::int32_t kind, std::int32_t* size, std::int32_t* settable) const {
    std::int32_t n = 0;
    for (const KSADevice* d : devices)
        n += d->kind == kind;
    *size = 4 * n;
    *settable = 0;
    return kKSAOk;
}

// Ids are written in order of registration. With two devices and 6 bytes, the audio list fails and
// sets the size to 0, while the MIDI list gives one id and size 4.
std::int32_t KSAudioEngine::readList(std::int32_t kind, void* data, std::int32_t* size) const {
    std::int32_t n = 0;
    for (const KSADevice* d : devices)
        n += d->kind == kind;
    // The audio list must fit whole; the MIDI list gives as many ids as fit.
    if (kind == kKSAAudioDevice && *size < 4 * n) return notReadyList(size);
    // Null data counts as no room, so nothing is copied and the size becomes 0.
    const std::int32_t room = data ? *size / 4 : 0;
    std::int32_t written = 0;
    for (const KSADevice* d : devices) {
        if (d->kind != kind || written >= room) continue;
        std::memcpy(static_cast<char*>(data) + 4 * written++, &d->id, 4);
    }
    *size = 4 * written;
    return kKSAOk;
}

std::int32_t KSAudioEngine::activeInfo(std::int32_t kind, std::int32_t* size, std::int32_t* settable) const {
    *size = 0;
    // The size is 4 however many devices of the kind are acquired, because readActive reports a
    // single id.
    for (const KSADevice* d : devices)
        if (d->kind == kind && d->isAcquired()) *size = 4;
    *settable = 1;
    return kKSAOk;
}

// The first acquired device in order of registration wins.
std::int32_t KSAudioEngine::readActive(std::int32_t kind, void* data, std::int32_t* size) const {
    for (const KSADevice* d : devices) {
        if (d->kind != kind || !d->isAcquired()) continue;
        if (!data || *size < 4) return notReadyList(size);
        std::memcpy(data, &d->id, 4);
        *size = 4;
        return kKSAOk;
    }
    // No acquired device is a success, not an error: the size becomes 0, and the id is cleared if
    // the buffer can hold one.
    if (data && *size >= 4) std::memset(data, 0, 4);
    *size = 0;
    return kKSAOk;
}

std::int32_t KSAudioEngine::notReadyList(std::int32_t* size) {
    *size = 0;
    return kKSANotReady;
}

// The tables store member functions that take no kind, so this function and the seven below each
// fix it for one property name.
std::int32_t KSAudioEngine::audioListInfo(std::int32_t* s, std::int32_t* f) {
    return listInfo(kKSAAudioDevice, s, f);
}
std::int32_t KSAudioEngine::midiListInfo(std::int32_t* s, std::int32_t* f) {
    return listInfo(kKSAMidiDevice, s, f);
}
std::int32_t KSAudioEngine::activeAudioInfo(std::int32_t* s, std::int32_t* f) {
    return activeInfo(kKSAAudioDevice, s, f);
}
std::int32_t KSAudioEngine::activeMidiInfo(std::int32_t* s, std::int32_t* f) {
    return activeInfo(kKSAMidiDevice, s, f);
}
std::int32_t KSAudioEngine::readAudioList(void* d, std::int32_t* s) {
    return readList(kKSAAudioDevice, d, s);
}
std::int32_t KSAudioEngine::readMidiList(void* d, std::int32_t* s) {
    return readList(kKSAMidiDevice, d, s);
}
std::int32_t KSAudioEngine::readActiveAudio(void* d, std::int32_t* s) {
    return readActive(kKSAAudioDevice, d, s);
}
std::int32_t KSAudioEngine::readActiveMidi(void* d, std::int32_t* s) {
    return readActive(kKSAMidiDevice, d, s);
}

// The interface.

std::int32_t init(std::int32_t, std::int32_t startFlag) {
    // A second init leaves the running engine untouched; exit has to come first.
    if (gEngine) return kKSAEngineExists;
    auto* engine = new KSAudioEngine(startFlag);
    engine->registerDevices();
    // Set only after registration, so interface calls made while devices are being added still
    // find no engine.
    gEngine = engine;
    return kKSAOk;
}

std::int32_t exit() {
    // Deleting null does nothing, so exit without an engine also succeeds.
    delete gEngine;
    gEngine = nullptr;
    return kKSAOk;
}

std::int32_t getProperty(const char* name, void* data, std::int32_t* size) {
    // Without an engine the call reports success but leaves the buffer and the size as they were.
    return gEngine ? gEngine->getProperty(name, data, size) : kKSAOk;
}

std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) {
    return gEngine ? gEngine->getPropertyInfo(name, size, settable) : kKSAOk;
}

std::int32_t getDeviceProperty(const char* name, std::int32_t deviceId, void* data, std::int32_t* size) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    return d ? d->getProperty(name, data, size) : kKSANoDevice;
}

std::int32_t getDevicePropertyInfo(const char* name, std::int32_t deviceId, std::int32_t* size,
                                   std::int32_t* settable) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    return d ? d->getPropertyInfo(name, size, settable) : kKSANoDevice;
}

std::int32_t setDeviceProperty(const char* name, std::int32_t deviceId, const void* data, std::int32_t size) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    if (!d) return kKSANoDevice;
    const std::int32_t result = d->setProperty(name, data, size);
    // The listener runs on the calling thread after the write, whatever the result was. MIDI
    // devices do not notify here, though they do in acquire and prime.
    if (d->kind == kKSAAudioDevice) d->notify(name);
    return result;
}

std::int32_t acquire(std::int32_t deviceId, std::int32_t on) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    if (!d) return kKSANoDevice;
    const std::int32_t result = d->acquire(on != 0);
    // The notification comes after the change, so a listener that asks isAcquired sees the new
    // state.
    d->notify("Acquire");
    return result;
}

std::int32_t isAcquired(std::int32_t deviceId) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    // Callers should compare with 1, since kKSANoDevice is nonzero too. Without an engine the
    // result is 0, which reads as not acquired.
    return d ? (d->isAcquired() ? 1 : 0) : kKSANoDevice;
}

std::int32_t prime(std::int32_t deviceId, std::int32_t on) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    if (!d) return kKSANoDevice;
    const std::int32_t result = d->prime(on != 0);
    d->notify("Prime");
    return result;
}

std::int32_t isPrimed(std::int32_t deviceId) {
    if (!gEngine) return kKSAOk;
    KSADevice* d = gEngine->findDevice(deviceId);
    return d ? (d->isPrimed() ? 1 : 0) : kKSANoDevice;
}

std::int32_t setAudioCallback(std::int32_t deviceId, KSAAudioCallback callback, void* user, void* user2) {
    if (!gEngine) return kKSAOk;
    // An unknown id is ignored and still gives kKSAOk. A null callback stops delivery, because
    // deliverBlock tests for it.
    if (KSADevice* d = gEngine->findDevice(deviceId)) {
        d->audioCallback = callback;
        d->user = user;
        d->user2 = user2;
    }
    return kKSAOk;
}

std::int32_t setMidiCallback(KSAMidiCallback callback) {
    // MIDI devices hold the address of this field, so a new callback reaches them without
    // registering them again.
    if (gEngine) gEngine->midiCallback = callback;
    return kKSAOk;
}

std::int32_t sendMidi(const KSAShortMessage* message) {
    if (!gEngine) return kKSAOk;
    return gEngine->midiDevice ? gEngine->midiDevice->sendMidi(message) : kKSANoDevice;
}

std::int32_t getDefaultDevice(std::int32_t* deviceId) {
    // An id of 0 means that no ASIO or DirectSound device was registered. Without an engine the
    // caller's variable keeps its value.
    if (gEngine && deviceId) *deviceId = gEngine->defaultDevice;
    return kKSAOk;
}

} // namespace QX::KSA
