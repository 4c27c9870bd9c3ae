// What the host asks of one automation parameter: filled by the ensemble and its instruments for
// the instrument interface of the audio bridge.
#pragma once

#include <cstdint>
#include <string>

struct TParameterInfo {
    // The most characters the host takes for the name (read); 0: no name is asked for.
    int32_t nameCapacity = 0;
    std::string name;
    bool automatable = false;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
};
