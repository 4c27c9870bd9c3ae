// The device library's interface: free functions that answer 0 or a negative KSAResult and never
// throw. Without an engine every call but init does nothing and answers 0.
#pragma once

#include "KSATypes.h"

#include <cstdint>

namespace QX::KSA {

std::int32_t init(std::int32_t version, std::int32_t startFlag);
std::int32_t exit();
std::int32_t getProperty(const char* name, void* data, std::int32_t* size);
std::int32_t getPropertyInfo(const char* name, std::int32_t* size, std::int32_t* settable);
std::int32_t getDeviceProperty(const char* name, std::int32_t deviceId, void* data, std::int32_t* size);
std::int32_t getDevicePropertyInfo(const char* name, std::int32_t deviceId, std::int32_t* size,
                                   std::int32_t* settable);
std::int32_t setDeviceProperty(const char* name, std::int32_t deviceId, const void* data, std::int32_t size);
std::int32_t acquire(std::int32_t deviceId, std::int32_t on);
std::int32_t isAcquired(std::int32_t deviceId);
std::int32_t prime(std::int32_t deviceId, std::int32_t on);
std::int32_t isPrimed(std::int32_t deviceId);
std::int32_t setAudioCallback(std::int32_t deviceId, KSAAudioCallback callback, void* user, void* user2);
std::int32_t setMidiCallback(KSAMidiCallback callback);
// To the MIDI device, from any thread (the audio thread among them): never waits.
std::int32_t sendMidi(const KSAShortMessage* message);
std::int32_t getDefaultDevice(std::int32_t* deviceId);

} // namespace QX::KSA
