// The host's calls to the one loaded ASIO driver. A driver is loaded by name from a driver list
// and initialised with ASIOInit; until then, and after ASIOExit, every call answers
// ASE_NotPresent. Only one driver is loaded at a time: loading another one fails until the
// current one is removed.
#pragma once

#include "AsioDriver.h"

#include <cstdint>
#include <string>

namespace QX::KSA {

// What ASIOInit hands to the driver.
struct AsioDriverInfo {
    void* systemReference = nullptr;
};

// Loads the named driver from the list and makes it the current one; false when a driver is
// already loaded or the list cannot load this one.
bool asioLoadDriver(AsioDriverList& list, const std::string& name);
// Removes the current driver (exiting it first when it is initialised); nothing without one.
void asioRemoveCurrentDriver();

std::int32_t ASIOInit(const AsioDriverInfo* info);
std::int32_t ASIOExit();
std::int32_t ASIOGetChannels(std::int32_t* inputs, std::int32_t* outputs);
std::int32_t ASIOGetBufferSize(std::int32_t* minimum, std::int32_t* maximum, std::int32_t* preferred,
                               std::int32_t* granularity);
std::int32_t ASIOCanSampleRate(double rate);
std::int32_t ASIOGetSampleRate(double* rate);
std::int32_t ASIOSetSampleRate(double rate);
std::int32_t ASIOGetChannelInfo(AsioChannelInfo* info);
std::int32_t ASIOGetClockSources(AsioClockSource* sources, std::int32_t* count);
std::int32_t ASIOSetClockSource(std::int32_t index);
std::int32_t ASIOGetLatencies(std::int32_t* input, std::int32_t* output);
std::int32_t ASIOCreateBuffers(AsioBufferInfo* infos, std::int32_t count, std::int32_t size,
                               const AsioCallbacks* callbacks);
std::int32_t ASIODisposeBuffers();
std::int32_t ASIOFuture(std::int32_t selector, void* parameter);
std::int32_t ASIOStart();
std::int32_t ASIOStop();
std::int32_t ASIOOutputReady();
std::int32_t ASIOControlPanel();

} // namespace QX::KSA
