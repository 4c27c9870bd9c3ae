// The progress state: Step's limits, the close and cancel requests, the tick that closes a finished
// run, and a worker whose reports the user-interface thread takes while it runs.
#include "ProgressDialogImpl.h"

#include "Events_UIA.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

using tessorn::gui::ProgressDialogImpl;
using tessorn::gui::ProgressDialogJob;
using tessorn::gui::ProgressReports;

// Counts calls of the two hooks, so the tests can watch what a tick does without a window.
class CountingImpl : public ProgressDialogImpl {
public:
    int closes = 0;
    int applies = 0;

protected:
    void CloseDialog() override { ++closes; }
    void ApplyReports() override { ++applies; }
};

TEST(ProgressDialogImpl, StepStopsBelowTheTotal) {
    struct Case {
        std::int32_t total, start, delta, expected;
    };
    // For {10, 8, 5} the sum 13 is not below 10 and becomes 9. For {100, 50, -10} the unsigned sum
    // wraps round to 40, which is below the total and stays.
    const Case cases[] = {
        {10, 5, 3, 8},      {10, 8, 1, 9}, {10, 8, 5, 9},      {10, 0, 10, 9}, {0, 0, 5, 0},
        {0, 0, 0, 0},       {1, 0, 1, 0},  {100, 50, -60, 99}, // unsigned: wraps past the total
        {100, 50, -10, 40},
    };
    for (const Case& c : cases) {
        CountingImpl impl;
        impl.SetTotal(c.total);
        impl.SetPosition(c.start);
        impl.Step(c.delta);
        EXPECT_EQ(impl.GetPosition(), c.expected) << c.total << " " << c.start << " " << c.delta;
    }
}

TEST(ProgressDialogImpl, SetTotalRestartsThePositionAndReportsAreTakenOnce) {
    CountingImpl impl;
    // Set to something other than 0 first, so the 0 expected below shows that SetTotal reset it.
    impl.SetPosition(7);
    impl.SetTotal(50);
    impl.SetText("Converting");
    ProgressReports r;
    EXPECT_TRUE(impl.TakeReports(r));
    EXPECT_EQ(r.position, 0);
    EXPECT_EQ(r.total, 50);
    EXPECT_EQ(r.text, "Converting");
    // Nothing was reported since the last call, so the count is unchanged.
    EXPECT_FALSE(impl.TakeReports(r));
    impl.SetCancelable(false);
    EXPECT_TRUE(impl.TakeReports(r));
    EXPECT_FALSE(r.cancelable);
}

TEST(ProgressDialogImpl, CloseAndCancelRequestsFollowTheCancelableFlag) {
    for (int code : {QX::UIA::kEventCloseRequest, QX::UIA::kEventCancelRequest})
        for (bool cancelable : {true, false}) {
            CountingImpl impl;
            impl.SetCancelable(cancelable);
            // Starts as true, so the case that is not cancelable shows that HandleEvent writes the
            // answer.
            QX::UIA::CloseRequest request{true};
            EXPECT_EQ(impl.HandleEvent(code, &request), 1);
            EXPECT_EQ(request.mayClose, cancelable) << code;
            EXPECT_EQ(impl.IsCancelRequested(), cancelable) << code;
        }
    CountingImpl impl;
    EXPECT_EQ(impl.HandleEvent(1000, nullptr), 0);
}

TEST(ProgressDialogImpl, TheTickClosesOnlyAFinishedRunOnce) {
    CountingImpl impl;
    EXPECT_EQ(impl.HandleEvent(QX::UIA::kEventTimer, nullptr), 0);
    EXPECT_EQ(impl.closes, 0);
    // The tick calls the hook even when nothing was reported; checking for news is left to the
    // override.
    EXPECT_EQ(impl.applies, 1);
    impl.Finish();
    EXPECT_EQ(impl.HandleEvent(QX::UIA::kEventTimer, nullptr), 0);
    EXPECT_EQ(impl.closes, 1);
    EXPECT_FALSE(impl.IsFinished());
    // The tick before consumed the finish, so this one must not close again.
    impl.HandleEvent(QX::UIA::kEventTimer, nullptr);
    EXPECT_EQ(impl.closes, 1);
}

// Steps until cancelled, reporting text and position at each step.
class SteppingJob : public ProgressDialogJob {
public:
    // Atomic because the test thread reads it while the worker counts.
    std::atomic<int> steps{0};
    std::atomic<bool> ended{false};
    void Run() override {
        progress->SetTotal(1000);
        while (!progress->IsCancelRequested()) {
            progress->SetText("step " + std::to_string(steps.load()));
            // However many steps run, the position stops at 999, which the test checks after the
            // join.
            progress->Step(1);
            steps.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        // Delays the end after the cancel, so that a join that did not wait would likely find
        // ended still false.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ended = true;
    }
};

TEST(ProgressDialogImpl, TheWorkerRunsTheJobUntilCancelledAndTheJoinWaitsForIt) {
    CountingImpl impl;
    SteppingJob job;
    impl.SetJob(&job);
    ASSERT_TRUE(impl.StartWorker());
    ProgressReports r;
    int taken = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Polls until 50 steps are done; the time limit ends the loop should the worker stall.
    while (job.steps.load() < 50 && std::chrono::steady_clock::now() < limit)
        if (impl.TakeReports(r)) ++taken;
    EXPECT_GT(taken, 0);
    impl.TakeReports(r);
    EXPECT_EQ(r.text.rfind("step ", 0), 0u) << r.text;
    EXPECT_FALSE(impl.IsFinished());
    QX::UIA::CloseRequest request{true};
    // Has to come before the join: the job loops until it sees the cancel flag, so JoinWorker
    // would otherwise not return. The state is cancelable by default, so the request is granted.
    impl.HandleEvent(QX::UIA::kEventCancelRequest, &request);
    impl.JoinWorker();
    EXPECT_TRUE(job.ended);
    EXPECT_TRUE(impl.IsFinished());
    EXPECT_FALSE(impl.HasWorker());
    EXPECT_LE(impl.GetPosition(), 999);
    // The finish flag outlives the join and waits for a tick.
    impl.HandleEvent(QX::UIA::kEventTimer, nullptr);
    EXPECT_EQ(impl.closes, 1);
}

} // namespace
