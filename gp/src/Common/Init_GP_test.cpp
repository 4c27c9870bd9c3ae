#include "Common/Init_GP.h"

#include "Allocators/RegularAllocator_GP.h"
#include "Allocators/RegularAllocator_GP_DA.h"
#include "Common/CommonAllocator_GP.h"
#include "Common/Message_GP.h"
#include "Threading/CriticalSection_GP.h"
#include "Threading/Thread_GP.h"
#include "MessageRecorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {

using namespace QX::GP;

// Shows a box on the error output, where the death test reads it.
int printingSink(const char* text, const char* /*caption*/, int /*buttons*/, int /*defaultButton*/) {
    std::fprintf(stderr, "sink: %s\n", text);
    std::fflush(stderr);
    return kResultOk;
}

struct BadStart {
    const char* name;
    unsigned version;
    unsigned build;
    bool startFirst; // a correct start before the bad one
};

// Each case ends the process with exit code 1 after a fatal report through the message sink.
TEST(LibraryStartDeathTest, WrongBuildWordsAndSecondStartEndTheProcess) {
    ASSERT_FALSE(isStarted());
    const BadStart cases[] = {
        {"version one below", kLibraryVersion - 1, kLibraryBuild, false},
        {"build low half 50", kLibraryVersion, 0x00060032u, false},
        {"build high half 7", kLibraryVersion, 0x00070031u, false},
        {"second start without a stop", kLibraryVersion, kLibraryBuild, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(
            {
                setMessageSink(&printingSink);
                if (c.startFirst && !init(kLibraryVersion, kLibraryBuild)) std::_Exit(3);
                init(c.version, c.build);
                std::_Exit(2); // must not be reached
            },
            ::testing::ExitedWithCode(1), "sink: Error Init_GP.cpp:");
    }
    // The build check alone, as the other libraries run it.
    EXPECT_EXIT(
        {
            setMessageSink(&printingSink);
            checkLibraryVersion(kLibraryVersion, 0x00060030u);
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(1), "sink: Error Init_GP.cpp:");
    checkLibraryVersion(kLibraryVersion, kLibraryBuild); // the right words pass
    EXPECT_TRUE(tessorn::testing::recordedMessages().empty());
}

class Worker : public Thread {
public:
    Worker(CriticalSection& lock, int& counter) : mLock(lock), mCounter(counter) {}
    int run() override {
        for (int i = 0; i < 20000; ++i) {
            mLock.enter();
            ++mCounter;
            mLock.leave();
        }
        return 0;
    }

private:
    CriticalSection& mLock;
    int& mCounter;
};

// Start and stop three times in one process: each start makes the pool and its lock anew, and
// the critical sections work every time.
TEST(LibraryStart, StartStopThreeTimes) {
    const std::new_handler before = std::get_new_handler();
    CriticalSection leftOver; // made in one round, destroyed only after the next stop
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        setMemoryReserve(64);
        ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
        EXPECT_TRUE(isStarted());
        EXPECT_EQ(std::get_new_handler(), &allocationFailureHandler);
        ASSERT_NE(mainThread(), nullptr);
        EXPECT_TRUE(isCriticalSectionPoolStarted());
        EXPECT_TRUE(criticalSectionPool().lock().isInitialised());
        EXPECT_EQ(criticalSectionPool().usedBlocks(), 0);

        CriticalSection lock;
        ASSERT_TRUE(lock.init());
        int counter = 0;
        std::vector<std::unique_ptr<Worker>> workers;
        for (int i = 0; i < 4; ++i)
            workers.push_back(std::make_unique<Worker>(lock, counter));
        for (auto& worker : workers)
            ASSERT_TRUE(worker->start());
        for (auto& worker : workers) {
            worker->handle().join();
            worker->handle().close();
        }
        EXPECT_EQ(counter, 4 * 20000);
        lock.destroy();

        RegularAllocator tables; // the aligned pool with a pooled lock
        ASSERT_TRUE(tables.init(4096, 1, 8192, RegularAllocatorBase::kAligned));
        tables.lock().enter();
        void* block = tables.allocate();
        tables.lock().leave();
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 32, 0u);
        tables.free(block);
        tables.exit();

        ASSERT_TRUE(leftOver.init());
        EXPECT_TRUE(exit());
        EXPECT_FALSE(isStarted());
        EXPECT_EQ(mainThread(), nullptr);
        EXPECT_FALSE(isCriticalSectionPoolStarted());
        EXPECT_FALSE(criticalSectionPool().lock().isInitialised());
        EXPECT_EQ(criticalSectionPool().totalBytes(), 0u); // no chunk left behind
        EXPECT_EQ(memoryReserveBytes(), 0);
        EXPECT_EQ(std::get_new_handler(), before);
        CriticalSection afterStop;
        EXPECT_FALSE(afterStop.init());
        leftOver.destroy(); // its pool is gone: only forgotten
        EXPECT_FALSE(leftOver.isInitialised());
    }
}

// A failed start step stops the library again and answers false; the next start works.
TEST(LibraryStart, FailedStepStopsTheLibrary) {
    ASSERT_TRUE(createMainThread()); // the main thread object exists: start step 6 fails
    EXPECT_FALSE(init(kLibraryVersion, kLibraryBuild));
    EXPECT_FALSE(isStarted());
    EXPECT_FALSE(isCriticalSectionPoolStarted());
    EXPECT_EQ(mainThread(), nullptr);
    ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
    EXPECT_TRUE(exit());
}

// A stop while critical sections are still initialised deletes their records and the pool.
TEST(LibraryStart, StopWithSectionsStillHeld) {
    ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
    std::vector<std::unique_ptr<CriticalSection>> sections;
    for (int i = 0; i < 100; ++i) {
        sections.push_back(std::make_unique<CriticalSection>());
        ASSERT_TRUE(sections.back()->init());
    }
    EXPECT_TRUE(exit());
    EXPECT_EQ(criticalSectionPool().totalBytes(), 0u);
    sections.clear(); // destroyed after the stop: nothing touches the released chunks
    ASSERT_TRUE(init(kLibraryVersion, kLibraryBuild));
    EXPECT_EQ(criticalSectionPool().usedBlocks(), 0);
    EXPECT_TRUE(exit());
}

} // namespace
