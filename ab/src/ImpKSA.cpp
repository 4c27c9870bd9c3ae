/*
 * Binds the audio bridge to a device interface that it owns, and assigns buffers to channels by
 * device channel number instead of by plain order. Both routing overrides share route and differ
 * in direction and target array.
 */
#include "ImpKSA.h"

#include "AudioSetupLists.h"

#include <algorithm>

namespace QX::AB {

// An interface passed in becomes the bridge's own: the destructor deletes it just like one made
// here.
ImpKSA::ImpKSA(InterfaceKSA* deviceInterface)
    : mpInterfaceKSA(deviceInterface ? deviceInterface : new InterfaceKSA(this)) {
    std::fill(std::begin(mDriverTypeEnabled), std::end(mDriverTypeEnabled), true);
    // The base class works through its own pointer to the same object, so both are set here and
    // both cleared in the destructor.
    mpInterface = mpInterfaceKSA;
}

ImpKSA::~ImpKSA() {
    if (mpInterfaceKSA) {
        // Processing is suspended and the bridge detached before the interface is deleted.
        mpInterfaceKSA->setSuspended(true);
        mpInterfaceKSA->clearBridge();
        delete mpInterfaceKSA;
    }
    mpInterfaceKSA = nullptr;
    mpInterface = nullptr;
}

void ImpKSA::close() {
    if (mpInterfaceKSA) mpInterfaceKSA->close();
}

bool ImpKSA::activate(std::int32_t systemHandle) {
    RegisterAudioSetupLists();
    mpInterfaceKSA->open(systemHandle);
    return true;
}

void ImpKSA::setDriverTypeEnabled(std::int32_t type, bool enabled) {
    if (type >= 0 && type < kDriverTypes) mDriverTypeEnabled[type] = enabled;
}

bool ImpKSA::isDriverTypeEnabled(std::int32_t type) const {
    return type >= 0 && type < kDriverTypes && mDriverTypeEnabled[type];
}

float* const* ImpKSA::route(float* const* buffers, int count, int direction, int channels, float** target) {
    const std::int32_t* numbers =
        direction == 1 ? mpInterfaceKSA->outputChannelNumbers() : mpInterfaceKSA->inputChannelNumbers();
    const std::int32_t* map = mpInterfaceKSA->routing(direction);
    const int n = std::clamp(channels, 0, kMaxChannels);
    count = buffers ? std::clamp(count, 0, kMaxChannels) : 0;
    for (int i = 0; i < n; ++i) {
        target[i] = nullptr;
        if (map[i] < 0 || mpInterfaceKSA->isChannelDisabled(direction, i)) continue;
        // With numbers {2, 5} and map {5, -1, 2}, the targets are buffer 1, null and buffer 0. Two
        // channels mapped to the same number share one buffer.
        for (int j = 0; j < count; ++j)
            if (numbers[j] == map[i]) target[i] = buffers[j];
    }
    return target;
}

float* const* ImpKSA::routeOutputs(float* const* buffers, int count) {
    return route(buffers, count, 1, numOutputs(), mOutputs);
}

float* const* ImpKSA::routeInputs(float* const* buffers, int count) {
    return route(buffers, count, 0, numInputs(), mInputs);
}

} // namespace QX::AB
