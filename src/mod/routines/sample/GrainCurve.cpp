/*
 * Builds, copies and fills the two envelope tables of a grain. Both fills take their values from
 * CurveValue and differ only in the direction they write, which makes one table the mirror of the
 * other. Memory for the tables comes from the heap passed in, so the same heap has to be given to
 * Destroy.
 */
#include "GrainCurve.h"

#include "THeap.h"

#include <cmath>
#include <cstring>
#include <new>

namespace {

constexpr double kStep = 1.0 / 4095.0;

// Entry j (0..4094) of a curve bent by the parameter.
double CurveValue(int32_t parameter, int j) {
    const double x = j * kStep;
    if (parameter == 0) return x;
    // Parameter 0 would give c = 1 and a division of zero by zero, hence the straight line above.
    // For 5, c is about 0.269 and the middle entry about 0.66.
    const double c = std::pow(1.3, -static_cast<double>(parameter));
    return (std::pow(c, x) - 1.0) / (c - 1.0);
}

} // namespace

GrainCurve* GrainCurve::Create(THeap& heap) {
    constexpr int bytes = kTableLength * static_cast<int>(sizeof(float));
    auto* curve = new GrainCurve;
    curve->tableA = static_cast<float*>(heap.AllocAligned(bytes, 4));
    curve->tableB = static_cast<float*>(heap.AllocAligned(bytes, 4));
    if (curve->tableA == nullptr || curve->tableB == nullptr) {
        // Gives back whichever table was obtained before the exception leaves.
        Destroy(curve, heap);
        throw std::bad_alloc();
    }
    return curve;
}

void GrainCurve::Destroy(GrainCurve* curve, THeap& heap) {
    if (curve == nullptr) return;
    heap.FreeAligned(curve->tableA);
    heap.FreeAligned(curve->tableB);
    delete curve;
}

GrainCurve* GrainCurve::Copy(const GrainCurve& curve, THeap& heap) {
    GrainCurve* copy = Create(heap);
    // The assignment below overwrites the copy's table pointers with the source's. Without these
    // saved ones both objects would free the same tables.
    float* tableA = copy->tableA;
    float* tableB = copy->tableB;
    *copy = curve;
    copy->tableA = tableA;
    copy->tableB = tableB;
    if (curve.tableA != nullptr) std::memcpy(tableA, curve.tableA, sizeof(float) * kTableLength);
    if (curve.tableB != nullptr) std::memcpy(tableB, curve.tableB, sizeof(float) * kTableLength);
    return copy;
}

void GrainCurve::Reset() {
    resolution = kDefaultResolution;
    fourthWord = 1;
    fifthWord = 0;
    FillRisingTable(0);
    FillFallingTable(0);
}

void GrainCurve::FillRisingTable(int32_t parameter) {
    // The parameter is kept even when there is no table to fill.
    curveA = parameter;
    if (tableA == nullptr) return;
    for (int j = 0; j < kTableLength - 1; ++j)
        tableA[j] = static_cast<float>(CurveValue(parameter, j));
    // Set directly, so the end is exactly 1.0 and free of rounding.
    tableA[kTableLength - 1] = 1.0f;
}

void GrainCurve::FillFallingTable(int32_t parameter) {
    curveB = parameter;
    if (tableB == nullptr) return;
    for (int j = 0; j < kTableLength - 1; ++j)
        tableB[kTableLength - 1 - j] = static_cast<float>(CurveValue(parameter, j));
    tableB[0] = 1.0f;
}
