// The instrument with the ensemble's own engine: the processing updates that a voice count asks
// for and the master gain that the master level gives.
#include "TInstr.h"

#include "InstrTestSupport_test.h"
#include "TAudioIO.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using enstest::AddChild;
using enstest::gNotified;
using enstest::InstrTest;

TEST_F(InstrTest, OnlyAChangedVoiceCountUpdatesProcessing) {
    TAudioIO::AttachNew(ensemble);
    TSModul* module = AddChild(ensemble, Top(), MT_Instrument);
    TSModul* info = AddChild(ensemble, module, MT_Adder);
    module->mpInstr->AddListener(TInstr::Listeners::Voice, info);
    TAudioIO* audio = TAudioIO::Of(ensemble);
    // Attaching the engine and adding modules may already have counted updates, so the checks
    // below compare against this baseline rather than zero.
    const int before = audio->GetUpdateCount();
    // A count of 1 is what the new instrument already has, so neither the engine nor the Voice
    // listener may react.
    module->mpInstr->SetVoiceNumbers(1, -1, -1);
    EXPECT_EQ(audio->GetUpdateCount(), before);
    EXPECT_TRUE(gNotified.empty());
    // gNotified is still empty here, so the single entry expected below can only come from this
    // change.
    module->mpInstr->SetVoiceNumbers(6, -1, -1);
    EXPECT_EQ(audio->GetUpdateCount(), before + 1);
    EXPECT_EQ(gNotified, std::vector<TSModul*>{info});
}

TEST_F(InstrTest, MasterLevelGivesTheGainOfThePitchTable) {
    TAudioIO::AttachNew(ensemble);
    struct Case {
        float db;
        float gain;
        float tolerance;
    };
    // Gain is 10^(db/20): -20 gives 0.1 and 6.0206 gives 2. 120.5 dB would be about 1059254, above
    // 2^20, so it is held at the last entry just as 500 is.
    const Case cases[] = {
        {0.0f, 1.0f, 0.0f},
        {-1000.0f, 0.0f, 0.0f},
        {500.0f, 1048576.0f, 2.0f}, // the table's last entry, 2^20 as the float table has it
        {120.5f, 1048576.0f, 2.0f},
        {6.0206f, 2.0f, 1e-4f},
        {-20.0f, 0.1f, 1e-4f},
        {-6.0206f, 0.5f, 1e-5f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f},
        {std::numeric_limits<float>::infinity(), 0.0f, 0.0f}, // out of range counts as below
    };
    TAudioIO* audio = TAudioIO::Of(ensemble);
    TSModul* master = AddChild(ensemble, Top(), MT_Master);
    Root()->AddListener(TInstr::Listeners::Master, master);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.db);
        gNotified.clear();
        Root()->SetMasterLevel(c.db);
        // A tolerance of 0 demands the exact gain.
        EXPECT_NEAR(audio->GetMasterGain(), c.gain, c.tolerance);
        EXPECT_EQ(gNotified, std::vector<TSModul*>{master});
        // NaN never equals itself, so it is left out; the other levels must read back unclamped,
        // 500 as 500.
        if (!std::isnan(c.db)) {
            EXPECT_EQ(Root()->GetMasterLevel(), c.db);
        }
    }
    EXPECT_EQ(TInstr::MasterGainOfLevel(0.0f), 1.0f);
    // Stops the test before a null table would be indexed.
    ASSERT_NE(PitchRatioTable, nullptr);
    EXPECT_EQ(TInstr::MasterGainOfLevel(500.0f), PitchRatioTable[kPitchRatioTableSize - 1]);
}

} // namespace
