/*
 * Builds, copies, resets and frees a record that owns two envelope tables taken from a heap.
 * Create leaves the tables unfilled, so Reset or both fill methods must run before they are read.
 * Both fills use one curve function, which makes the tables mirror each other at equal sharpness.
 */
#include "GrainSettings.h"

#include "THeap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kStep = 1.0 / 4095.0;

// Entry j (0..4094) of a curve bent by the sharpness.
double CurveValue(int32_t sharpness, int j) {
    const double x = j * kStep;
    if (sharpness == 0) return x;
    // Sharpness 5 gives c about 0.269 and lifts the midpoint x = 0.5 to about 0.658. Sharpness 0
    // would make c = 1 and divide zero by zero, hence the early return.
    const double c = std::pow(1.3, -static_cast<double>(sharpness));
    return (std::pow(c, x) - 1.0) / (c - 1.0);
}

} // namespace

GrainSettings* GrainSettings::Create(THeap& heap) {
    constexpr int bytes = kTableLength * static_cast<int>(sizeof(float));
    auto* settings = new GrainSettings;
    settings->attackTable = static_cast<float*>(heap.AllocAligned(bytes, 4));
    settings->decayTable = static_cast<float*>(heap.AllocAligned(bytes, 4));
    if (settings->attackTable == nullptr || settings->decayTable == nullptr) {
        Destroy(settings, heap);
        throw std::bad_alloc();
    }
    return settings;
}

void GrainSettings::Destroy(GrainSettings* settings, THeap& heap) {
    if (settings == nullptr) return;
    heap.FreeAligned(settings->attackTable);
    heap.FreeAligned(settings->decayTable);
    delete settings;
}

GrainSettings* GrainSettings::Copy(const GrainSettings& settings, THeap& heap) {
    GrainSettings* copy = Create(heap);
    // The assignment below overwrites the pointers too. Without these saved ones both records
    // would hold the source's tables and free them twice.
    float* attack = copy->attackTable;
    float* decay = copy->decayTable;
    *copy = settings;
    copy->attackTable = attack;
    copy->decayTable = decay;
    if (settings.attackTable != nullptr)
        std::memcpy(attack, settings.attackTable, sizeof(float) * kTableLength);
    if (settings.decayTable != nullptr) std::memcpy(decay, settings.decayTable, sizeof(float) * kTableLength);
    return copy;
}

void GrainSettings::Reset() {
    maxGrains = kDefaultMaxGrains;
    correction = 1;
    pjStatic = 0;
    FillRisingTable(0);
    FillFallingTable(0);
}

void GrainSettings::FillRisingTable(int32_t sharpness) {
    attackSharpness = sharpness;
    // The sharpness is already stored, so it is kept even without a table.
    if (attackTable == nullptr) return;
    for (int j = 0; j < kTableLength - 1; ++j)
        attackTable[j] = static_cast<float>(CurveValue(sharpness, j));
    attackTable[kTableLength - 1] = 1.0f;
}

void GrainSettings::FillFallingTable(int32_t sharpness) {
    decaySharpness = sharpness;
    if (decayTable == nullptr) return;
    // j = 0 puts 0.0 in the last entry and j = 4094 fills entry 1, which leaves entry 0 to the
    // line after the loop.
    for (int j = 0; j < kTableLength - 1; ++j)
        decayTable[kTableLength - 1 - j] = static_cast<float>(CurveValue(sharpness, j));
    decayTable[0] = 1.0f;
}
