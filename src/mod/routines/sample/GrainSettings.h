// GrainSettings: the grain settings record of the Grain Cloud (225) and Cloud Delay (344) modules,
// one per module and shared by all its voices, kept in the module's mpVoiceAux and released with
// its voice memory. It holds the attack and decay sharpness, the maximum number of simultaneous
// grains, the grain correction and PJ static flags, and the two envelope tables that the grain
// routines read: the attack table rising from 0.0 to 1.0 and the decay table falling from 1.0 to
// 0.0, each bent by its sharpness. The voice records keep references to the maximum, the two flags
// and the two tables, so a change takes effect at the next grain start.
#pragma once

#include <cstdint>

class THeap;

struct GrainSettings {
    static constexpr int kTableLength = 4096;
    static constexpr int kDefaultMaxGrains = 32;

    int32_t attackSharpness = 0;
    int32_t decaySharpness = 0;
    int32_t maxGrains = kDefaultMaxGrains; // kept in 1 .. 128 by its setter
    int32_t correction = 1;                // amplitude divided by the root of the active grains
    int32_t pjStatic = 0;                  // pitch jitter in whole steps
    float* attackTable = nullptr;          // rising, kTableLength floats
    float* decayTable = nullptr;           // falling, kTableLength floats

    // A new record with both tables taken from the heap's aligned allocator (alignment 4); throws
    // std::bad_alloc when the heap has no room. The tables are not filled.
    static GrainSettings* Create(THeap& heap);
    // Frees both tables back to the heap and deletes the record; nothing for null.
    static void Destroy(GrainSettings* settings, THeap& heap);
    // A new record with the same words and tables (Create's failure passes on).
    static GrainSettings* Copy(const GrainSettings& settings, THeap& heap);

    // Sharpness 0, maximum 32, correction on and PJ static off; both tables refilled.
    void Reset();
    // Store the sharpness and fill its table: with 0 a straight line, otherwise with c = 1.3^-s the
    // curve (c^x - 1) / (c - 1) over x = j / 4095; the attack table ends on 1.0, the decay table
    // is its mirror and starts on 1.0.
    void FillRisingTable(int32_t sharpness);
    void FillFallingTable(int32_t sharpness);
};
