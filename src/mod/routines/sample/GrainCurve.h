// GrainCurve: the grain-envelope object of the Grain Cloud (225) and Cloud Delay (344) modules,
// kept in the module's mpVoiceAux and released with its voice memory. It holds the two curve
// parameters, the grain resolution and the two envelope tables that the grain routines read: a
// rising table from 0.0 to 1.0 and a falling one from 1.0 to 0.0, each bent by its parameter.
#pragma once

#include <cstdint>

class THeap;

struct GrainCurve {
    static constexpr int kTableLength = 4096;
    static constexpr int kDefaultResolution = 32;

    int32_t curveA = 0;
    int32_t curveB = 0;
    int32_t resolution = kDefaultResolution;
    int32_t fourthWord = 1;
    int32_t fifthWord = 0;
    float* tableA = nullptr; // rising, kTableLength floats
    float* tableB = nullptr; // falling, kTableLength floats

    // A new object with both tables taken from the heap's aligned allocator (alignment 4); throws
    // std::bad_alloc when the heap has no room. The tables are not filled.
    static GrainCurve* Create(THeap& heap);
    // Frees both tables back to the heap and deletes the object; nothing for null.
    static void Destroy(GrainCurve* curve, THeap& heap);
    // A new object with the same words and tables (Create's failure passes on).
    static GrainCurve* Copy(const GrainCurve& curve, THeap& heap);

    // Curve parameters 0, resolution 32, the fourth word 1 and the fifth 0; both tables refilled.
    void Reset();
    // Store the parameter and fill the table: with 0 a straight line, otherwise with c = 1.3^-p the
    // curve (c^x - 1) / (c - 1) over x = j / 4095; the rising table ends on 1.0, the falling table
    // is its mirror and starts on 1.0.
    void FillRisingTable(int32_t parameter);
    void FillFallingTable(int32_t parameter);
};
