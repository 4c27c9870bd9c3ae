/*
 * Routes device buffers to instrument channels in plain order and passes switches on to the
 * interface. The setters accept a missing interface and return the value they were given either
 * way; the routing methods need an interface as soon as there is a channel.
 */
#include "ImpBase.h"

#include <algorithm>

namespace QX::AB {

bool ImpBase::open(std::int32_t) {
    return true;
}

float* const* ImpBase::routeOutputs(float* const* buffers, int count) {
    const int n = std::min(numOutputs(), kMaxChannels);
    int next = 0;
    for (int i = 0; i < n; ++i) {
        mOutputs[i] = nullptr;
        // A disabled channel uses up no buffer: with channel 1 of three disabled and two buffers,
        // the channels get buffer 0, null and buffer 1.
        if (!mpInterface->isChannelDisabled(1, i) && buffers && next < count) mOutputs[i] = buffers[next++];
    }
    return mOutputs;
}

float* const* ImpBase::routeInputs(float* const* buffers, int count) {
    const int n = std::min(numInputs(), kMaxChannels);
    int next = 0;
    for (int i = 0; i < n; ++i) {
        mInputs[i] = nullptr;
        if (!mpInterface->isChannelDisabled(0, i) && buffers && next < count) mInputs[i] = buffers[next++];
    }
    return mInputs;
}

bool ImpBase::setResampleAllowed(bool on) {
    if (mpInterface) mpInterface->setResampleAllowed(on);
    return on;
}

bool ImpBase::setClipOutput(bool on) {
    if (mpInterface) mpInterface->setClipOutput(on);
    return on;
}

bool ImpBase::setProcessingSuspended(bool on) {
    if (mpInterface) mpInterface->setSuspended(on);
    return on;
}

bool ImpBase::setRateRatio(bool on, std::int32_t den, std::int32_t num) {
    if (mpInterface) mpInterface->setRateRatio(on, den, num);
    return on;
}

} // namespace QX::AB
