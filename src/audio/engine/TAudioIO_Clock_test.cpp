/*
 * Runs the clock inside a rendering engine and checks tick counts, positions, tempo and the MIDI
 * bytes sent. The fixture's chooser gives plain modules a clock routine and a tempo routine that
 * store what they receive in globals. A test then sets tempo or position, starts the clock and
 * renders, since the clock moves only with rendered frames. The tests at the end check the list of
 * notified modules and the control rate without rendering.
 */
#include "TAudioIO.h"

#include "AudioTestSupport_test.h"
#include "TInstr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using audiotest::Engine;
using audiotest::kPlainType;

namespace {

// One entry per clock tick, so its size is the number of ticks since the fixture was set up.
std::vector<float> gClockPositions;
const TAudioIO* gAudio = nullptr;
void RecordClockTick(TModuleMem*) {
    gClockPositions.push_back(gAudio->GetClockPosition());
}
AudioRoutine ClockOfPlainModules(const TSModul& module) {
    return module.mType == kPlainType ? &RecordClockTick : nullptr;
}

// Holds the last tempo sent, in beats per second and not in BPM.
float gTempo = 0.0f;
void ReceiveTempo(TModuleMem*, std::int32_t, float value) {
    gTempo = value;
}
EventRoutine TempoOfPlainModules(const TSModul& module) {
    return module.mType == kPlainType ? &ReceiveTempo : nullptr;
}

// The chooser is declared before the engine, so it is built first and destroyed last and outlives
// the engine that was given it. The constructor points gAudio at this test's engine and empties
// the position log, because both outlast a single test.
class ClockTest : public ::testing::Test {
protected:
    ClockTest() : chooser({&audiotest::NoModuleRoutine, &ClockOfPlainModules, &TempoOfPlainModules}) {
        e.audio->SetRoutineChooser(chooser);
        e.Enter(kPlainType);
        // The module was entered after the chooser was set; the rebuild brings its clock and tempo
        // routines into the chain.
        e.audio->RequestRebuild(true);
        gAudio = e.audio.get();
        gClockPositions.clear();
    }
    const audiotest::ControlRateChooser chooser;
    Engine e;
};

TEST_F(ClockTest, At120BpmOneBeatTakes22050FramesAnd48TicksASecond) {
    e.audio->SetTempo(120.0f);
    EXPECT_EQ(gTempo, 2.0f); // beats per second
    e.audio->ClockStart(0, true, false);
    e.host->Render(22050, 64);
    EXPECT_NEAR(e.audio->GetClockPosition(), 24.0f, 2e-3f);
    // 22050 frames are exactly 24 ticks of 918.75 frames, so float rounding decides whether the
    // last one falls inside this render. The extra frame in the next render settles it at 48.
    ASSERT_GE(gClockPositions.size(), 23u);
    EXPECT_LE(gClockPositions.size(), 24u);
    e.host->Render(22051, 64);
    EXPECT_EQ(gClockPositions.size(), 48u); // one second
    EXPECT_NEAR(e.audio->GetClockPosition(), 48.0f, 4e-3f);
}

TEST_F(ClockTest, StartSendsStartOrContinueAndTellsTheNotifiedModules) {
    TSModul* startStop = e.Add(kPlainType);
    float* out = startStop->mpMem->mpOut;
    e.audio->AddStartStopModule(startStop->mpMem);
    e.audio->SetMidiClockOut(true);

    e.audio->SetSongPosition(0, true); // at the very start
    EXPECT_TRUE(e.audio->IsAtStart());
    // Although it is not asked to start from the beginning, the clock stands before its first
    // tick, so modules and MIDI output get a start and not a continue.
    e.audio->ClockStart(1, false, false);
    EXPECT_EQ(out[0], 1.0f); // gate
    EXPECT_EQ(out[1], 1.0f); // start pulse: from the beginning
    e.host->Render(3000, 100);
    e.audio->ClockStop();
    EXPECT_EQ(out[0], 0.0f);
    EXPECT_EQ(out[1], 0.0f);
    EXPECT_FALSE(e.audio->IsAtStart());
    // A second stop only looks where the clock stands.
    e.audio->ClockStop();
    // The tick count has moved on, so this is a continue: the gate opens but the start pulse stays
    // 0, and 0xFB is sent.
    e.audio->ClockStart(1, false, false); // continue in the middle
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[1], 0.0f);

    std::vector<std::uint8_t> transport;
    for (const auto& sent : e.host->SentMidi())
        if (sent.second != 0xF8) transport.push_back(sent.second);
    EXPECT_EQ(transport, (std::vector<std::uint8_t>{0xFA, 0xFC, 0xFB}));
    std::size_t clocks = 0;
    for (const auto& sent : e.host->SentMidi())
        clocks += sent.second == 0xF8 ? 1u : 0u;
    // The clock routine and the MIDI clock byte belong to the same tick, so their numbers have to
    // match.
    EXPECT_EQ(clocks, gClockPositions.size());
}

// The clock and transport go to the top instrument's MIDI output port, and nowhere while its MIDI
// output is switched off or MIDI clock out is off.
TEST_F(ClockTest, ClockAndTransportGoToTheTopInstrumentsMidiOutput) {
    TInstr* top = e.tree->top->mpInstr;
    e.audio->SetTempo(120.0f);
    const struct Case {
        bool clockOut;
        int32_t outputActive;
        int32_t allOutputs;
        int32_t port;
        int expectedPort; // -2: nothing sent
    } cases[] = {{true, 1, 1, 0, -1}, {true, 1, 0, 3, 3}, {true, 0, 1, 0, -2}, {false, 1, 1, 0, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        e.audio->SetMidiClockOut(c.clockOut);
        top->mMidiOutActive = c.outputActive;
        top->mAllMidiOutputs = c.allOutputs;
        top->mMidiOutPort = c.port;
        // The host keeps the messages of all cases, so only those after this mark belong to the
        // current one.
        const std::size_t before = e.host->SentMidi().size();
        // Puts each case back to the start; the first rendered frame then ticks, and the clock
        // byte directly follows the start byte.
        e.audio->SetSongPosition(0, true);
        e.audio->ClockStart(0, true, false);
        e.host->Render(2000, 100); // two ticks at 120 BPM
        e.audio->ClockStop();
        const std::vector<std::pair<int, std::uint8_t>> sent(e.host->SentMidi().begin() + before,
                                                             e.host->SentMidi().end());
        if (c.expectedPort == -2) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_GE(sent.size(), 3u);
        EXPECT_EQ(sent.front().second, 0xFA);
        EXPECT_EQ(sent[1].second, 0xF8);
        EXPECT_EQ(sent.back().second, 0xFC);
        for (const auto& message : sent)
            EXPECT_EQ(message.first, c.expectedPort);
    }
}

TEST_F(ClockTest, ASongPositionIsCrossedByTheFirstFrameAfterTheStart) {
    e.audio->SetSongPosition(96, true);
    EXPECT_EQ(e.audio->GetClockPosition(), 96.0f);
    EXPECT_FALSE(e.audio->IsAtStart());
    e.audio->ClockStart(0, false, false);
    e.host->Render(1, 1);
    ASSERT_EQ(gClockPositions.size(), 1u);
    EXPECT_EQ(e.audio->GetClockTicks(), 96.0f);
    // The position is 96 plus the increment of one frame, hence the tolerance.
    EXPECT_NEAR(e.audio->GetClockPosition(), 96.0f, 2e-3f);
}

TEST_F(ClockTest, FollowingAnExternalClockLocksToItsTempo) {
    e.audio->SetTempo(120.0f);
    e.audio->SetExternalSync(true);
    e.host->SetRunning(true);
    // MIDI clock at 132 BPM: 24 ticks per beat.
    const double framesPerTick = 44100.0 * 60.0 / (132.0 * 24.0);
    e.host->QueueMidi(0, 0xFA, 0, 0);
    for (int i = 1; i < 24 * 2 * 6; ++i)
        e.host->QueueMidi(static_cast<std::int64_t>(std::llround(i * framesPerTick)), 0xF8, 0, 0);
    e.host->Render(44100 * 2, 128);
    // The smoothed tempo moves slowly: after two seconds it only has to be near, after six within
    // half a BPM.
    EXPECT_GT(e.audio->GetTempo(), 130.0f);
    e.host->Render(44100 * 4, 128);
    EXPECT_NEAR(e.audio->GetTempo(), 132.0f, 0.5f);
    EXPECT_NEAR(gTempo, 132.0f / 60.0f, 0.05f);

    // Sending MIDI clock switches the following off.
    e.audio->SetMidiClockOut(true);
    // Nothing here switched the sync off directly; SetMidiClockOut did.
    EXPECT_FALSE(e.audio->IsExternalSync());
    EXPECT_TRUE(e.audio->IsMidiClockOut());
}

TEST_F(ClockTest, AnExternalClockMoreThanABeatAwayRealignsWithoutATempoChange) {
    e.audio->SetExternalSync(true);
    e.audio->ClockStart(1, true, true);
    const float increment = e.audio->GetClockIncrement();
    // A tick takes 918.75 frames at 120 BPM, so 48 blocks of 919 gain slightly more than 48 ticks,
    // well past the limit of 24.
    e.host->Render(48 * 919, 919); // 48 ticks' worth of frames without an external tick
    EXPECT_GT(e.audio->GetPhaseError(), 24.0f);
    e.audio->SyncToExternalClock();
    EXPECT_LT(std::fabs(e.audio->GetPhaseError()), 0.5f);
    // Exact equality holds because re-aligning returns before the increment is touched.
    EXPECT_EQ(e.audio->GetClockIncrement(), increment);
}

TEST(ClockNotifiedModules, AtMost128EntriesEachOnceAndTheirPlacesStay) {
    Engine e;
    // Two records more than fit. They need no module behind them, as adding and removing only
    // compare and store their addresses.
    std::vector<TModuleMem> records(130);
    for (TModuleMem& r : records)
        e.audio->AddClockNotifiedModule(&r);
    e.audio->AddClockNotifiedModule(&records[0]);
    EXPECT_EQ(e.audio->GetStartStopModules().size(), 128u);
    e.audio->RemoveClockNotifiedModule(&records[5]);
    const std::vector<TModuleMem*> listed = e.audio->GetStartStopModules();
    ASSERT_EQ(listed.size(), 127u);
    // The later entries moved up by one and kept their order.
    EXPECT_EQ(listed[5], &records[6]);
    // The loop also passes records that are not in the list, such as 5, 128 and 129; removing
    // those changes nothing.
    for (TModuleMem& r : records)
        e.audio->RemoveClockNotifiedModule(&r);
    EXPECT_TRUE(e.audio->GetStartStopModules().empty());
    // The emptied list takes entries again (its storage belongs to the controller).
    e.audio->AddClockNotifiedModule(&records[129]);
    EXPECT_EQ(e.audio->GetStartStopModules(), (std::vector<TModuleMem*>{&records[129]}));
}

TEST(ControlRate, ZeroOrLessGives400) {
    Engine e;
    EXPECT_EQ(e.audio->SetControlRate(-5), 400);
    EXPECT_EQ(e.audio->GetFramesPerTick(), 110.25f);
    // The whole number of frames, cut off from 110.25.
    EXPECT_EQ(e.audio->GetSamplesPerTick(), 110);
    EXPECT_EQ(e.audio->SetControlRate(1000), 1000);
    EXPECT_EQ(e.audio->GetFramesPerTick(), 44.1f);
}

} // namespace
