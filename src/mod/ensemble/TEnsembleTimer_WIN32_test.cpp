/*
 * Runs real Windows timers against a message queue that the test pumps itself. One test counts the
 * ticks of a bare timer and checks that stopping it ends them; the other waits for the effects of
 * an ensemble's own timer, a deck refresh and a cleared modified state.
 */
#include "TEnsembleTimer.h"

#include "EnsembleTestSupport_test.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace {

// Pumps the thread's messages until done answers true or about two seconds have passed.
template <class Done> bool PumpUntil(Done done) {
    const ULONGLONG end = GetTickCount64() + 2000;
    // The condition comes before the clock, so one that already holds returns without pumping.
    while (!done() && GetTickCount64() < end) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        Sleep(1);
    }
    // Asked once more, so that a tick dispatched in the last round still counts.
    return done();
}

void CountTick(void* context) {
    ++*static_cast<int*>(context);
}

TEST(TEnsembleTimer, TicksArriveThroughTheMessageLoopUntilStopped) {
    int ticks = 0;
    TEnsembleTimer timer(&CountTick, &ticks);
    ASSERT_TRUE(timer.Start(5));
    EXPECT_TRUE(timer.IsRunning());
    EXPECT_EQ(timer.GetInterval(), 5);
    EXPECT_TRUE(PumpUntil([&] { return ticks >= 3; }));
    timer.Stop();
    EXPECT_FALSE(timer.IsRunning());
    // Read after Stop, since more than three ticks may have arrived by then.
    const int stopped = ticks;
    PumpUntil([] { return false; }); // about two seconds without a tick
    EXPECT_EQ(ticks, stopped);
}

class DeckProbe : public IDeckStatus {
public:
    explicit DeckProbe(int* refreshes) : mRefreshes(refreshes) {}
    void RefreshStatus() override { ++*mRefreshes; }

private:
    int* mRefreshes;
};

class EnsembleTimerTest : public enstest::PlatformSuite {};

TEST_F(EnsembleTimerTest, TheEnsemblesTimerRunsItsTickWork) {
    enstest::RecordingController controller;
    TEnsemble ensemble(&controller);
    ASSERT_TRUE(ensemble.IsTimerRunning());
    int refreshes = 0;
    ensemble.SetDecks(std::make_unique<DeckProbe>(&refreshes), nullptr);
    // Starts from 1, so that a 0 seen later must come from the timer's work.
    ensemble.SetModified(1);
    EXPECT_TRUE(PumpUntil([&] { return refreshes >= 1 && ensemble.GetModified() == 0; }));
    ensemble.StopTimer();
    EXPECT_FALSE(ensemble.IsTimerRunning());
}

} // namespace
