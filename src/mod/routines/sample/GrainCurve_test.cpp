/*
 * Checks the shape of the envelope tables and the life of the curve object inside its modules. The
 * first test fills the tables of a single object again for each parameter. The second takes
 * modules of types 225 and 344 through creation, reset, deletion and undo, then resets a module
 * that has no curves.
 */
#include "GrainCurve.h"

#include "EditTestSupport_test.h"
#include "THeap.h"

#include <gtest/gtest.h>

#include <cmath>

using edittest::EditStructure;

namespace {

TEST(GrainCurve, TablesRunFromZeroToOneAndMirrorEachOther) {
    THeap heap;
    GrainCurve* curve = GrainCurve::Create(heap);
    // A straight line, a curve above it and one below it.
    for (int32_t parameter : {0, 5, -7}) {
        curve->FillRisingTable(parameter);
        curve->FillFallingTable(parameter);
        EXPECT_EQ(curve->curveA, parameter);
        EXPECT_EQ(curve->curveB, parameter);
        EXPECT_EQ(curve->tableA[0], 0.0f) << parameter;
        EXPECT_EQ(curve->tableA[GrainCurve::kTableLength - 1], 1.0f) << parameter;
        EXPECT_EQ(curve->tableB[0], 1.0f) << parameter;
        EXPECT_EQ(curve->tableB[GrainCurve::kTableLength - 1], 0.0f) << parameter;
        for (int j = 1; j < GrainCurve::kTableLength - 1; ++j) {
            // Exact equality holds because both tables round the same computed value to float.
            ASSERT_EQ(curve->tableB[GrainCurve::kTableLength - 1 - j], curve->tableA[j])
                << parameter << " " << j;
            ASSERT_GT(curve->tableA[j], curve->tableA[j - 1]) << parameter << " " << j;
        }
    }
    // With 0 a straight line; a positive parameter bends the curve above it (c below 1).
    curve->FillRisingTable(0);
    // Entry 2048 lies at x = 2048 / 4095, just past the middle, where the bend shows clearly.
    EXPECT_FLOAT_EQ(curve->tableA[2048], static_cast<float>(2048.0 / 4095.0));
    curve->FillRisingTable(5);
    const double c = std::pow(1.3, -5.0);
    EXPECT_FLOAT_EQ(curve->tableA[2048],
                    static_cast<float>((std::pow(c, 2048.0 / 4095.0) - 1.0) / (c - 1.0)));
    EXPECT_GT(curve->tableA[2048], 0.5f);
    GrainCurve::Destroy(curve, heap);
}

TEST(GrainCurve, GrainModulesGetTheirCurvesAndReleaseThemWithTheirMemory) {
    EditStructure s;
    for (int type : {225, 344}) {
        TSModul* grains = s.Create(type);
        ASSERT_NE(grains->mpVoiceAux, nullptr) << type;
        EXPECT_EQ(grains->mpVoiceAux->resolution, 32);
        EXPECT_EQ(grains->mpVoiceAux->fourthWord, 1);
        EXPECT_EQ(grains->mpVoiceAux->fifthWord, 0);
        // A value other than the default, so that the reset has something to restore.
        grains->mpVoiceAux->resolution = 7;
        grains->ResetGrainCurves();
        EXPECT_EQ(grains->mpVoiceAux->resolution, 32);
        // Deleted, the curve object goes with the voice memory and the module keeps a copy of its
        // own; undone, the module has curves again.
        const GrainCurve* released = grains->mpVoiceAux;
        // The old pointer serves only for comparing addresses from here on, since its object goes
        // with the voice memory.
        ModulDeleteCommand::doDelete(&s.ensemble, grains, true);
        EXPECT_NE(grains->mpVoiceAux, nullptr);
        EXPECT_NE(grains->mpVoiceAux, released);
        s.undo().Undo();
        EXPECT_NE(grains->mpVoiceAux, nullptr);
    }
    TSModul* other = s.Create(MT_Constant);
    // Resetting a module without curves must neither fail nor create any.
    other->ResetGrainCurves();
    EXPECT_EQ(other->mpVoiceAux, nullptr);
}

} // namespace
