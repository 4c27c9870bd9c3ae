// Grain Cloud on the samples of its map: its defaults, the events of a start, grains on the marks
// of an analysis, the gate, and the outputs of busy clouds (with Cloud Delay's) bit for bit.
#include "GrainCloud.h"

#include "GrainClouds_test.h"

#include "GrainCloudRandom.h"
#include "ProcessingTestSupport_test.h"
#include "TModuleMem.h"
#include "TSModul.h"

#include <cstring>
#include <optional>
#include <set>
#include <vector>

#include <gtest/gtest.h>

namespace graincloudtest {

// Inputs unconnected: the first grain starts on the first sample at pitch 60 from frame 0, 20 ms
// long (4 ms attack, 12 ms sustain, 4 ms decay), the next 20 ms later.
TEST_F(GrainClouds, GrainCloudDefaultsStartGrainsOf20MsEvery20Ms) {
    TSModul* cloud = Cloud();
    std::vector<int> starts;
    std::int32_t newest = -2;
    Run(cloud, 2000, [&](int i) {
        // A start schedules a new pending record: the newest of the age list changes.
        if (Int(cloud, C::mNewest) != newest) {
            newest = Int(cloud, C::mNewest);
            starts.push_back(i);
        }
        if (i == 0) {
            const std::int32_t g = 0; // record 0 is the first pending start
            EXPECT_EQ(IntOf(Grain<C>(cloud, g, grainpool::mStage)), 1);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mAttackLen), 176.4f, 1e-3f);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mSustainLen), 529.2f, 1e-3f);
            EXPECT_NEAR(Grain<C>(cloud, g, grainpool::mDecayLen), 176.4f, 1e-3f);
            EXPECT_EQ(Cell(cloud, C::mPitch), 60.0f);
            EXPECT_EQ(IntOf(Grain<C>(cloud, g, C::gSegStart)), 0);
            EXPECT_EQ(Cell(cloud, C::mGrainTrig), 1.0f);
            EXPECT_NEAR(Cell(cloud, C::mGrainLen), 20.0f, 1e-4f);
            EXPECT_NEAR(Cell(cloud, C::mLen), 1000.0f, 1e-3f);
            EXPECT_EQ(Int(cloud, C::mNextDistance), 882);
            EXPECT_EQ(Int(cloud, C::mNextEventTime), 176);
        }
    });
    EXPECT_EQ(starts, (std::vector<int>{0, 882, 1764}));
    EXPECT_EQ(Int(cloud, C::mClock), 2000);
    EXPECT_GT(Cell(cloud, C::mOutL), 0.0f);
}

// The events of a grain start, through the cloud's event outputs: "GTr" 1.0, then "Len" from the
// sample chosen for the grain, then "GLn"; nothing else in that sample.
std::vector<std::pair<const TModuleMem*, float>> gStartEvents;
void RecordStartEvent(TModuleMem* target, std::int32_t, float value) {
    gStartEvents.emplace_back(target, value);
}

TEST_F(GrainClouds, AGrainStartSendsTriggerThenLengthOfSampleThenGrainLength) {
    TSModul* cloud = Cloud();
    // One listening module per output list: 0 "Len", 1 "GTr", 2 "GLn".
    TModuleMem* targets[3] = {};
    for (int list = 0; list < 3; ++list) {
        TSModul* listener = Make(MT_Sawtooth);
        listener->mFlags0 &=
            static_cast<std::uint8_t>(~(TSModul::kF0Inactive | TSModul::kF0InactiveCandidate));
        targets[list] = listener->mpMem;
        ASSERT_TRUE(cloud->mpMem->AddTarget(list, &RecordStartEvent, targets[list]));
    }
    gStartEvents.clear();
    Run(cloud, 1);
    ASSERT_EQ(gStartEvents.size(), 3u);
    EXPECT_EQ(gStartEvents[0].first, targets[1]);
    EXPECT_EQ(gStartEvents[0].second, 1.0f);
    EXPECT_EQ(gStartEvents[1].first, targets[0]);
    EXPECT_NEAR(gStartEvents[1].second, 1000.0f, 1e-3f);
    EXPECT_EQ(gStartEvents[2].first, targets[2]);
    EXPECT_NEAR(gStartEvents[2].second, 20.0f, 1e-4f);
    // The next start, 882 samples later, sends the same three in the same order.
    gStartEvents.clear();
    Run(cloud, 882);
    std::vector<const TModuleMem*> order;
    for (const auto& [target, value] : gStartEvents)
        if (target != targets[1] || value == 1.0f) order.push_back(target);
    EXPECT_EQ(order, (std::vector<const TModuleMem*>{targets[1], targets[0], targets[2]}));
}

// An entry that asks for its analysis has it made when the cloud is bound; its grains then start
// on the marks and last from mark to mark (here whole periods of a 100-frame sawtooth), where the
// same entry without the analysis starts at the Pos frame and lasts the 20 ms of Len.
TEST_F(GrainClouds, GrainsFollowTheAnalysisMarksOfTheirEntry) {
    for (const bool wanted : {false, true}) {
        TSModul* cloud = Make(MT_GrainCloud);
        const fs::path file = folder / (wanted ? "saw_marks.wav" : "saw_plain.wav");
        samplemodules::WriteWav(file, 44100, 1, 44100, [](int32_t f, int32_t) {
            return static_cast<float>(f % 100) / 50.0f - 1.0f;
        });
        TFileName name;
        name.SetPath(TStr(file.string().c_str()));
        TAudioFileMapEntry* entry = cloud->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60);
        ASSERT_NE(entry, nullptr);
        entry->SetAnalysisWanted(wanted ? 1 : 0);
        cloud->SetModeQuick(1);
        cloud->UpdateSampleVoiceStates(false);
        IAudioAnalysis* analysis = entry->GetAudioData()->GetAnalysisIfAny();
        ASSERT_EQ(analysis != nullptr, wanted);
        float pos = 123.4f; // frame 5441
        Feed(cloud, kCloudPos, &pos);
        Run(cloud, 1);
        const std::int32_t start = IntOf(Grain<C>(cloud, 0, C::gSegStart));
        const double lengthFrames = Cell(cloud, C::mGrainLen) * 44.1;
        if (!wanted) {
            EXPECT_EQ(start, 5441);
            EXPECT_NEAR(lengthFrames, 882.0, 1e-2);
        } else {
            const std::int32_t* marks = analysis->GetMarkTable();
            const std::set<std::int32_t> markSet(marks, marks + analysis->GetNumFrames());
            EXPECT_EQ(markSet.count(start), 1u) << start;
            EXPECT_LE(start, 5441);
            EXPECT_GT(start, 5441 - 2 * analysis->GetBlockLength());
            EXPECT_GE(lengthFrames, 700.0);
            EXPECT_NEAR(lengthFrames / 100.0, std::round(lengthFrames / 100.0), 0.03) << lengthFrames;
        }
        Unfeed(cloud);
    }
}

// Gate -1 suppresses starts; 0.5 lifts it, starts the pending grain on the next sample and sets the
// lookup velocity to 63.5.
TEST_F(GrainClouds, GateSuppressesAndPullsTheNextStart) {
    TSModul* cloud = Cloud();
    Run(cloud, 10);
    Event(cloud, kGrainCloudGateId, -1.0f);
    const std::int32_t newest = Int(cloud, C::mNewest);
    Run(cloud, 3000);
    EXPECT_EQ(Int(cloud, C::mNewest), newest) << "no start while suppressed";
    Event(cloud, kGrainCloudGateId, -0.5f);
    EXPECT_EQ(Int(cloud, C::mSuppress), 0);
    Event(cloud, kGrainCloudGateId, 0.5f);
    EXPECT_EQ(Cell(cloud, C::mVelocity), 63.5f);
    EXPECT_EQ(Int(cloud, C::mNextEventTime), Int(cloud, C::mClock));
    const std::int32_t active = Int(cloud, C::mActiveCount);
    Run(cloud, 1);
    EXPECT_EQ(Int(cloud, C::mActiveCount), active + 1) << "the pending grain started and a new one waits";
    EXPECT_EQ(Cell(cloud, C::mGrainTrig), 1.0f);
}

// The outputs of busy clouds, bit for bit: one- and two-channel maps and the ring, every quality, a
// memory of one voice and ones of four, five (whose last group has three voices that do not exist),
// twelve and sixteen voices (rows 4, 8, 12 and 16 floats apart), grains going forward and backward
// with slides up and down, jitter everywhere, grains reaching the ends of a short sample and a
// maximum low enough that starts steal. The sums keep the order of each voice's
// time list. The checksums are those of the outputs as these routines computed them one grain after
// the other.
std::uint64_t HashBits(std::uint64_t hash, float x) {
    std::uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    for (int b = 0; b < 4; ++b) {
        hash ^= (bits >> (8 * b)) & 0xFFu;
        hash *= 0x100000001B3ull;
    }
    return hash;
}

// A controller that lays voice memories out in groups of one voice, as the engine does without SSE
// kernels: rows of exactly the voice count.
class GroupsOfOne : public proctest::TestController {
public:
    using proctest::TestController::TestController;
    int32_t GetVoiceGroupWidth() const override { return 1; }
};

// Every memory of several voices runs a second time laid out in groups of one voice (the last group
// of four of a row then reaches past the row's end: its voices go one by one) and gives the same
// bits.
TEST_F(GrainClouds, BusyCloudsGiveTheSameOutputsBitForBit) {
    struct Case {
        int type;
        int channels;
        int voices;
        std::uint64_t hashes[3]; // by quality
    };
    const Case cases[] = {
        {MT_GrainCloud, 1, 1, {0xd1348680a11aac69, 0xdb7443ebc1a2fe08, 0xf83915c83340a6f1}},
        {MT_GrainCloud, 2, 5, {0x96187bddfb03a38c, 0x343b88a578bc3999, 0xc77fdea908cb6405}},
        {MT_GrainCloud, 1, 5, {0xd85004f997a0a4af, 0xd01e581a18653cc4, 0x6fd1376072af8f03}},
        {MT_GrainCloud, 2, 4, {0x0fafb7133e05e73a, 0xb1b76eb1161b73ac, 0x7bdcace0d447461b}},
        {MT_GrainCloud, 1, 12, {0x5186d96ad81dae4a, 0xb7e8b29464cf0f7e, 0xb0eef6bd8dfd128d}},
        {MT_GrainCloud, 2, 16, {0xadebc9b8c64383b2, 0x1d7718bf3c267bcf, 0x5ae611bcbd6c22b8}},
        {MT_CloudDelay, 1, 1, {0xb338b489fe5a8d98, 0x331f5b270860d888, 0xb9fd12d176a613b0}},
        {MT_CloudDelay, 1, 5, {0xaf6941873ea36dca, 0x4786a71e5a3a9bbf, 0xd7f77fede2a34744}},
    };
    for (const Case& c : cases) {
        for (const int width : {4, 1}) {
            if (width == 1 && c.voices == 1) continue;
            std::optional<GroupsOfOne> groupsOfOne;
            if (width == 1) groupsOfOne.emplace(ensemble);
            for (int q = 0; q < 3; ++q) {
                GrainCloudRandom::SetState(99 + q);
                TSModul* m = nullptr;
                if (c.type == MT_GrainCloud) {
                    m = Make(MT_GrainCloud, c.voices);
                    const fs::path file = folder / ("busy" + std::to_string(++samples) + ".wav");
                    samplemodules::WriteWav(file, 1500, c.channels, 44100, [](int32_t f, int32_t ch) {
                        return std::sin(0.05f * static_cast<float>(f) * static_cast<float>(ch + 1)) *
                               (0.5f + 0.0002f * static_cast<float>(f));
                    });
                    TFileName name;
                    name.SetPath(TStr(file.string().c_str()));
                    ASSERT_NE(m->mpSampleMap->AddSamples(name.GetFileName(), 0, 127, 0, 127, 60), nullptr);
                } else {
                    m = Make(MT_CloudDelay, c.voices);
                    m->mpBuffer = new TestRings(c.voices, 2205);
                }
                ASSERT_EQ(m->mpMem->GroupWidth(), width);
                m->SetModeQuick(q);
                if (c.type == MT_GrainCloud)
                    m->UpdateSampleVoiceStates(false);
                else
                    m->UpdateDelayVoiceStates(false);
                m->SetGrainResolution(12);
                const bool cloud = c.type == MT_GrainCloud;
                float pitch = 62.0f, df = 1.0f, pj = 3.0f, ps = 5.0f, pos = 20.0f, psj = 15.0f, dist = 0.7f,
                      disj = 0.5f, len = 30.0f, lnj = 20.0f, att = 0.3f, dec = 0.4f, pan = 0.2f, pnj = 0.8f,
                      amp = 0.9f, dly = 12.0f, dlj = 10.0f, in = 0.0f;
                if (cloud) {
                    Feed(m, kCloudP, &pitch);
                    Feed(m, kCloudDF, &df);
                    Feed(m, kCloudPJ, &pj);
                    Feed(m, kCloudPS, &ps);
                    Feed(m, kCloudPos, &pos);
                    Feed(m, kCloudPsJ, &psj);
                    Feed(m, kCloudDist, &dist);
                    Feed(m, kCloudDisJ, &disj);
                    Feed(m, kCloudLen, &len);
                    Feed(m, kCloudLnJ, &lnj);
                    Feed(m, kCloudAtt, &att);
                    Feed(m, kCloudDec, &dec);
                    Feed(m, kCloudPan, &pan);
                    Feed(m, kCloudPnJ, &pnj);
                    Feed(m, kCloudA, &amp);
                } else {
                    pitch = 3.0f;
                    Feed(m, kDelayP, &pitch);
                    Feed(m, kDelayDF, &df);
                    Feed(m, kDelayPJ, &pj);
                    Feed(m, kDelayPS, &ps);
                    Feed(m, kDelayDly, &dly);
                    Feed(m, kDelayDlJ, &dlj);
                    Feed(m, kDelayLen, &len);
                    Feed(m, kDelayLnJ, &lnj);
                    Feed(m, kDelayAtt, &att);
                    Feed(m, kDelayDec, &dec);
                    Feed(m, kDelayDist, &dist);
                    Feed(m, kDelayDisJ, &disj);
                    Feed(m, kDelayPan, &pan);
                    Feed(m, kDelayPnJ, &pnj);
                    Feed(m, kDelayA, &amp);
                    Feed(m, kDelayIn, &in);
                }
                const int outL = cloud ? int{C::mOutL} : int{D::mOutL};
                const int outR = cloud ? int{C::mOutR} : int{D::mOutR};
                std::uint64_t hash = 0xCBF29CE484222325ull;
                int sounding = 0;
                Run(m, 6000, [&](int i) {
                    // Direction and slide turn over every 700 samples; the input is a slow saw.
                    df = (i / 700) % 2 == 0 ? 1.0f : -1.0f;
                    ps = (i / 1100) % 2 == 0 ? 5.0f : -7.0f;
                    in = static_cast<float>(i % 313) / 313.0f - 0.5f;
                    for (int v = 0; v < c.voices; ++v) {
                        hash = HashBits(hash, Cell(m, outL, v));
                        hash = HashBits(hash, Cell(m, outR, v));
                        if (std::fabs(Cell(m, outL, v)) > 1e-3f && std::fabs(Cell(m, outR, v)) > 1e-3f)
                            ++sounding;
                    }
                });
                EXPECT_GT(sounding, 6000 * c.voices / 2) << "the clouds sound most of the time";
                EXPECT_EQ(hash, c.hashes[q])
                    << "type " << c.type << ", " << c.channels << " channels, " << c.voices
                    << " voices, quality " << q << ", groups of " << width << std::hex << ": 0x" << hash;
                Unfeed(m);
            }
        }
    }
}

} // namespace graincloudtest
