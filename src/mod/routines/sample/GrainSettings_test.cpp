/*
 * Checks the envelope tables by themselves, then the record's life inside grain modules. The first
 * test builds a record straight from a heap and compares table entries for zero, positive and
 * negative sharpness. The second goes through module creation, reset, deletion and undo, and ends
 * on a module type that has no such record.
 */
#include "GrainSettings.h"

#include "EditTestSupport_test.h"
#include "THeap.h"

#include <gtest/gtest.h>

#include <cmath>

using edittest::EditStructure;

namespace {

TEST(GrainSettings, TablesRunFromZeroToOneAndMirrorEachOther) {
    THeap heap;
    GrainSettings* settings = GrainSettings::Create(heap);
    // 5 gives c below 1 and -7 gives c = 1.3^7, about 6.27, so both bending directions are covered
    // besides the straight line.
    for (int32_t parameter : {0, 5, -7}) {
        settings->FillRisingTable(parameter);
        settings->FillFallingTable(parameter);
        EXPECT_EQ(settings->attackSharpness, parameter);
        EXPECT_EQ(settings->decaySharpness, parameter);
        EXPECT_EQ(settings->attackTable[0], 0.0f) << parameter;
        EXPECT_EQ(settings->attackTable[GrainSettings::kTableLength - 1], 1.0f) << parameter;
        EXPECT_EQ(settings->decayTable[0], 1.0f) << parameter;
        EXPECT_EQ(settings->decayTable[GrainSettings::kTableLength - 1], 0.0f) << parameter;
        for (int j = 1; j < GrainSettings::kTableLength - 1; ++j) {
            // Exact equality holds because both fills cast the same CurveValue result to float.
            ASSERT_EQ(settings->decayTable[GrainSettings::kTableLength - 1 - j], settings->attackTable[j])
                << parameter << " " << j;
            ASSERT_GT(settings->attackTable[j], settings->attackTable[j - 1]) << parameter << " " << j;
        }
    }
    // With 0 a straight line; a positive parameter bends the curve above it (c below 1).
    settings->FillRisingTable(0);
    EXPECT_FLOAT_EQ(settings->attackTable[2048], static_cast<float>(2048.0 / 4095.0));
    settings->FillRisingTable(5);
    const double c = std::pow(1.3, -5.0);
    EXPECT_FLOAT_EQ(settings->attackTable[2048],
                    static_cast<float>((std::pow(c, 2048.0 / 4095.0) - 1.0) / (c - 1.0)));
    EXPECT_GT(settings->attackTable[2048], 0.5f);
    GrainSettings::Destroy(settings, heap);
}

TEST(GrainSettings, GrainModulesGetTheirSettingsAndReleaseThemWithTheirMemory) {
    EditStructure s;
    for (int type : {225, 344}) {
        TSModul* grains = s.Create(type);
        ASSERT_NE(grains->mpVoiceAux, nullptr) << type;
        EXPECT_EQ(grains->mpVoiceAux->maxGrains, 32);
        EXPECT_EQ(grains->mpVoiceAux->correction, 1);
        EXPECT_EQ(grains->mpVoiceAux->pjStatic, 0);
        // 7 differs from the default, so reading 32 afterwards shows that the reset wrote the
        // field.
        grains->mpVoiceAux->maxGrains = 7;
        grains->ResetGrainCurves();
        EXPECT_EQ(grains->mpVoiceAux->maxGrains, 32);
        // Deleted, the settings record goes with the voice memory and the module keeps a copy of its
        // own; undone, the module has curves again.
        const GrainSettings* released = grains->mpVoiceAux;
        // The old pointer is only compared as an address afterwards, not read, because the delete
        // may have freed its record.
        ModulDeleteCommand::doDelete(&s.ensemble, grains, true);
        EXPECT_NE(grains->mpVoiceAux, nullptr);
        EXPECT_NE(grains->mpVoiceAux, released);
        s.undo().Undo();
        EXPECT_NE(grains->mpVoiceAux, nullptr);
    }
    // For a type without grain settings the reset must leave the pointer null instead of creating
    // a record.
    TSModul* other = s.Create(MT_Constant);
    other->ResetGrainCurves();
    EXPECT_EQ(other->mpVoiceAux, nullptr);
}

} // namespace
