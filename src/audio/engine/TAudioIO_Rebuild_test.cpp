// The rebuild hand-over against a simulated audio thread that processes blocks without pause.
#include "TAudioIO.h"

#include "AudioTestSupport_test.h"
#include "PendingRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using audiotest::Engine;
using audiotest::kPlainType;

namespace {

constexpr int kWorkers = 8;
constexpr std::uint32_t kTickTag = 1000;

// Counters of the audio thread (only it runs the routines while the thread is up).
int gCallsA = 0;
int gCallsB = 0;
std::atomic<int> gHalfBuilt{0};
std::atomic<int> gWrongRecord{0};
std::atomic<int> gLastKind{0};
std::atomic<long> gFrames{0};

void WorkerA(TModuleMem*) {
    ++gCallsA;
}
void WorkerB(TModuleMem*) {
    ++gCallsB;
}
// The last entry of every chain: one frame ran either all workers with A or all with B.
void Checker(TModuleMem*) {
    const bool allA = gCallsA == kWorkers && gCallsB == 0;
    const bool allB = gCallsB == kWorkers && gCallsA == 0;
    if (!allA && !allB) gHalfBuilt.fetch_add(1, std::memory_order_relaxed);
    gLastKind.store(allA ? 1 : (allB ? 2 : 0), std::memory_order_relaxed);
    gCallsA = gCallsB = 0;
    gFrames.fetch_add(1, std::memory_order_relaxed);
}

// Tick routines that belong to records of one parity: a tick routine called with another
// module's record shows at once.
void TickEven(TModuleMem* mem) {
    if (mem->mRandomState % 2 != 0) gWrongRecord.fetch_add(1, std::memory_order_relaxed);
}
void TickOdd(TModuleMem* mem) {
    if (mem->mRandomState % 2 != 1) gWrongRecord.fetch_add(1, std::memory_order_relaxed);
}
AudioRoutine TickByParity(const TSModul& module) {
    if (module.mpMem == nullptr || module.mpMem->mRandomState < kTickTag ||
        module.mpMem->mRandomState >= kTickTag + 100)
        return nullptr;
    return module.mpMem->mRandomState % 2 == 0 ? &TickEven : &TickOdd;
}

TEST(RebuildHandOver, EveryRequestRebuildsOnceAndTheAudioThreadNeverSeesAHalfBuiltList) {
    const audiotest::ControlRateChooser chooser(
        {&TickByParity, &audiotest::NoModuleRoutine, &audiotest::NoModuleEventRoutine});
    Engine e(1, 0, 0);
    e.audio->SetRoutineChooser(chooser);
    e.audio->SetControlRate(44100 / 3); // a tick in every block
    std::vector<TSModul*> workers;
    for (int i = 0; i < kWorkers; ++i) {
        workers.push_back(e.Enter(kPlainType));
        e.audio->ReplaceModuleRoutine(*workers.back(), &WorkerA);
    }
    e.audio->ReplaceModuleRoutine(*e.Enter(kPlainType), &Checker);
    std::vector<TSModul*> tickers;
    for (std::uint32_t i = 0; i < 6; ++i) {
        TSModul* module = e.Add(kPlainType);
        module->mpMem->mRandomState = kTickTag + i;
        e.audio->AddModule(*module);
        tickers.push_back(module);
    }
    e.audio->RequestRebuild(true);
    ASSERT_EQ(e.audio->GetTickListCount(), 6);
    gHalfBuilt = 0;
    gWrongRecord = 0;
    gFrames = 0;

    const int rounds = 100000;
    const std::int64_t before = e.audio->GetRebuildCount();
    {
        // Blocks of 3 frames: a control tick every 110.25 frames.
        audiotest::BlockThread audio([&e] { e.host->RenderBlock(3); });
        for (int round = 0; round < rounds; ++round) {
            // Edits of the UI thread: every worker's routine, and a tick module out of its place in
            // the short list and back at its end (the others move up).
            const AudioRoutine routine = round % 2 == 0 ? &WorkerB : &WorkerA;
            for (TSModul* worker : workers)
                e.audio->ReplaceModuleRoutine(*worker, routine);
            TSModul* ticker = tickers[static_cast<std::size_t>(round % 6)];
            e.audio->RemoveModule(ticker->mpMem, true);
            e.audio->AddModule(*ticker);
            ASSERT_TRUE(e.audio->IsRebuildPending());
            e.audio->RequestRebuild(true);
            ASSERT_FALSE(e.audio->IsRebuildPending());
            if (round % 10000 == 0) {
                // Once the audio thread has started a block after the last publish (blocks are 3
                // frames), every replaced chain can go: none is kept beyond the one in use. Waiting
                // for that keeps the check independent of how the threads are scheduled.
                const long seen = gFrames.load();
                for (int i = 0; i < 10000 && gFrames.load() <= seen + 6; ++i)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                e.audio->CollectRetiredSnapshots();
                ASSERT_LE(e.audio->CountLiveSnapshots(), 2u);
            }
        }
        // Let the audio thread run the last chain for a while.
        const long frames = gFrames.load();
        for (int i = 0; i < 10000 && gFrames.load() < frames + 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(e.audio->GetRebuildCount() - before, rounds);
    EXPECT_GT(gFrames.load(), 0);
    EXPECT_EQ(gHalfBuilt.load(), 0);
    EXPECT_EQ(gWrongRecord.load(), 0);
    EXPECT_EQ(gLastKind.load(), 1); // the last round put A back
    e.audio->CollectRetiredSnapshots();
    EXPECT_EQ(e.audio->CountLiveSnapshots(), 1u);
}

// An entry of the deferred-release list that is applied during a structure update: it looks for
// blocks that run while the update holds the structure.
std::atomic<long> gChainCalls{0};
std::atomic<int> gBlocksDuringUpdate{0};
std::atomic<int> gApplied{0};

void CountChain(TModuleMem*) {
    gChainCalls.fetch_add(1, std::memory_order_relaxed);
}

class WatchingEntry : public TPendingRelease {
public:
    WatchingEntry() : TPendingRelease(Kind::Object) {}

protected:
    void Apply() override {
        const long calls = gChainCalls.load();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        if (gChainCalls.load() != calls) gBlocksDuringUpdate.fetch_add(1);
        gApplied.fetch_add(1);
    }
};

TEST(RebuildHandOver, AStructureUpdateNeverRunsAlongsideABlock) {
    Engine e(1, 0, 0);
    e.audio->ReplaceModuleRoutine(*e.Enter(kPlainType), &CountChain);
    e.audio->RequestRebuild(true);
    e.host->SetRunning(true);
    gBlocksDuringUpdate = 0;
    gApplied = 0;
    const int updates = 200;
    {
        audiotest::BlockThread audio([&e] { e.host->RenderBlock(3); });
        for (int i = 0; i < updates; ++i) {
            e.tree->ensemble.DeferRelease(std::make_unique<WatchingEntry>());
            e.audio->UpdateProcessing(e.tree->top.get());
        }
        const long calls = gChainCalls.load();
        for (int i = 0; i < 10000 && gChainCalls.load() < calls + 100; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        EXPECT_GT(gChainCalls.load(), calls); // blocks run again after the updates
    }
    EXPECT_EQ(gApplied.load(), updates);
    EXPECT_EQ(gBlocksDuringUpdate.load(), 0);
    EXPECT_EQ(e.tree->ensemble.CountPendingObjects(), 0u);
}

} // namespace
