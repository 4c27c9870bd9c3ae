/*
 * Answers property questions by name: the three public calls look the name up in the device's
 * tables, which lead to a member function for info, read or write. The base constructor registers
 * what all audio devices share, and the port layer's constructor then adds port and input device
 * properties to the same tables. Handlers get what differs between devices from virtual functions.
 * Those that depend on an open device check isAcquired first and otherwise answer "not ready".
 */
#include "KSAAudioDevice.h"

#include <cstring>

namespace QX::KSA {

KSAAudioDevice::KSAAudioDevice(std::int32_t driverType, NameCut cut)
    : KSADevice(kKSAAudioDevice), mDriverType(driverType), mNameCut(cut) {
    // Only member pointers are handed over here. The virtual functions behind them, such as
    // deviceName, are first called by a query, when the derived object is complete.
    mTables.addInfo("DeviceName", &KSAAudioDevice::nameInfo);
    mTables.addGet("DeviceName", &KSAAudioDevice::readName);
    mTables.addGet("DeviceDescription", &KSAAudioDevice::readDescription);
    mTables.addGet("SampleRate", &KSAAudioDevice::readRate);
    mTables.addInfo("SampleRateList", &KSAAudioDevice::rateListInfo);
    mTables.addGet("SampleRateList", &KSAAudioDevice::readRateList);
}

std::int32_t KSAAudioDevice::getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable) {
    return mTables.info(this, name, size, settable);
}
// The base registers no write handler, so a write succeeds only for a name that a derived class
// added with addSet.
std::int32_t KSAAudioDevice::setProperty(const char* name, const void* data, std::int32_t size) {
    return mTables.set(this, name, data, size);
}
std::int32_t KSAAudioDevice::getProperty(const char* name, void* data, std::int32_t* size) {
    return mTables.get(this, name, data, size);
}

std::int32_t KSAAudioDevice::nameInfo(std::int32_t* size, std::int32_t* settable) {
    // The qualified name is needed: the member of the same name hides the free function.
    return QX::KSA::nameInfo(deviceName(), size, settable);
}
std::int32_t KSAAudioDevice::readName(void* data, std::int32_t* size) {
    return QX::KSA::readName(deviceName(), data, size, mNameCut);
}
std::int32_t KSAAudioDevice::readDescription(void* data, std::int32_t* size) {
    return readDeviceDescription(mDriverType, data, size);
}
std::int32_t KSAAudioDevice::readRate(void* data, std::int32_t* size) {
    return isAcquired() ? readInt(currentRate(), data, size) : notReady(size);
}
std::int32_t KSAAudioDevice::rateListInfo(std::int32_t* size, std::int32_t* settable) {
    if (!isAcquired()) return notReady(size, settable);
    // Only the count is used here, but offeredRates fills the array as it counts, so the full
    // kMaxRates must be there.
    std::int32_t rates[kMaxRates];
    return QX::KSA::rateListInfo(offeredRates(rates), size, settable);
}
std::int32_t KSAAudioDevice::readRateList(void* data, std::int32_t* size) {
    if (!isAcquired()) return notReady(size);
    std::int32_t rates[kMaxRates];
    // Both arguments are evaluated before the call, so the array is filled by the time the free
    // function reads it, whichever comes first.
    return QX::KSA::readRateList(rates, offeredRates(rates), data, size);
}

KSAPortDevice::KSAPortDevice(std::int32_t driverType, NameCut cut) : KSAAudioDevice(driverType, cut) {
    using P = KSAPortDevice;
    addInfo("PortDescription", &P::portInfo);
    addGet("PortDescription", &P::readPorts);
    // writePorts and writeActive are virtual, and a call through a member pointer still reaches
    // the override, so a device changes its writes without registering them again.
    addSet("PortDescription", &P::writePorts);
    addInfo("EnableAudioPort", &P::flagInfo);
    addGet("EnableAudioPort", &P::readFlags);
    addSet("EnableAudioPort", &P::writeEnable);
    addInfo("ActiveAudioPort", &P::flagInfo);
    addGet("ActiveAudioPort", &P::readFlags);
    addSet("ActiveAudioPort", &P::writeActive);
    addInfo("AudioInDeviceList", &P::inListInfo);
    addGet("AudioInDeviceList", &P::readInList);
    addGet("ActiveAudioInDevice", &P::readActiveIn);
}

std::int32_t KSAPortDevice::portInfo(std::int32_t* size, std::int32_t* settable) {
    return isAcquired() ? mPorts.listInfo(kKSAAudioPortListStride, size, settable) : notReady(size, settable);
}
std::int32_t KSAPortDevice::readPorts(void* data, std::int32_t* size) {
    return isAcquired() ? mPorts.readList(data, size, kKSAAudioPortListStride) : notReady(size);
}
// Does not check isAcquired; the caller must. Any nonzero byte in a record counts as true.
std::int32_t KSAPortDevice::applyPortRecords(const void* data, std::int32_t size) {
    return mPorts.writeRecords(data, size, [](KSAPort& p, const KSAPortDescription& r) {
        p.active = r.active != 0;
        p.enabled = r.enabled != 0;
    });
}
std::int32_t KSAPortDevice::writePorts(const void* data, std::int32_t size) {
    return isAcquired() ? applyPortRecords(data, size) : kKSANotReady;
}
// Serves both flag properties. The caller's size and settable stay as they were, and the flags
// themselves are read through "PortDescription".
std::int32_t KSAPortDevice::flagInfo(std::int32_t* size, std::int32_t* settable) {
    return isAcquired() ? kKSAOk : notReady(size, settable);
}
std::int32_t KSAPortDevice::readFlags(void*, std::int32_t* size) {
    return isAcquired() ? kKSAOk : notReady(size);
}
std::int32_t KSAPortDevice::writeEnable(const void* data, std::int32_t size) {
    if (!isAcquired()) return kKSANotReady;
    // Only enabled is taken over: a record with active 0 and enabled 1 leaves the port's active
    // flag alone.
    return mPorts.writeRecords(data, size,
                               [](KSAPort& p, const KSAPortDescription& r) { p.enabled = r.enabled != 0; });
}
std::int32_t KSAPortDevice::writeActive(const void* data, std::int32_t size) {
    if (!isAcquired()) return kKSANotReady;
    return mPorts.writeRecords(data, size,
                               [](KSAPort& p, const KSAPortDescription& r) { p.active = r.active != 0; });
}

// The input device list: a "no device" entry (index -1), then one entry per input device.
std::int32_t KSAPortDevice::inListInfo(std::int32_t* size, std::int32_t* settable) {
    *size = static_cast<std::int32_t>(sizeof(KSAInDeviceEntry)) * (inputDeviceCount() + 1);
    *settable = 0;
    return kKSAOk;
}
std::int32_t KSAPortDevice::readInList(void* data, std::int32_t* size) {
    constexpr auto kEntry = static_cast<std::int32_t>(sizeof(KSAInDeviceEntry));
    // Counted once, so that the size check, the loop and the reported size agree.
    const std::int32_t n = inputDeviceCount();
    // A short buffer gets no partial list. With 68-byte entries, three input devices need 4 * 68 =
    // 272 bytes.
    if (!data || *size < kEntry * (n + 1)) return notReady(size);
    char* out = static_cast<char*>(data);
    // Starting at -1 lets the "no device" entry share the loop: index i lands in slot i + 1, so -1
    // goes to offset 0 and device 0 to offset 68.
    for (std::int32_t i = -1; i < n; ++i) {
        KSAInDeviceEntry e{};
        e.index = i;
        copyName(e.name, sizeof e.name, i < 0 ? std::string("no device") : inputDeviceName(i));
        std::memcpy(out + kEntry * (i + 1), &e, sizeof e);
    }
    *size = kEntry * (n + 1);
    return kKSAOk;
}
std::int32_t KSAPortDevice::readActiveIn(void* data, std::int32_t* size) {
    // Unlike the list, a null or short buffer is answered with OK and left untouched. The size is
    // not written on either path.
    if (!data || *size < static_cast<std::int32_t>(sizeof(KSAInDeviceEntry))) return kKSAOk;
    // Zeroed first, so bytes of the entry that nothing below sets reach the caller as zero.
    KSAInDeviceEntry e{};
    e.index = activeInputIndex();
    copyName(e.name, sizeof e.name, activeInputName());
    std::memcpy(data, &e, sizeof e);
    return kKSAOk;
}

} // namespace QX::KSA
