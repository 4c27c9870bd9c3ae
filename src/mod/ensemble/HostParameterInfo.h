// What the host asks of one automation parameter: filled by the ensemble and its instruments for
// the instrument interface of the audio bridge.
#pragma once

#include <algorithm>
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

// Copies at most count characters of the name into the buffer and terminates it (nothing for a
// negative count or no buffer): the buffer holds count + 1 characters.
inline void CopyParameterName(const std::string& name, char* buffer, int32_t count) {
    if (buffer == nullptr || count < 0) return;
    const size_t n = std::min(name.size(), static_cast<size_t>(count));
    name.copy(buffer, n);
    buffer[n] = '\0';
}
