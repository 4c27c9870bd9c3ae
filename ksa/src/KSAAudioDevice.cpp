#include "KSAAudioDevice.h"

namespace QX::KSA {

KSAAudioDevice::KSAAudioDevice(std::int32_t driverType, NameCut cut)
    : KSADevice(kKSAAudioDevice), mDriverType(driverType), mNameCut(cut) {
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
std::int32_t KSAAudioDevice::setProperty(const char* name, const void* data, std::int32_t size) {
    return mTables.set(this, name, data, size);
}
std::int32_t KSAAudioDevice::getProperty(const char* name, void* data, std::int32_t* size) {
    return mTables.get(this, name, data, size);
}

std::int32_t KSAAudioDevice::nameInfo(std::int32_t* size, std::int32_t* settable) {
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
    std::int32_t rates[kMaxRates];
    return QX::KSA::rateListInfo(offeredRates(rates), size, settable);
}
std::int32_t KSAAudioDevice::readRateList(void* data, std::int32_t* size) {
    if (!isAcquired()) return notReady(size);
    std::int32_t rates[kMaxRates];
    return QX::KSA::readRateList(rates, offeredRates(rates), data, size);
}

} // namespace QX::KSA
