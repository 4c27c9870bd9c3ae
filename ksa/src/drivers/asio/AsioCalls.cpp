/*
 * Passes the host's calls on to one driver object by way of two pointers. asioLoadDriver sets the
 * loaded driver, ASIOInit publishes that same pointer in gInitialised, and the forwarding calls
 * see nothing but the published one. ASIOExit withdraws it again, and asioRemoveCurrentDriver then
 * hands the object back to the list that loaded it. The forwarders return the driver's own code
 * unchanged.
 */
#include "AsioCalls.h"

#include <atomic>

namespace QX::KSA {

namespace {

// The loaded driver and the list it came from; the caller's thread loads and removes it.
AsioDriverList* gList = nullptr;
// Set and cleared together with gList: while this is non-null outside asioLoadDriver, gList names
// the list that must remove it.
AsioDriver* gLoadedDriver = nullptr;
// The loaded driver once ASIOInit succeeded; the driver's thread reads it in ASIOOutputReady.
std::atomic<AsioDriver*> gInitialised{nullptr};

// Runs a call on the initialised driver; ASE_NotPresent without one.
template <class Call> std::int32_t withDriver(Call call) {
    // Acquire pairs with the release store in ASIOInit, so a thread that sees the pointer also
    // sees what the driver's init wrote before it.
    AsioDriver* driver = gInitialised.load(std::memory_order_acquire);
    return driver ? call(*driver) : ASE_NotPresent;
}

} // namespace

bool asioLoadDriver(AsioDriverList& list, const std::string& name) {
    if (gLoadedDriver) return false;
    // A failed load leaves this null and gList untouched, so another name can be tried straight
    // away.
    gLoadedDriver = list.load(name);
    if (!gLoadedDriver) return false;
    gList = &list;
    return true;
}

void asioRemoveCurrentDriver() {
    if (!gLoadedDriver) return;
    // Withdraws the published pointer before the object goes, so that later calls answer
    // ASE_NotPresent instead of reaching a removed driver. The result is ignored because a driver
    // may be loaded without being initialised.
    ASIOExit();
    gList->remove(gLoadedDriver);
    gLoadedDriver = nullptr;
    gList = nullptr;
}

std::int32_t ASIOInit(const AsioDriverInfo* info) {
    // A null info is allowed and hands the driver a null reference. After a failed init the driver
    // stays loaded, so it can be tried again or removed.
    if (!gLoadedDriver || !gLoadedDriver->init(info ? info->systemReference : nullptr)) return ASE_NotPresent;
    gInitialised.store(gLoadedDriver, std::memory_order_release);
    return kAsioOk;
}

std::int32_t ASIOExit() {
    // The exchange lets one caller win: a second ASIOExit finds null and gets ASE_NotPresent. The
    // driver object itself is not called here; it lives on until it is removed.
    return gInitialised.exchange(nullptr, std::memory_order_acq_rel) ? kAsioOk : ASE_NotPresent;
}

std::int32_t ASIOGetChannels(std::int32_t* inputs, std::int32_t* outputs) {
    return withDriver([&](AsioDriver& driver) { return driver.getChannels(inputs, outputs); });
}

std::int32_t ASIOGetBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity) {
    return withDriver(
        [&](AsioDriver& driver) { return driver.getBufferSize(minimum, maximum, preferred, granularity); });
}

std::int32_t ASIOCanSampleRate(double rate) {
    return withDriver([&](AsioDriver& driver) { return driver.canSampleRate(rate); });
}

std::int32_t ASIOGetSampleRate(double* rate) {
    return withDriver([&](AsioDriver& driver) { return driver.getSampleRate(rate); });
}

std::int32_t ASIOSetSampleRate(double rate) {
    return withDriver([&](AsioDriver& driver) { return driver.setSampleRate(rate); });
}

std::int32_t ASIOGetChannelInfo(AsioChannelInfo* info) {
    return withDriver([&](AsioDriver& driver) { return driver.getChannelInfo(info); });
}

std::int32_t ASIOGetClockSources(AsioClockSource* sources, std::int32_t* count) {
    return withDriver([&](AsioDriver& driver) { return driver.getClockSources(sources, count); });
}

std::int32_t ASIOSetClockSource(std::int32_t index) {
    return withDriver([&](AsioDriver& driver) { return driver.setClockSource(index); });
}

std::int32_t ASIOGetLatencies(std::int32_t* input, std::int32_t* output) {
    return withDriver([&](AsioDriver& driver) { return driver.getLatencies(input, output); });
}

std::int32_t ASIOCreateBuffers(AsioBufferInfo* infos, std::int32_t count, std::int32_t size,
                               const AsioCallbacks* callbacks) {
    return withDriver(
        [&](AsioDriver& driver) { return driver.createBuffers(infos, count, size, callbacks); });
}

std::int32_t ASIODisposeBuffers() {
    return withDriver([&](AsioDriver& driver) { return driver.disposeBuffers(); });
}

std::int32_t ASIOFuture(std::int32_t selector, void* parameter) {
    return withDriver([&](AsioDriver& driver) { return driver.future(selector, parameter); });
}

std::int32_t ASIOStart() {
    return withDriver([&](AsioDriver& driver) { return driver.start(); });
}

std::int32_t ASIOStop() {
    return withDriver([&](AsioDriver& driver) { return driver.stop(); });
}

std::int32_t ASIOOutputReady() {
    return withDriver([&](AsioDriver& driver) { return driver.outputReady(); });
}

std::int32_t ASIOControlPanel() {
    return withDriver([&](AsioDriver& driver) { return driver.controlPanel(); });
}

} // namespace QX::KSA
