/*
 * Exercises thread objects on real system threads, from start through join to close, along with
 * the main-thread object, sleep and the atomic counter. The tests mostly start a small recording
 * thread, join it and then read what its run left behind. Joining comes before those reads because
 * it guarantees that the work has ended. The self-deleting thread cannot be joined that way, so it
 * reports its end through a promise instead.
 */
#include "Threading/Thread_GP.h"

#include "Threading/AtomicCounter_GP.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace {

using namespace QX::GP;

TEST(Thread, PriorityLevelTable) {
    // Levels 0 to 8 are the defined ones; 9, -1 and 1000 lie outside the table and must fall back
    // to normal.
    const struct {
        int level;
        int priority;
    } cases[] = {
        {0, 0},  {1, 2},  {2, -2}, {3, 15}, {4, 15}, {5, -15},
        {6, -1}, {7, -1}, {8, 0},  {9, 0},  {-1, 0}, {1000, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Thread::systemPriority(c.level), c.priority) << "level " << c.level;
}

// Records where and how often its work ran.
class RecordingThread : public Thread {
public:
    int run() override {
        runs.fetch_add(1);
        // A plain field suffices here: the test reads it only after join, which orders the write
        // before the read.
        threadId = std::this_thread::get_id();
        return 7;
    }
    std::atomic<int> runs{0};
    std::thread::id threadId;
};

TEST(Thread, RunHappensOnAnotherThread) {
    RecordingThread thread;
    EXPECT_EQ(thread.priority(), 0);
    EXPECT_FALSE(thread.autoDelete());
    ASSERT_TRUE(thread.start(Thread::kLevelTimeCritical));
    EXPECT_EQ(thread.priority(), Thread::kPriorityTimeCritical);
    EXPECT_TRUE(thread.handle().isValid());
    EXPECT_NE(thread.handle().id(), 0u);
    thread.handle().join();
    // One start gives exactly one run, and join has made sure that it is over.
    EXPECT_EQ(thread.runs.load(), 1);
    EXPECT_NE(thread.threadId, std::this_thread::get_id());
    EXPECT_TRUE(thread.handle().close());
    EXPECT_FALSE(thread.handle().isValid());
    EXPECT_EQ(thread.handle().id(), 0u);
    EXPECT_FALSE(thread.handle().close()); // a second close has nothing to close
}

TEST(Thread, StartingAStartedThreadDoesNothing) {
    RecordingThread thread;
    ASSERT_TRUE(thread.start());
    const std::uint32_t id = thread.handle().id();
    // The refused start returns before it stores a priority, so the object keeps normal (0) and
    // does not take idle (-15).
    EXPECT_FALSE(thread.start(Thread::kLevelIdle));
    EXPECT_EQ(thread.handle().id(), id);
    EXPECT_EQ(thread.priority(), Thread::kPriorityNormal);
    thread.handle().join();
    EXPECT_FALSE(thread.start()); // ended but not closed: still has its handle
    EXPECT_EQ(thread.runs.load(), 1);
    // Closed and forgotten, the object can run again.
    thread.handle().close();
    // Start looks only at whether a handle is held, so the close above is what makes this second
    // run possible.
    ASSERT_TRUE(thread.start());
    thread.handle().join();
    EXPECT_EQ(thread.runs.load(), 2);
}

TEST(Thread, JoinAndCloseOfANeverStartedThreadDoNothing) {
    RecordingThread thread;
    thread.handle().join();
    EXPECT_FALSE(thread.handle().close());
    // Without a handle there is nothing to apply the priority to; the call must simply return.
    thread.handle().setPriority(Thread::kPriorityHighest);
    EXPECT_FALSE(thread.handle().resume());
    EXPECT_EQ(thread.handle().handle(), nullptr);
    EXPECT_EQ(thread.runs.load(), 0);
}

class SelfDeletingThread : public Thread {
public:
    explicit SelfDeletingThread(std::promise<std::thread::id>& deleted) : mDeleted(deleted) {
        setAutoDelete(true);
    }
    // Runs on whichever thread deletes the object, so the promise carries that thread's id back to
    // the test.
    ~SelfDeletingThread() override { mDeleted.set_value(std::this_thread::get_id()); }
    int run() override { return 0; }

private:
    std::promise<std::thread::id>& mDeleted;
};

TEST(Thread, AutoDeleteThreadDeletesItself) {
    std::promise<std::thread::id> deleted;
    std::future<std::thread::id> done = deleted.get_future();
    // Allocated with new because procedure deletes the object; one on the stack must not have
    // auto-delete set.
    auto* thread = new SelfDeletingThread(deleted);
    ASSERT_TRUE(thread->start()); // the object may be gone from here on
    ASSERT_EQ(done.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_NE(done.get(), std::this_thread::get_id()); // deleted by its own thread
}

TEST(Thread, SuspendedStartRunsOnlyAfterResume) {
    RecordingThread thread;
    // Goes to the handle directly, since Thread::start always resumes at once. The stack size
    // asked for is 64 * 1024 = 65536 bytes.
    ASSERT_TRUE(thread.handle().start(&thread, Thread::kPriorityNormal, 64 * 1024, true));
    // Gives a thread that was wrongly let go time to run and be noticed.
    sleep(50);
    EXPECT_EQ(thread.runs.load(), 0);
    EXPECT_TRUE(thread.handle().resume());
    // The first resume already let the thread go, so none is waiting now.
    EXPECT_FALSE(thread.handle().resume());
    thread.handle().join();
    EXPECT_EQ(thread.runs.load(), 1);
    EXPECT_TRUE(thread.handle().close());
}

TEST(Thread, MainThreadObjectIsMadeOnce) {
    // Needs a process in which no main-thread object exists yet.
    ASSERT_EQ(mainThread(), nullptr);
    ASSERT_TRUE(createMainThread());
    Thread* main = mainThread();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->handle().isValid());
    EXPECT_NE(main->handle().handle(), nullptr);
    EXPECT_NE(main->handle().id(), 0u);
    EXPECT_FALSE(createMainThread());
    EXPECT_EQ(mainThread(), main);
    // Closes only the adopted handle; the calling thread itself goes on.
    deleteMainThread();
    EXPECT_EQ(mainThread(), nullptr);
    deleteMainThread(); // nothing left
}

TEST(Sleep, WaitsAtLeastAboutTheTime) {
    // Zero and negative times only give up the time slice.
    sleep(0);
    sleep(-5);
    const auto start = std::chrono::steady_clock::now();
    sleep(30);
    // Asks for 20 of the 30 milliseconds, leaving room for coarse system timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST(AtomicCounter, ChangesFromManyThreadsAddUp) {
    AtomicCounter counter(5);
    EXPECT_EQ(counter.value(), 5);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&counter] {
            // Each round adds 1 + 2 - 1 = 2, so four threads with 10000 rounds add 80000 to the
            // initial 5, giving 80005. A lost update would show as a different sum.
            for (int i = 0; i < 10000; ++i) {
                counter.increment();
                counter.add(2);
                counter.decrement();
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(counter.value(), 5 + 4 * 10000 * 2);
    // Exchange answers the old value, 80005, and leaves the largest one in place for the wrap
    // below.
    EXPECT_EQ(counter.exchange(INT32_MAX), 5 + 4 * 10000 * 2);
    EXPECT_EQ(counter.increment(), INT32_MIN); // wraps like the interlocked operation
}

} // namespace
