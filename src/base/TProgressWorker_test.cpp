/*
 * Pins down how a worker turns a percentage into a position and where that position goes. A
 * recording display stands at the end of the chain, so the tests see the exact integers that
 * arrive after ranges are handed from worker to worker. Further tests cover the worker's own
 * display, cancelling, and the rules by which a display is made, kept or dropped. The last test
 * drives the display object directly, including its wrap at the maximum.
 */
#include "TProgressWorker.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace {

// A progress display that records every position it is given.
class RecordingProgress : public TBase, public IProgress {
public:
    void Set(int32_t position) override { positions.push_back(position); }
    void Reserved(int32_t) override {}
    void Step() override {}
    // The fallback equals no position expected below, so a report that never arrived fails the
    // comparison.
    int32_t Last() const { return positions.empty() ? -12345 : positions.back(); }

    std::vector<int32_t> positions;
};

class Worker : public TProgressWorker {};

// Gives null when the object behind the interface is not a TProgress.
TProgress* AsProgress(IProgress* progress) {
    return dynamic_cast<TProgress*>(progress);
}

TEST(TProgressWorker, ReportsIntoTheTargetRange) {
    RecordingProgress target;
    // The expected value is from + (to - from) * percent / 100 with the fraction dropped: 10 + 10
    // * 0.999 = 19.99 gives 19, and the falling range gives 100 - 100 * 0.25 = 75.
    const struct {
        int32_t from, to;
        float percent;
        int32_t expected;
    } cases[] = {
        {20, 60, 50.0f, 40}, {0, 100, 33.9f, 33},         {0, 100, 100.0f, 100},
        {10, 20, 99.9f, 19}, {0, 1000000, 12.5f, 125000}, {100, 0, 25.0f, 75}, // a falling range counts down
    };
    for (const auto& c : cases) {
        // A new worker for each case keeps state of one case out of the next; the target is
        // shared, but Last looks only at the newest report.
        Worker worker;
        worker.SetParentRange(TProgressRange(&target, c.from, c.to));
        EXPECT_FALSE(worker.SetProgress(c.percent));
        EXPECT_EQ(target.Last(), c.expected) << c.from << ".." << c.to << " at " << c.percent;
    }
}

TEST(TProgressWorker, NestedRangesMapWithIntegerArithmetic) {
    RecordingProgress target;
    Worker parent, child, grandchild;
    parent.SetParentRange(TProgressRange(&target, 0, 100));

    // The child gets 50..100, and the first half of that is 50 + 50 * 0 / 100 = 50 to 50 + 50 * 50
    // / 100 = 75.
    parent.DelegateRange(&child, 50, 100);
    child.DelegateRange(&grandchild, 0, 50);
    EXPECT_EQ(grandchild.Target(), &target);
    EXPECT_EQ(grandchild.From(), 50);
    EXPECT_EQ(grandchild.To(), 75);
    grandchild.SetProgress(100.0f);
    EXPECT_EQ(target.Last(), 75);

    // Delegating again replaces the earlier range: the child now has 20..60, its upper half is
    // 40..60, and halfway through that is 50.
    parent.DelegateRange(&child, 20, 60);
    child.DelegateRange(&grandchild, 50, 100);
    EXPECT_EQ(grandchild.From(), 40);
    EXPECT_EQ(grandchild.To(), 60);
    grandchild.SetProgress(50.0f);
    EXPECT_EQ(target.Last(), 50);

    // The divisions drop the fraction: 50 * 34 / 100 = 17, 99 * 34 / 100 = 33.
    parent.DelegateRange(&child, 33, 67);
    // Added to the child's start of 33, these offsets give 50 and 66.
    child.DelegateRange(&grandchild, 50, 99);
    EXPECT_EQ(grandchild.From(), 50);
    EXPECT_EQ(grandchild.To(), 66);

    // The child takes its range itself from the parent the same way.
    Worker adopted;
    adopted.AdoptRange(&child, 50, 99);
    EXPECT_EQ(adopted.From(), 50);
    EXPECT_EQ(adopted.To(), 66);
    EXPECT_EQ(adopted.Span(), 16);

    // Ranges in large units do not overflow.
    parent.SetParentRange(TProgressRange(&target, 0, 2000000000));
    // The product 2000000000 * 50 is far above the 32-bit maximum of 2147483647, so the mapping
    // needs a wider intermediate value.
    parent.DelegateRange(&child, 50, 100);
    EXPECT_EQ(child.From(), 1000000000);
    EXPECT_EQ(child.To(), 2000000000);
}

TEST(TProgressWorker, ChildOfAWorkerWithItsOwnProgressReportsIntoIt) {
    Worker parent, child;
    parent.StartProgress(false);
    ASSERT_NE(parent.OwnProgress(), nullptr);
    // The parent has no target of its own here, so its own display with the range 0..100 is what
    // gets divided: halfway through 20..60 is 40.
    parent.DelegateRange(&child, 20, 60);
    EXPECT_EQ(child.Target(), parent.OwnProgress());
    child.SetProgress(50.0f);
    EXPECT_EQ(AsProgress(parent.OwnProgress())->Position(), 40);

    // A worker is never its own parent or child.
    parent.DelegateRange(&parent, 0, 50);
    parent.AdoptRange(&parent, 0, 50);
    // The target is still null and the own display still there, so neither call took effect.
    EXPECT_EQ(parent.Target(), nullptr);
    EXPECT_NE(parent.OwnProgress(), nullptr);
}

TEST(TProgressWorker, OwnProgressGetsTheTruncatedPercent) {
    Worker worker;
    worker.StartProgress(false);
    TProgress* progress = AsProgress(worker.OwnProgress());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Minimum(), 0);
    EXPECT_EQ(progress->Maximum(), 100);
    EXPECT_FALSE(worker.SetProgress(33.9f));
    EXPECT_EQ(progress->Position(), 33);
    EXPECT_EQ(worker.LastValue(), 33);
    // A value that is no number reaches the display as the conversion's INT_MIN, never undefined.
    worker.SetProgress(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(worker.LastValue(), std::numeric_limits<int32_t>::min());
}

TEST(TProgressWorker, CancelStopsReportsAndDelegation) {
    RecordingProgress target;
    Worker worker, child;
    worker.SetParentRange(TProgressRange(&target, 0, 100));
    worker.Cancel();
    EXPECT_TRUE(worker.IsCancelled());
    // True tells the caller to stop; the percentage is neither passed to the target nor remembered
    // as the last value.
    EXPECT_TRUE(worker.SetProgress(50.0f));
    EXPECT_TRUE(target.positions.empty());
    EXPECT_EQ(worker.LastValue(), 0);
    worker.DelegateRange(&child, 0, 50);
    EXPECT_EQ(child.Target(), nullptr);
    worker.StartProgress(false);
    EXPECT_EQ(worker.OwnProgress(), nullptr);

    worker.ResetCancel();
    // The range set before the cancel is still in force, so reporting resumes without another
    // SetParentRange.
    EXPECT_FALSE(worker.SetProgress(50.0f));
    EXPECT_EQ(target.Last(), 50);
}

TEST(TProgressWorker, StartProgressKeepsOrReplaces) {
    Worker worker;
    worker.StartProgress(true);
    IProgress* first = worker.OwnProgress();
    ASSERT_NE(first, nullptr);
    worker.StartProgress(true);
    EXPECT_EQ(worker.OwnProgress(), first);
    // From here on first dangles. It is not compared with the new pointer, because a new object
    // may get the same address.
    worker.StartProgress(false);
    ASSERT_NE(worker.OwnProgress(), nullptr); // the old one was destroyed (the sanitizers check)

    // A target takes the place of the own progress; a null target only changes the range.
    worker.SetParent(nullptr, 10, 30);
    EXPECT_NE(worker.OwnProgress(), nullptr);
    EXPECT_EQ(worker.Span(), 20);
    RecordingProgress target;
    worker.SetParent(&target, 0, 100);
    EXPECT_EQ(worker.OwnProgress(), nullptr);
    worker.StartProgress(false); // reports into the target: nothing to make
    EXPECT_EQ(worker.OwnProgress(), nullptr);

    // Dropping the target lets the next StartProgress make an own display again, which it declined
    // to do while the target was set.
    worker.EndProgress();
    EXPECT_EQ(worker.Target(), nullptr);
    worker.StartProgress(false);
    EXPECT_NE(worker.OwnProgress(), nullptr);
    worker.ReleaseProgress();
    EXPECT_EQ(worker.OwnProgress(), nullptr);
}

TEST(TProgressWorker, TitleTexts) {
    Worker worker;
    worker.SetProgressText(std::string("Loading a.ens"));
    EXPECT_STREQ(worker.Title().GetText(), "Loading a.ens");
    worker.SetProgressTextStr(TStr("Saving"));
    EXPECT_STREQ(worker.Title().GetText(), "Saving");
}

TEST(TProgress, SetAndStep) {
    EPtr<IProgress> owner(CreateProgress(TStr("Loading "), TStr(), 0, 100, 1));
    TProgress* progress = AsProgress(owner.Get());
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->Position(), 0);
    EXPECT_EQ(progress->StepPosition(), 0);

    owner->Step();
    EXPECT_EQ(progress->Position(), 1);
    // Set moves the step position along with the shown one, so the next Step counts on from 100.
    owner->Set(100);
    EXPECT_EQ(progress->StepPosition(), 100);
    owner->Step(); // beyond the maximum: back to the minimum
    EXPECT_EQ(progress->StepPosition(), 0);
    EXPECT_EQ(progress->Position(), 0);

    EPtr<IProgress> wide(CreateProgress(TStr(), TStr(), -5, std::numeric_limits<int32_t>::max(), 0));
    // One step beyond the largest 32-bit value cannot be represented, so the wrap to the minimum
    // must be decided without overflowing.
    wide->Set(std::numeric_limits<int32_t>::max());
    wide->Step();
    EXPECT_EQ(AsProgress(wide.Get())->Position(), -5);
}

} // namespace
